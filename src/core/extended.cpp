// Extended arithmetic: align, operate exactly in 128-bit integers, then round once.
#include "core/extended.h"

#include <bit>
#include <cstdlib>
#include <utility>

#include "core/bytes.h"

namespace starveling {

namespace {

// __extension__ keeps -Wpedantic quiet; GCC and Clang have the type on every 64-bit target.
// NOLINTNEXTLINE(modernize-use-using): a using declaration takes no __extension__
__extension__ typedef unsigned __int128 u128;

// The x87 range for normal numbers; the game's values sit far inside it.
constexpr int MIN_EXPONENT = -16382;
constexpr int MAX_EXPONENT = 16383;

// The values this type leaves out never occur in the game; a change that made
// one occur must stop the process at once rather than print a plausible wrong
// number. Unlike an assertion this holds in release builds too, and it writes
// nothing, since nothing may ever go to standard error. One compare each.
void require(bool holds)
{
    if (!holds) [[unlikely]]
        std::abort();
}

bool is_zero(Extended x) { return x.significand == 0; }

Extended make_zero(bool negative) { return {0, 0, negative}; }

int bit_width(u128 v)
{
    const auto high = static_cast<std::uint64_t>(v >> 64);
    if (high != 0) return 64 + static_cast<int>(std::bit_width(high));
    return static_cast<int>(std::bit_width(static_cast<std::uint64_t>(v)));
}

// Round to nearest, ties to even, given the bits about to be dropped and the
// value of the highest of them (the guard bit) on its own.
bool rounds_up(u128 dropped, u128 half, bool kept_is_odd)
{
    return dropped > half || (dropped == half && kept_is_odd);
}

// Shifts right, folding every bit shifted out into bit 0 (the sticky bit).
// Callers leave at least two bits between the rounding point and bit 0, so
// a jammed bit 0 can never fake an exact tie nor hide one.
u128 shift_right_jamming(u128 v, int shift)
{
    if (shift == 0) return v;
    if (shift >= 128) return v != 0;
    const bool lost = (v & ((u128{1} << shift) - 1)) != 0;
    return (v >> shift) | u128{lost};
}

// The single rounding step: magnitude * 2^scale, magnitude nonzero, to the
// nearest value with a 64-bit significand.
Extended round_to_extended(bool negative, u128 magnitude, int scale)
{
    const int width = bit_width(magnitude);
    require(width > 0);
    int exponent = scale + width - 1;
    std::uint64_t significand = 0;
    if (width <= 64) {
        significand = static_cast<std::uint64_t>(magnitude) << (64 - width);
    } else {
        const int drop = width - 64;
        significand = static_cast<std::uint64_t>(magnitude >> drop);
        const u128 dropped = magnitude & ((u128{1} << drop) - 1);
        if (rounds_up(dropped, u128{1} << (drop - 1), significand & 1)) {
            ++significand;
            if (significand == 0) {  // 0xFFFF...F rounded up to the next power of two
                significand = std::uint64_t{1} << 63;
                ++exponent;
            }
        }
    }
    require(exponent >= MIN_EXPONENT && exponent <= MAX_EXPONENT);
    return {significand, exponent, negative};
}

// An exact integer magnitude * 2^scale, normalised so bit 63 is set.
Extended from_integer(bool negative, std::uint64_t magnitude, int scale)
{
    if (magnitude == 0) return make_zero(negative);
    const int shift = std::countl_zero(magnitude);
    return {magnitude << shift, scale + 63 - shift, negative};
}

// Decodes an IEEE binary float of the given field widths; every such value
// (subnormals included) fits in 64 significand bits and the x87 range.
Extended from_binary(std::uint64_t bits, int fraction_bits, int exponent_bits)
{
    const int bias = (1 << (exponent_bits - 1)) - 1;
    const bool negative = (bits >> (fraction_bits + exponent_bits)) & 1;
    const int biased = static_cast<int>((bits >> fraction_bits) & ((1u << exponent_bits) - 1));
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << fraction_bits) - 1);
    require(biased != (1 << exponent_bits) - 1);  // NaN or infinity
    if (biased == 0) return from_integer(negative, fraction, 1 - bias - fraction_bits);
    const std::uint64_t integer_bit = std::uint64_t{1} << fraction_bits;
    return from_integer(negative, fraction | integer_bit, biased - bias - fraction_bits);
}

// Encodes x as an IEEE binary float of the given field widths, rounding the
// 64-bit significand once to fraction_bits + 1 bits.
std::uint64_t to_binary(Extended x, int fraction_bits, int exponent_bits)
{
    const std::uint64_t sign = std::uint64_t{x.negative} << (fraction_bits + exponent_bits);
    if (is_zero(x)) return sign;
    const int drop = 63 - fraction_bits;
    std::uint64_t kept = x.significand >> drop;  // still carries the leading 1
    const std::uint64_t dropped = x.significand & ((std::uint64_t{1} << drop) - 1);
    int exponent = x.exponent;
    if (rounds_up(dropped, u128{1} << (drop - 1), kept & 1)) {
        ++kept;
        if (kept >> (fraction_bits + 1) != 0) {  // carried into a new leading bit
            kept >>= 1;
            ++exponent;
        }
    }
    const int bias = (1 << (exponent_bits - 1)) - 1;
    require(exponent >= 1 - bias && exponent <= bias);  // normal in the target type
    const std::uint64_t fraction = kept & ((std::uint64_t{1} << fraction_bits) - 1);
    return sign | (static_cast<std::uint64_t>(exponent + bias) << fraction_bits) | fraction;
}

