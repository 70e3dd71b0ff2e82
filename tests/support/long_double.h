// Reading an Extended as a long double, for tests that state expected values as hexadecimal literals.
#pragma once

#include <cmath>

#include "core/extended.h"

namespace starveling::testing {

// Exact wherever long double holds 64 significant bits or more (x86-64 and aarch64).
inline long double to_long_double(Extended x)
{
    long double magnitude = std::ldexp(static_cast<long double>(x.significand), x.exponent - 63);
    return x.negative ? -magnitude : magnitude;
}

}  // namespace starveling::testing
