// Reading an Extended as a long double, for tests that state expected values as hexadecimal literals.
#pragma once

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "core/extended.h"

namespace starveling::testing {

// Exact wherever long double holds 64 significant bits or more (x86-64 and aarch64).
inline long double to_long_double(Extended x)
{
    long double magnitude = std::ldexp(static_cast<long double>(x.significand), x.exponent - 63);
    return x.negative ? -magnitude : magnitude;
}

// Tests that state values as 64-bit long double literals: where long double
// has fewer bits (53 where it is only a double), both sides of a comparison
// would be rounded alike and let wrong values pass, so they are skipped.
class LongDoubleLiteralTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (LDBL_MANT_DIG < 64)
            GTEST_SKIP() << "long double has only " << LDBL_MANT_DIG << " significant bits here";
    }
};

}  // namespace starveling::testing
