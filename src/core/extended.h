// Extended: the game's 64-bit-significand binary floating point, computed with integers so every platform agrees.
#pragma once

#include <compare>
#include <cstdint>

namespace starveling {

// The game's numbers are defined as x87 extended precision: a 64-bit
// significand, and every +, -, *, / rounded once to nearest, ties to even.
// long double only means that on x86, so this type does it in integer code
// and gives the same bits everywhere.
//
// Only finite values are supported, and only results that stay normal in
// the x87 exponent range (leading-bit exponent -16382..16383). NaN, infinity,
// division by zero, overflow and subnormal results never occur in the game;
// they end the process silently (std::abort, in every build) rather than
// produce a wrong number. The same goes for
// ext_to_double/ext_to_float results that would overflow or be subnormal in
// the narrower type, and for ext_trunc of magnitudes at or above 2^63.
//
// Zero keeps a sign as in IEEE (x - x is +0, -0 + -0 is -0), which shows
// only in ext_to_double/ext_to_float; comparisons treat +0 and -0 as equal.
struct Extended {
    // Value: (-1)^negative * significand * 2^(exponent - 63).
    // Invariant: significand has bit 63 set, so exponent is the exponent of
    // the leading bit; zero alone has significand 0 (and exponent 0).
    std::uint64_t significand = 0;
    std::int32_t exponent = 0;
    bool negative = false;
};

Extended ext_from_int(std::int64_t n);
Extended ext_from_float(float f);
Extended ext_from_double(double d);

Extended operator+(Extended a, Extended b);
Extended operator-(Extended a, Extended b);
Extended operator*(Extended a, Extended b);
Extended operator/(Extended a, Extended b);
Extended& operator+=(Extended& a, Extended b);

// A weak ordering, not strong: +0 and -0 compare equal but are different values.
std::weak_ordering operator<=>(Extended a, Extended b);
bool operator==(Extended a, Extended b);

double ext_to_double(Extended x);
// Rounds the 64-bit significand straight to 24 bits: going through double
// would round twice and can differ in the last bit.
float ext_to_float(Extended x);
std::int64_t ext_trunc(Extended x);

}  // namespace starveling