// Valid for nonzero operands only: normalised significands order by exponent first.
std::strong_ordering compare_magnitude(Extended a, Extended b)
{
    if (a.exponent != b.exponent) return a.exponent <=> b.exponent;
    return a.significand <=> b.significand;
}

int sign_of(Extended x)
{
    if (is_zero(x)) return 0;
    return x.negative ? -1 : 1;
}

Extended add_nonzero(Extended a, Extended b)
{
    if (std::is_lt(compare_magnitude(a, b))) std::swap(a, b);
    // The larger significand goes to bits 62..125: bit 126 takes a carry and
    // the 62 bits below catch what alignment shifts out of the smaller; only
    // what falls further is jammed into bit 0. Deep cancellation needs a
    // shift of 0 or 1, which loses nothing, so it is exact. Any other result
    // keeps its leading bit at 124 or above, so rounding drops at least 61
    // bits and the jammed bit stays well below the guard bit.
    const u128 larger = u128{a.significand} << 62;
    const u128 smaller = shift_right_jamming(u128{b.significand} << 62, a.exponent - b.exponent);
    const u128 magnitude = a.negative == b.negative ? larger + smaller : larger - smaller;
    if (magnitude == 0) return make_zero(false);  // x - x is +0 when rounding to nearest
    return round_to_extended(a.negative, magnitude, a.exponent - 63 - 62);
}

}  // namespace

Extended ext_from_int(std::int64_t n)
{
    const bool negative = n < 0;
    // 0 - u avoids overflowing on INT64_MIN.
    const auto magnitude =
        negative ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    return from_integer(negative, magnitude, 0);
}

Extended ext_from_float(float f) { return from_binary(same_bits<std::uint32_t>(f), 23, 8); }

Extended ext_from_double(double d) { return from_binary(same_bits<std::uint64_t>(d), 52, 11); }

Extended operator+(Extended a, Extended b)
{
    if (is_zero(a) && is_zero(b)) return make_zero(a.negative && b.negative);
    if (is_zero(a)) return b;
    if (is_zero(b)) return a;
    return add_nonzero(a, b);
}

Extended operator-(Extended a, Extended b)
{
    b.negative = !b.negative;
    return a + b;
}

Extended operator*(Extended a, Extended b)
{
    const bool negative = a.negative != b.negative;
    if (is_zero(a) || is_zero(b)) return make_zero(negative);
    // Exact: two 64-bit significands make at most 128 bits.
    const u128 product = u128{a.significand} * b.significand;
    return round_to_extended(negative, product, a.exponent + b.exponent - 126);
}

Extended operator/(Extended a, Extended b)
{
    require(!is_zero(b));
    const bool negative = a.negative != b.negative;
    if (is_zero(a)) return make_zero(negative);
    // Two rounds of long division give (a << 127) / b: a quotient of at least
    // 126 bits, far more than the 64 kept plus a guard bit, and a remainder
    // that only matters as sticky. (An exact tie cannot happen in division,
    // but the sticky bit still decides the direction near one.)
    const u128 numerator = u128{a.significand} << 63;
    const u128 high = numerator / b.significand;  // 2^62 < high < 2^64
    const u128 remainder = numerator % b.significand;
    const u128 low = (remainder << 64) / b.significand;
    const bool inexact = (remainder << 64) % b.significand != 0;
    const u128 quotient = (high << 64) | low | u128{inexact};
    return round_to_extended(negative, quotient, a.exponent - b.exponent - 127);
}

Extended& operator+=(Extended& a, Extended b) { return a = a + b; }

std::weak_ordering operator<=>(Extended a, Extended b)
{
    const int sign_a = sign_of(a);
    const int sign_b = sign_of(b);
    if (sign_a != sign_b || sign_a == 0) return sign_a <=> sign_b;
    // Between two negatives the larger magnitude is the smaller value.
    return sign_a > 0 ? compare_magnitude(a, b) : compare_magnitude(b, a);
}

bool operator==(Extended a, Extended b) { return (a <=> b) == std::weak_ordering::equivalent; }

double ext_to_double(Extended x) { return same_bits<double>(to_binary(x, 52, 11)); }

float ext_to_float(Extended x)
{
    return same_bits<float>(static_cast<std::uint32_t>(to_binary(x, 23, 8)));
}

std::int64_t ext_trunc(Extended x)
{
    if (is_zero(x) || x.exponent < 0) return 0;
    require(x.exponent < 63);  // the magnitude fits in int64
    const auto magnitude = static_cast<std::int64_t>(x.significand >> (63 - x.exponent));
    return x.negative ? -magnitude : magnitude;
}

}  // namespace starveling
