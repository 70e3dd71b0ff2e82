// Extended-precision arithmetic (64-bit significand) for the game's valuation and weights.
#pragma once

#include <cfloat>
#include <cstdint>

namespace starveling {

// Provisional: backed by the x87 long double until the portable type lands.
static_assert(LDBL_MANT_DIG == 64,
              "starveling needs long double with a 64-bit significand (x87 extended precision)");

// Keeps sums and products at extended precision: numbers enter through the ext_from functions, are
// combined by the operators, and are rounded to a narrower type on leaving by ext_to_double or
// ext_to_float.
struct Extended {
    long double value;
};

// Exact for every 64-bit integer, because the significand has 64 bits; a double would already
// round 2^53 + 1.
inline Extended ext_from_int(std::int64_t n) { return {static_cast<long double>(n)}; }
inline Extended ext_from_float(float f) { return {f}; }
inline Extended ext_from_double(double d) { return {d}; }
inline Extended operator+(Extended a, Extended b) { return {a.value + b.value}; }
inline Extended operator-(Extended a, Extended b) { return {a.value - b.value}; }
inline Extended operator*(Extended a, Extended b) { return {a.value * b.value}; }
inline Extended operator/(Extended a, Extended b) { return {a.value / b.value}; }
inline Extended& operator+=(Extended& a, Extended b) { return a = a + b; }
inline bool operator==(Extended a, Extended b) { return a.value == b.value; }
inline bool operator<(Extended a, Extended b) { return a.value < b.value; }
inline bool operator>(Extended a, Extended b) { return a.value > b.value; }
inline bool operator<=(Extended a, Extended b) { return a.value <= b.value; }
inline bool operator>=(Extended a, Extended b) { return a.value >= b.value; }
inline double ext_to_double(Extended x) { return static_cast<double>(x.value); }
// Rounds once, straight from extended; passing through double would round twice and could give
// another float.
inline float ext_to_float(Extended x) { return static_cast<float>(x.value); }
// Drops the fraction towards zero, so -2.9 gives -2. The truncated value must fit in 64 bits, or
// the cast is undefined.
inline std::int64_t ext_trunc(Extended x) { return static_cast<std::int64_t>(x.value); }

}  // namespace starveling
