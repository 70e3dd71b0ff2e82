// Extended must give x87 long double's bits exactly: checked against the hardware on x86-64, by hand everywhere.
#include "core/extended.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace starveling {

// Prints the significand as an integer, so the exponent is lowered by its 63 fraction bits: 1
// comes out as +0x8000000000000000p-63. The longest text is well within the 64 bytes.
std::string show(Extended x)
{
    char text[64];
    std::snprintf(text, sizeof text, "%s0x%016llxp%+d", x.negative ? "-" : "+",
                  static_cast<unsigned long long>(x.significand), x.exponent - 63);
    return text;
}

// Found by GoogleTest through argument-dependent lookup.
void PrintTo(const Extended& x, std::ostream* os) { *os << show(x); }

namespace {

// The leading bit, set in every normalised significand other than zero's. With it alone, ext(kTop,
// e) is exactly 2^e.
constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
// With exponent 0 this is 2 - 2^-63, the last value before 2, where any rounding up carries
// through all 64 bits.
constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};

// Stands for significand * 2^(exponent - 63): 0xC000000000000000 with exponent 1 is 3. Nothing is
// normalised here, so the caller must set the top bit unless the value is zero, and zero is
// written with exponent 0.
Extended ext(std::uint64_t significand, int exponent, bool negative = false)
{
    return {significand, exponent, negative};
}

// Field by field, so the sign of zero and normalisation count too.
::testing::AssertionResult same_fields(Extended actual, Extended expected)
{
    if (actual.significand == expected.significand && actual.exponent == expected.exponent &&
        actual.negative == expected.negative) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got " << show(actual) << ", want " << show(expected);
}

// Compares bytes, so -0.0 and 0.0 differ, as do neighbours one ulp apart. It suits float and
// double, which have no padding; the x87 long double has padding bytes that could differ between
// equal values.
template <typename Float>
::testing::AssertionResult same_bits(Float actual, Float expected)
{
    // Widening a float to double is exact and %a prints every bit, so the message below shows the
    // true difference.
    if (std::memcmp(&actual, &expected, sizeof actual) == 0) return ::testing::AssertionSuccess();
    char text[96];
    std::snprintf(text, sizeof text, "got %a, want %a", static_cast<double>(actual),
                  static_cast<double>(expected));
    return ::testing::AssertionFailure() << text;
}

// The catalogue numbers the game multiplies and adds.
constexpr std::array<float, 13> kKindFactors = {1,    0.25f, 0.2f, 0.4f, 0.8f, 10, 0.4f,
                                                0.1f, 0.6f,  3,    4,    0.7f, 4};
constexpr std::array<float, 12> kMaterialFactors = {0.4f,  0.01f, 2,     1,    0.9f,  0.1f,
                                                    0.05f, 0.01f, 0.01f, 0.7f, 0.09f, 0.04f};
constexpr std::array<float, 7> kConditionFactors = {1.2f, 1.0f, 0.9f, 0.75f, 0.6f, 0.5f, 0.4f};
// In the order of a pile's coins: the pile tests use one index for the count and its value.
constexpr std::array<float, 6> kCoinValues = {10, 1, 0.6f, 0.4f, 0.2f, 0.01f};
constexpr std::array<float, 12> kItemWeights = {3, 0.2f, 4, 3.5f, 2, 2.7f, 2, 1, 0.1f, 3, 0.5f, 2};
// The largest 32-bit signed count, held in 64 bits so that kMaxCoins + 1 and loops that run up to
// it do not overflow.
constexpr std::int64_t kMaxCoins = 0x7fffffff;

// Multiplies from left to right and rounds after each product. The native expressions in the
// hardware tests keep the same order, since another grouping may round differently.
Extended item_value(float kind, float material, float condition)
{
    return ext_from_float(kind) * ext_from_int(200) * ext_from_float(material) *
           ext_from_float(condition);
}

// A count of at most 31 bits times a float's 24 bits needs at most 55, so the product is exact up
// to kMaxCoins.
Extended coin_value(std::int64_t count, float value)
{
    return ext_from_int(count) * ext_from_float(value);
}

// Maps a draw r from 0 to 32767 to a number from 5 down to just above 0, which is then truncated
// to a kind. Scaling by 2^-15 is exact in double, so the first rounding can only come in the
// products.
Extended coin_kind(int r)
{
    const Extended u = ext_from_double(r * 0x1p-15);
    return ext_from_int(5) * (ext_from_int(1) - u * u * u * u);
}

// The strength is a float and the amount a double; both widen exactly, so the subtraction is the
// one rounding here. Narrowing the result back to float is left to the caller.
Extended weaken(float strength, double amount)
{
    return ext_from_float(strength) - ext_from_double(amount);
}

// Runs from 0.1 at r = 0 to just under 1.1 at r = 32767. The hardware test computes it once and
// gives it to both sides, so the library's rounding of pow cannot make them differ.
double weakening_amount(int r) { return std::pow(r * 0x1p-15, 4.0) + 0.1; }

// ---------------------------------------------------------------------------
// Hand-worked cases: they need no long double, so they hold the type to the
// x87 rules on every platform, including the ones the game ships on where
// long double means something else.

TEST(ExtendedByHand, ConversionsKeepEveryBit)
{
    struct Case {
        const char* what;
        Extended actual;
        Extended expected;
    };
    // Expected values are integers shifted until their top bit is bit 63. For 0.01f, 10737418 has
    // 24 bits and moves up by 40, so its exponent is 63 - 40 - 30 = -7. Subnormals come out
    // normalised too, because the exponent range here is wider than a double's.
    const Case cases[] = {
        {"1", ext_from_int(1), ext(kTop, 0)},
        {"-5 = -0b101 * 2^0", ext_from_int(-5), ext(0xA000000000000000, 2, true)},
        {"INT64_MAX has 63 ones", ext_from_int(std::numeric_limits<std::int64_t>::max()),
         ext(0xFFFFFFFFFFFFFFFE, 62)},
        {"INT64_MIN", ext_from_int(std::numeric_limits<std::int64_t>::min()), ext(kTop, 63, true)},
        {"0 is +0", ext_from_int(0), ext(0, 0)},
        {"0.01f = 10737418 * 2^-30", ext_from_float(0.01f), ext(std::uint64_t{10737418} << 40, -7)},
        {"1.2f = 10066330 * 2^-23", ext_from_float(1.2f), ext(std::uint64_t{10066330} << 40, 0)},
        {"0.1 = 0x1.999999999999ap-4", ext_from_double(0.1), ext(0xCCCCCCCCCCCCD000, -4)},
        {"-0.0f keeps its sign", ext_from_float(-0.0f), ext(0, 0, true)},
        {"smallest subnormal float", ext_from_float(0x1p-149f), ext(kTop, -149)},
        {"smallest subnormal double", ext_from_double(0x1p-1074), ext(kTop, -1074)},
        {"largest subnormal double", ext_from_double(0x0.fffffffffffffp-1022),
         ext(0xFFFFFFFFFFFFF000, -1023)},
        {"largest double", ext_from_double(std::numeric_limits<double>::max()),
         ext(0xFFFFFFFFFFFFF800, 1023)},
    };
    for (const Case& c : cases) EXPECT_TRUE(same_fields(c.actual, c.expected)) << c.what;
}

// Any character other than the three listed divides, so a new operator in the table below needs
// its own case.
Extended apply(char op, Extended a, Extended b)
{
    switch (op) {
    case '+': return a + b;
    case '-': return a - b;
    case '*': return a * b;
    default: return a / b;
    }
}

// From 1 up to 2 one ulp is 2^-63, so 2^-64 is half of it; just below 1 the step is half as large,
// which is why 1 - 2^-64 is exact while 1 + 2^-64 is a tie. The last rows fix the sign of zero,
// which a comparison by value would not notice.
TEST(ExtendedByHand, EachOperationRoundsOnceToNearestEven)
{
    const Extended one = ext(kTop, 0);
    const Extended three = ext(0xC000000000000000, 1);
    struct Case {
        const char* what;
        Extended a;
        char op;
        Extended b;
        Extended expected;
    };
    const Case cases[] = {
        {"1 + 2^-64: a tie, 1 is even", one, '+', ext(kTop, -64), one},
        {"(1 + 2^-63) + 2^-64: a tie, rounds up to even", ext(kTop | 1, 0), '+', ext(kTop, -64),
         ext(kTop | 2, 0)},
        {"1 + (2^-64 + 2^-127): the lost 2^-127 breaks the tie", one, '+', ext(kTop | 1, -64),
         ext(kTop | 1, 0)},
        {"1 + 2^-200 vanishes", one, '+', ext(kTop, -200), one},
        {"(2 - 2^-63) + 2^-64: a tie that carries into 2", ext(kAllOnes, 0), '+', ext(kTop, -64),
         ext(kTop, 1)},
        {"1 - 2^-64 is exact", one, '-', ext(kTop, -64), ext(kAllOnes, -1)},
        {"1 - 2^-65: a tie between 1 - 2^-64 (odd) and 1", one, '-', ext(kTop, -65), one},
        {"1 - (2^-65 + 2^-128): just past the tie", one, '-', ext(kTop | 1, -65),
         ext(kAllOnes, -1)},
        {"1 - 2^-66 stays 1", one, '-', ext(kTop, -66), one},
        {"(1 + 2^-63) - 1 cancels to 2^-63 exactly", ext(kTop | 1, 0), '-', one, ext(kTop, -63)},
        {"3 * (1 + 2^-63) = 3 + 1.5 ulp: a tie, up to even", three, '*', ext(kTop | 1, 0),
         ext(0xC000000000000002, 1)},
        {"(1 + 2^-63)^2 = 1 + 2^-62 + 2^-126", ext(kTop | 1, 0), '*', ext(kTop | 1, 0),
         ext(kTop | 2, 0)},
        {"(2 - 2^-63)^2 = 4 - 2^-61 + 2^-126", ext(kAllOnes, 0), '*', ext(kAllOnes, 0),
         ext(0xFFFFFFFFFFFFFFFE, 1)},
        {"1 / 3 = 0b0.0101...: the next bits 10... round up", one, '/', three,
         ext(0xAAAAAAAAAAAAAAAB, -2)},
        {"-2 / 3", ext(kTop, 1, true), '/', three, ext(0xAAAAAAAAAAAAAAAB, -1, true)},
        {"1 / 10 = 0b0.000110011...", one, '/', ext(0xA000000000000000, 3),
         ext(0xCCCCCCCCCCCCCCCD, -4)},
        {"6 / 3 is exact", ext(0xC000000000000000, 2), '/', three, ext(kTop, 1)},
        {"x - x is +0", three, '-', three, ext(0, 0)},
        {"-x + x is +0", ext(three.significand, 1, true), '+', three, ext(0, 0)},
        {"-0 + -0 is -0", ext(0, 0, true), '+', ext(0, 0, true), ext(0, 0, true)},
        {"+0 - +0 is +0", ext(0, 0), '-', ext(0, 0), ext(0, 0)},
        {"-0 - +0 is -0", ext(0, 0, true), '-', ext(0, 0), ext(0, 0, true)},
        {"-0 + x is x", ext(0, 0, true), '+', three, three},
        {"0 * -3 is -0", ext(0, 0), '*', ext(three.significand, 1, true), ext(0, 0, true)},
        {"-0 / 3 is -0", ext(0, 0, true), '/', three, ext(0, 0, true)},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(same_fields(apply(c.op, c.a, c.b), c.expected)) << c.what;
    }
}

// A double keeps 53 of the 64 bits and drops 11, so bit 10 alone is half a unit; a float keeps 24
// and drops 40, which makes it bit 39. A tie goes to the neighbour whose last kept bit is 0.
TEST(ExtendedByHand, NarrowingRoundsOnceFromTheFullSignificand)
{
    struct Case {
        const char* what;
        Extended x;
        double as_double;
        float as_float;
    };
    // 1 + 2^-24 + 2^-60 is the double-rounding trap: through double it would
    // lose 2^-60 and then tie down to 1.0f; straight from 64 bits it rounds up.
    const Case cases[] = {
        {"1 + 2^-53: tie, down to even", ext(kTop | 1 << 10, 0), 1.0, 1.0f},
        {"1 + 3 * 2^-53: tie, up to even", ext(kTop | 3 << 10, 0), 1 + 0x1p-51, 1.0f},
        {"1 + 2^-53 + 2^-63: past the tie", ext(kTop | 1 << 10 | 1, 0), 1 + 0x1p-52, 1.0f},
        {"2 - 2^-53: tie, carries into 2", ext(kAllOnes << 10, 0), 2.0, 2.0f},
        {"-(1 + 3 * 2^-53)", ext(kTop | 3 << 10, 0, true), -(1 + 0x1p-51), -1.0f},
        {"1 + 2^-24: float tie, down", ext(kTop | std::uint64_t{1} << 39, 0), 1 + 0x1p-24, 1.0f},
        {"1 + 3 * 2^-24: float tie, up", ext(kTop | std::uint64_t{3} << 39, 0), 1 + 0x3p-24,
         1 + 0x1p-22f},
        {"1 + 2^-24 + 2^-60", ext(kTop | std::uint64_t{1} << 39 | 1 << 3, 0), 1 + 0x1p-24,
         1 + 0x1p-23f},
        {"-0", ext(0, 0, true), -0.0, -0.0f},
    };
    // Both narrowings start from the same 64-bit value, never from each other's result.
    for (const Case& c : cases) {
        EXPECT_TRUE(same_bits(ext_to_double(c.x), c.as_double)) << c.what;
        EXPECT_TRUE(same_bits(ext_to_float(c.x), c.as_float)) << c.what;
    }
}

// The negative rows tell truncation from rounding down: -2.75 must give -2, not -3. Those just
// below an integer show that nothing is rounded up first: 2 - 2^-63 gives 1.
TEST(ExtendedByHand, TruncGoesTowardZero)
{
    struct Case {
        Extended x;
        std::int64_t expected;
    };
    const Case cases[] = {
        {ext(0, 0), 0},
        {ext(kTop, -1), 0},                       // 0.5
        {ext(kTop, -1, true), 0},                 // -0.5
        {ext(0xB000000000000000, 1), 2},          // 2.75
        {ext(0xB000000000000000, 1, true), -2},   // -2.75
        {ext(kAllOnes, -1), 0},                   // 1 - 2^-64
        {ext(kAllOnes, 0), 1},                    // 2 - 2^-63
        {ext(kAllOnes, 62), 0x7fffffffffffffff},  // 2^63 - 1/2
        {ext(kTop, 62, true), -(std::int64_t{1} << 62)},
    };
    for (const Case& c : cases) EXPECT_EQ(ext_trunc(c.x), c.expected) << show(c.x);
}

TEST(ExtendedByHand, ComparisonsOrderByValue)
{
    // Strictly increasing; +0 and -0 are the same point.
    const Extended ladder[] = {
        ext(kTop | 1, 0, true),  // -(1 + 2^-63)
        ext(kTop, 0, true),      // -1
        ext(kTop, -1, true),     // -0.5
        ext(0, 0),
        ext(kTop, -1000),   // tiny beats zero
        ext(kAllOnes, -1),  // 1 - 2^-64
        ext(kTop, 0),       // 1
        ext(kTop | 1, 0),   // 1 + 2^-63
        ext(kTop, 1),       // 2
    };
    // The ladder's order is the expected answer, so comparing the indexes of all 81 ordered pairs
    // checks the six operators, each value against itself included. A new rung must go in at its
    // place by value.
    for (std::size_t i = 0; i < std::size(ladder); ++i) {
        for (std::size_t j = 0; j < std::size(ladder); ++j) {
            const Extended a = ladder[i];
            const Extended b = ladder[j];
            EXPECT_EQ(a < b, i < j) << show(a) << " < " << show(b);
            EXPECT_EQ(a <= b, i <= j) << show(a) << " <= " << show(b);
            EXPECT_EQ(a == b, i == j) << show(a) << " == " << show(b);
            EXPECT_EQ(a != b, i != j) << show(a) << " != " << show(b);
            EXPECT_EQ(a > b, i > j) << show(a) << " > " << show(b);
            EXPECT_EQ(a >= b, i >= j) << show(a) << " >= " << show(b);
        }
    }
    // Equal by value, although same_fields tells these two apart.
    EXPECT_TRUE(ext(0, 0, true) == ext(0, 0));
    EXPECT_FALSE(ext(0, 0, true) < ext(0, 0));
}

TEST(ExtendedByHand, HundredSmallestCoinsStayBelowOne)
{
    // 0.01f is 10737418 * 2^-30, so 100 of them are exactly 1073741800 * 2^-30
    // = 1 - 3 * 2^-27: 30 bits, no rounding at all. As a float it is 0.375 of
    // an ulp below 1 and rounds to 1.0f.
    const Extended expected = ext(std::uint64_t{1073741800} << 34, -1);
    EXPECT_TRUE(same_fields(coin_value(100, 0.01f), expected));
    // Relies on a default Extended being +0. The partial sums are multiples of 2^-30 below 1 and
    // need at most 30 bits, so a hundred additions lose nothing and must meet the single product
    // exactly.
    Extended one_by_one;
    for (int i = 0; i < 100; ++i) one_by_one += ext_from_float(0.01f);
    EXPECT_TRUE(same_fields(one_by_one, expected));
    EXPECT_TRUE(same_bits(ext_to_double(expected), 1 - 3 * 0x1p-27));
    EXPECT_TRUE(same_bits(ext_to_float(expected), 1.0f));
}

TEST(ExtendedByHand, CoinWeightsOfAHundredCoinsSumBelowOne)
{
    // 53 + 15 + 3 + 3 + 14 + 12 = 100, but each n/100 is rounded and so is
    // every partial sum. Worked with exact fractions, the errors add to
    // exactly 2^-63 short of 1. Then 1 + sum = 2 - 2^-63 is representable
    // (64 ones), so the weight truncates to 1, not 2.
    Extended sum;
    // The order of the counts is part of the case: each partial sum is rounded, so the same six
    // counts in another order may end on another last bit.
    for (int count : {53, 15, 3, 3, 14, 12}) sum += ext_from_int(count) / ext_from_int(100);
    // This is 1 - 2^-63, two units of 2^-64 below 1.
    EXPECT_TRUE(same_fields(sum, ext(0xFFFFFFFFFFFFFFFE, -1)));
    EXPECT_LT(sum, ext_from_int(1));
    EXPECT_TRUE(same_fields(ext_from_int(1) + sum, ext(kAllOnes, 0)));
    EXPECT_EQ(ext_trunc(ext_from_int(1) + sum), 1);
}

TEST(ExtendedByHand, CoinKindOfTheFirstDraws)
{
    // u = r * 2^-15, so u^4 = r^4 * 2^-60 and 1 - u^4 needs at most 61 bits:
    // exact. 5 * (1 - u^4) = 5 - 5 r^4 * 2^-60 has its leading bit at 2^2
    // and its last at 2^-60, 63 bits: exact too, and below 5 for r > 0.
    // (In double, 1 - 2^-60 would already be 1.)
    EXPECT_TRUE(same_fields(coin_kind(0), ext_from_int(5)));
    // Zero is the one draw that reaches 5: any larger r stays below it and truncates to 4 or less.
    EXPECT_EQ(ext_trunc(coin_kind(0)), 5);
    // 5 * 2^-60 is 1.25 * 2^-58, hence the significand 0xA000000000000000 with exponent -58.
    EXPECT_TRUE(same_fields(coin_kind(1), ext_from_int(5) - ext(0xA000000000000000, -58)));
    EXPECT_EQ(ext_trunc(coin_kind(1)), 4);
    EXPECT_EQ(ext_trunc(coin_kind(2)), 4);
}

TEST(ExtendedByHand, ItemValueOfExactFactorsIsExact)
{
    // 10 * 200 * 2 * 1.2f = 4000 * 10066330 * 2^-23: a 36-bit integer times a
    // power of two, exact in the type and in double alike.
    const Extended value = item_value(10, 2, 1.2f);
    // The double check alone would miss an error in the 11 bits that narrowing drops; the next
    // line compares the full significand.
    EXPECT_TRUE(same_bits(ext_to_double(value), 4000 * static_cast<double>(1.2f)));
    EXPECT_TRUE(same_fields(value, ext_from_double(4000 * static_cast<double>(1.2f))));
}

// What the game never does must stop the program, not yield a plausible
// number, in release builds too, and without a word on stderr.
TEST(ExtendedByHandDeathTest, UnsupportedValuesAbortSilently)
{
    // In this style each death test runs in a freshly started copy of the test program instead of
    // a bare fork, which holds up even when other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Far enough out that the products leave the x87 range: 2^32000 is above its largest exponent,
    // 16383, and 2^-32000 is below its smallest.
    const Extended huge = ext(kTop, 16000);
    const Extended tiny = ext(kTop, -16000);
    // The process must die by SIGABRT itself; a normal exit with an error code would not pass. The
    // pattern ^$ asks for an empty stderr.
    const auto aborts = ::testing::KilledBySignal(SIGABRT);
    EXPECT_EXIT(ext_from_double(std::numeric_limits<double>::infinity()), aborts, "^$");
    EXPECT_EXIT(ext_from_float(std::numeric_limits<float>::quiet_NaN()), aborts, "^$");
    EXPECT_EXIT(ext_from_int(1) / ext_from_int(0), aborts, "^$");
    EXPECT_EXIT(huge * huge, aborts, "^$");
    EXPECT_EXIT(tiny * tiny, aborts, "^$");
    EXPECT_EXIT(ext_to_double(ext(kTop, 1024)), aborts, "^$");
    EXPECT_EXIT(ext_to_double(ext(kTop, -1023)), aborts, "^$");   // would be subnormal
    // This is 2^128 - 2^64. The largest float is 2^128 - 2^104, so rounding to 24 bits carries up
    // to 2^128, which no float holds.
    EXPECT_EXIT(ext_to_float(ext(kAllOnes, 127)), aborts, "^$");  // rounds past the largest float
    EXPECT_EXIT(ext_trunc(ext(kTop, 63)), aborts, "^$");          // 2^63, one past INT64_MAX
    EXPECT_EXIT(ext_trunc(ext(kTop, 64)), aborts, "^$");          // 2^64 would shift by -1
    EXPECT_EXIT(ext_trunc(ext(kTop, 63, true)), aborts, "^$");    // -2^63: left out as well
}

// ---------------------------------------------------------------------------
// Against the hardware: on x86-64 long double is the x87 format, and the
// x87 unit is the definition the type has to match.

Extended from_native(long double v)
{
    // The x87 format fills 10 bytes: 8 of significand, then 2 holding the sign above a 15-bit
    // exponent. The array has room for the 16 bytes a long double takes on x86-64, padding
    // included. The offsets mean something only where X87Reference does not skip.
    std::array<unsigned char, 16> bytes{};
    std::memcpy(bytes.data(), &v, sizeof v);
    std::uint64_t significand = 0;
    std::uint16_t sign_exponent = 0;
    std::memcpy(&significand, bytes.data(), 8);  // the leading bit is stored explicitly
    std::memcpy(&sign_exponent, bytes.data() + 8, 2);
    const bool negative = sign_exponent >> 15;
    // Zero is stored with exponent field 0, which the general line would turn into -16383; the
    // type's own zero has exponent 0.
    if (significand == 0) return ext(0, 0, negative);
    // The stored exponent is biased by 16383: 1 is stored as 0x3fff and comes out as 0.
    return ext(significand, (sign_exponent & 0x7fff) - 16383, negative);
}

// The inverse of from_native. It does not check the exponent, so callers must stay within the
// normal x87 range; the random operands, with exponents of a few hundred at most, are far inside
// it.
long double to_native(Extended x)
{
    std::array<unsigned char, 16> bytes{};
    // A zero needs the exponent field 0. With the bias added it would be an invalid x87 encoding,
    // not a zero.
    const int biased = x.significand == 0 ? 0 : x.exponent + 16383;
    const auto sign_exponent = static_cast<std::uint16_t>((x.negative ? 0x8000 : 0) | biased);
    std::memcpy(bytes.data(), &x.significand, 8);
    std::memcpy(bytes.data() + 8, &sign_exponent, 2);
    long double v = 0;
    std::memcpy(&v, bytes.data(), sizeof v);
    return v;
}

::testing::AssertionResult like_x87(Extended actual, long double expected)
{
    return same_fields(actual, from_native(expected));
}

// Runs each test against the machine's own long double, and skips it where that type has another
// format. The skip happens in SetUp, so the test bodies need no check of their own.
class X87Reference : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (LDBL_MANT_DIG != 64) GTEST_SKIP() << "long double is not the x87 format here";
        // A precision control left at double would make the reference wrong, not the type.
        volatile long double one = 1.0L;
        // One ulp at 1 with a 64-bit significand; at 53 bits the sum would round back to 1. The
        // variables are volatile so that the addition is done by the x87 unit at run time and not
        // by the compiler.
        volatile long double tiny = 0x1p-63L;
        ASSERT_NE(one + tiny, one) << "x87 precision control is not at 64 bits";
    }

    // A fixed seed, and a new fixture for each test: a test's draws do not depend on which tests
    // ran before it, so a failure comes back when that test is run alone.
    std::mt19937_64 rng{20240611};
};

TEST_F(X87Reference, EveryItemValue)
{
    // All 13 * 12 * 7 = 1092 combinations, few enough to try without sampling.
    for (float kind : kKindFactors) {
        for (float material : kMaterialFactors) {
            for (float condition : kConditionFactors) {
                const Extended value = item_value(kind, material, condition);
                const long double native = static_cast<long double>(kind) * 200 *
                                           static_cast<long double>(material) *
                                           static_cast<long double>(condition);
                ASSERT_TRUE(like_x87(value, native)) << kind << " " << material << " " << condition;
                ASSERT_TRUE(same_bits(ext_to_double(value), static_cast<double>(native)));
            }
        }
    }
}

::testing::AssertionResult coin_value_like_x87(std::int64_t count, float value)
{
    const long double native = static_cast<long double>(count) * static_cast<long double>(value);
    const Extended ours = coin_value(count, value);
    // The full 64 bits are compared first; the narrowing to double is judged only once they agree.
    const ::testing::AssertionResult exact = like_x87(ours, native);
    if (!exact) return exact;
    return same_bits(ext_to_double(ours), static_cast<double>(native));
}

TEST_F(X87Reference, EveryCoinValueUpToAMillionCoins)
{
    for (float value : kCoinValues) {
        for (std::int64_t count = 0; count <= 1'000'000; ++count) {
            // The helper's result is asserted here, not inside it, so that the first mismatch
            // stops the test and names its count and value.
            ASSERT_TRUE(coin_value_like_x87(count, value)) << count << " coins of " << value;
        }
    }
}

TEST_F(X87Reference, CoinValuesOfTheLargestPiles)
{
    for (float value : kCoinValues) {
        // The loop variable has 64 bits, so stepping past kMaxCoins ends the loop instead of
        // overflowing.
        for (std::int64_t count = kMaxCoins - 100'000; count <= kMaxCoins; ++count) {
            ASSERT_TRUE(coin_value_like_x87(count, value)) << count << " coins of " << value;
        }
        // Around 2^30 the count grows from 30 bits to 31, which shifts where the product's leading
        // bit lies.
        for (std::int64_t count = (1 << 30) - 1000; count <= (1 << 30) + 1000; ++count) {
            ASSERT_TRUE(coin_value_like_x87(count, value)) << count << " coins of " << value;
        }
        std::uniform_int_distribution<std::int64_t> any_count(0, kMaxCoins);
        for (int i = 0; i < 100'000; ++i) {
            const std::int64_t count = any_count(rng);
            ASSERT_TRUE(coin_value_like_x87(count, value)) << count << " coins of " << value;
        }
    }
}

// The bare factors of one item. They are drawn independently of each other, so combinations the
// game's catalogue may not contain are tried too.
struct Item {
    float kind;
    float material;
    float condition;
    float weight;
};

struct Pile {
    std::vector<Item> items;
    std::array<std::int64_t, 6> coins;
};

// Takes one draw from the generator, which must be passed by reference or each call would return
// the same entry.
template <typename T, std::size_t N>
T pick(std::mt19937_64& rng, const std::array<T, N>& table)
{
    return table[rng() % N];
}

std::int64_t random_coin_count(std::mt19937_64& rng)
{
    // Mostly ordinary purses, sometimes a hoard of any size.
    switch (rng() % 4) {
    case 0: return 0;
    case 1: return static_cast<std::int64_t>(rng() % 1000);
    case 2: return static_cast<std::int64_t>(rng() % 100'000);
    // The + 1 lets kMaxCoins itself come up.
    default: return static_cast<std::int64_t>(rng() % (kMaxCoins + 1));
    }
}

Pile random_pile(std::mt19937_64& rng)
{
    Pile pile;
    // From 0 to 200 items, so a pile without items is covered as well.
    pile.items.resize(rng() % 201);
    for (Item& item : pile.items) {
        item = {pick(rng, kKindFactors), pick(rng, kMaterialFactors), pick(rng, kConditionFactors),
                pick(rng, kItemWeights)};
    }
    for (std::int64_t& count : pile.coins) count = random_coin_count(rng);
    return pile;
}

// Both sides add the same terms in the same order and are compared at the end, so one wrong
// rounding anywhere in a pile can show in its total. Items come first and then coins, because a
// sum of rounded terms depends on its order.
TEST_F(X87Reference, ValueAndWeightOfRandomPiles)
{
    for (int round = 0; round < 20'000; ++round) {
        const Pile pile = random_pile(rng);
        Extended value;
        Extended weight;
        long double native_value = 0;
        long double native_weight = 0;
        for (const Item& item : pile.items) {
            value += item_value(item.kind, item.material, item.condition);
            native_value += static_cast<long double>(item.kind) * 200 *
                            static_cast<long double>(item.material) *
                            static_cast<long double>(item.condition);
            weight += ext_from_float(item.weight);
            native_weight += static_cast<long double>(item.weight);
        }
        for (std::size_t kind = 0; kind < pile.coins.size(); ++kind) {
            const std::int64_t count = pile.coins[kind];
            value += coin_value(count, kCoinValues[kind]);
            native_value +=
                static_cast<long double>(count) * static_cast<long double>(kCoinValues[kind]);
            // Each kind's weight is divided and rounded before it is added. Adding up the counts
            // first and dividing once could give another last bit.
            weight += ext_from_int(count) / ext_from_int(100);
            native_weight += static_cast<long double>(count) / 100;
        }
        // The 1 goes in last, after all the rounded terms, as in the hand-worked sum of a hundred
        // coins.
        const Extended total_weight = weight + ext_from_int(1);
        const long double native_total_weight = native_weight + 1;

        ASSERT_TRUE(like_x87(value, native_value)) << "pile " << round;
        ASSERT_TRUE(same_bits(ext_to_double(value), static_cast<double>(native_value)));
        ASSERT_TRUE(like_x87(total_weight, native_total_weight)) << "pile " << round;
        ASSERT_EQ(ext_trunc(total_weight), static_cast<std::int64_t>(native_total_weight));
    }
}

// The running total is kept as a double and widened for each addition, so every step rounds twice:
// to 64 bits in the sum, then to 53 when it is stored. Each step's result feeds the next, and both
// totals are compared as they go.
TEST_F(X87Reference, DoubleTotalPlusExtendedValue)
{
    for (int sequence = 0; sequence < 2'000; ++sequence) {
        double total = 0;
        double native_total = 0;
        for (int step = 0; step < 300; ++step) {
            Extended v;
            long double native_v = 0;
            // About a third of the steps add coins, the others an item.
            if (rng() % 3 == 0) {
                const std::int64_t count = random_coin_count(rng);
                const float value = pick(rng, kCoinValues);
                v = coin_value(count, value);
                native_v = static_cast<long double>(count) * static_cast<long double>(value);
            } else {
                const float kind = pick(rng, kKindFactors);
                const float material = pick(rng, kMaterialFactors);
                const float condition = pick(rng, kConditionFactors);
                v = item_value(kind, material, condition);
                native_v = static_cast<long double>(kind) * 200 *
                           static_cast<long double>(material) * static_cast<long double>(condition);
            }
            const Extended sum = ext_from_double(total) + v;
            const long double native_sum = static_cast<long double>(native_total) + native_v;
            ASSERT_TRUE(like_x87(sum, native_sum)) << "sequence " << sequence << " step " << step;
            total = ext_to_double(sum);
            native_total = static_cast<double>(native_sum);
            ASSERT_TRUE(same_bits(total, native_total))
                << "sequence " << sequence << " step " << step;
        }
    }
}

// Follows a chest from strength 1 down to 0 or less for each possible draw, repeating that draw's
// amount at each attempt.
TEST_F(X87Reference, ChestWeakeningForEveryDraw)
{
    for (int r = 0; r < 32768; ++r) {
        const double amount = weakening_amount(r);
        float strength = 1.0f;
        float native = 1.0f;
        // Each attempt takes at least 0.1, so no chest outlasts eleven.
        for (int attempt = 0; strength > 0 && attempt < 11; ++attempt) {
            const Extended weakened = weaken(strength, amount);
            const long double native_weakened =
                static_cast<long double>(native) - static_cast<long double>(amount);
            ASSERT_TRUE(like_x87(weakened, native_weakened))
                << "r = " << r << ", attempt " << attempt;
            // The strength goes back to a float after each attempt, so the next subtraction starts
            // from the rounded value. Keeping the extended result would give a different sequence.
            strength = ext_to_float(weakened);
            native = static_cast<float>(native_weakened);
            ASSERT_TRUE(same_bits(strength, native)) << "r = " << r << ", attempt " << attempt;
        }
        // Confirms that the loop ended because the strength ran out and not because it reached its
        // bound.
        ASSERT_LE(strength, 0) << "r = " << r;
    }
}

TEST_F(X87Reference, CoinKindForEveryDraw)
{
    for (int r = 0; r < 32768; ++r) {
        // The product r * 2^-15 is exact in double, so widening it afterwards loses nothing.
        const long double u = r * 0x1p-15;
        const long double native = 5 * (1 - u * u * u * u);
        ASSERT_TRUE(like_x87(coin_kind(r), native)) << "r = " << r;
        ASSERT_EQ(ext_trunc(coin_kind(r)), static_cast<std::int64_t>(native)) << "r = " << r;
    }
}

// --- Random operands for the generic checks ---------------------------------

using Rng = std::mt19937_64;

// Both ends are included.
int uniform(Rng& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

bool coin_flip(Rng& rng) { return rng() & 1; }

// Gives n random bits at the bottom of the word: n = 3 gives 0 to 7. Zero has its own branch
// because shifting a 64-bit value by 64 is undefined.
std::uint64_t low_bits(Rng& rng, int n) { return n == 0 ? 0 : rng() >> (64 - n); }

Extended random_extended(Rng& rng, int lo, int hi)
{
    // Setting the top bit keeps the significand normalised, and so never zero.
    return ext(rng() | kTop, uniform(rng, lo, hi), coin_flip(rng));
}

// Few set bits make exact results, and exact ties, common.
std::uint64_t sparse_significand(Rng& rng)
{
    std::uint64_t significand = kTop;
    // Up to three more bits, which may fall on each other or on the top bit, so between one and
    // four are set.
    for (int i = uniform(rng, 0, 3); i > 0; --i)
        significand |= std::uint64_t{1} << uniform(rng, 0, 63);
    return significand;
}

// Runs of ones make roundings carry all the way up.
std::uint64_t run_significand(Rng& rng)
{
    // Even the largest shift, 63, leaves the top bit set, so the result is normalised.
    const std::uint64_t ones = kAllOnes << uniform(rng, 0, 63);
    return coin_flip(rng) ? ones : ones | low_bits(rng, uniform(rng, 0, 8));
}

using Operands = std::pair<Extended, Extended>;

// One way to draw a pair of operands. The lambdas in the table capture nothing, so they convert to
// this plain function pointer, and the generator has to be passed in.
struct OperandCase {
    const char* what;
    Operands (*draw)(Rng&);
};

// Two rules hold for each entry. No operand is zero, since RandomArithmetic divides each pair both
// ways and the type aborts on a zero divisor. The exponents stay small enough that no result comes
// near the x87 limits: with 150 on both sides a product reaches about 2^301.
const OperandCase kOperandCases[] = {
    {"far-apart exponents",
     [](Rng& rng) {
         return Operands{random_extended(rng, -150, 150), random_extended(rng, -150, 150)};
     }},
    {"close exponents",
     [](Rng& rng) {
         const Extended a = random_extended(rng, -20, 20);
         return Operands{a, ext(rng() | kTop, a.exponent + uniform(rng, -3, 3), coin_flip(rng))};
     }},
    {"nearly equal: cancellation",
     [](Rng& rng) {
         const Extended a = random_extended(rng, -20, 20);
         // Changes at most the low n bits, so when the two are subtracted the upper 64 - n cancel
         // and the result must be shifted far up to be normalised again.
         const std::uint64_t nudged = (a.significand ^ low_bits(rng, uniform(rng, 0, 63))) | kTop;
         return Operands{a, ext(nudged, a.exponent, coin_flip(rng))};
     }},
    {"either side of a power of two",
     [](Rng& rng) {
         const int e = uniform(rng, -20, 20);
         const int k = uniform(rng, 0, 63);
         // With k = 0 the magnitudes are 2^e and 2^e - 2^(e-64), direct neighbours across the
         // power, where the spacing changes. A larger k moves both away from it.
         return Operands{ext(kTop | low_bits(rng, k), e, coin_flip(rng)),
                         ext(kAllOnes ^ low_bits(rng, k), e - 1, coin_flip(rng))};
     }},
    {"sparse bits",
     [](Rng& rng) {
         const int e = uniform(rng, -20, 20);
         // Offsets up to 70 go past the 64-bit significand, so the smaller operand sometimes lies
         // wholly below the larger one's last bit and matters only for rounding.
         return Operands{ext(sparse_significand(rng), e, coin_flip(rng)),
                         ext(sparse_significand(rng), e + uniform(rng, -70, 70), coin_flip(rng))};
     }},
    {"about half an ulp apart",
     [](Rng& rng) {
         const Extended a = random_extended(rng, -20, 20);
         // One ulp of a is 2^(exponent - 63), so a second operand of exactly 2^(exponent - 64) is
         // a tie. The offset of -1 to 1 moves it to either side.
         return Operands{a, ext(sparse_significand(rng), a.exponent - 64 + uniform(rng, -1, 1),
                                coin_flip(rng))};
     }},
    {"small integer factor",
     [](Rng& rng) {
         // At most 8 bits wide, so a product has at most 72 bits and rounding drops 8 or fewer;
         // with so few dropped bits, exact ties come up often.
         const std::int64_t factor = uniform(rng, 1, 255);
         return Operands{random_extended(rng, -20, 20),
                         ext_from_int(coin_flip(rng) ? factor : -factor)};
     }},
    {"runs of ones",
     [](Rng& rng) {
         const int e = uniform(rng, -20, 20);
         return Operands{ext(run_significand(rng), e, coin_flip(rng)),
                         ext(run_significand(rng), e + uniform(rng, -66, 66), coin_flip(rng))};
     }},
};

// Pairs the type's operator with the native one, so that a single loop can drive both with the
// same operands.
struct Operation {
    const char* name;
    Extended (*ext)(Extended, Extended);
    long double (*native)(long double, long double);
};

const Operation kOperations[] = {
    {"+", [](Extended a, Extended b) { return a + b; },
     [](long double a, long double b) { return a + b; }},
    {"-", [](Extended a, Extended b) { return a - b; },
     [](long double a, long double b) { return a - b; }},
    {"*", [](Extended a, Extended b) { return a * b; },
     [](long double a, long double b) { return a * b; }},
    {"/", [](Extended a, Extended b) { return a / b; },
     [](long double a, long double b) { return a / b; }},
};

// Checks 50,000 pairs for each of the 4 operators and 8 kinds of operands, each pair in both
// orders, since subtraction and division depend on which comes first.
TEST_F(X87Reference, RandomArithmetic)
{
    for (const Operation& op : kOperations) {
        for (const OperandCase& c : kOperandCases) {
            SCOPED_TRACE(std::string(op.name) + " on " + c.what);
            for (int i = 0; i < 50'000; ++i) {
                const auto [a, b] = c.draw(rng);
                ASSERT_TRUE(like_x87(op.ext(a, b), op.native(to_native(a), to_native(b))))
                    << show(a) << " " << op.name << " " << show(b);
                ASSERT_TRUE(like_x87(op.ext(b, a), op.native(to_native(b), to_native(a))))
                    << show(b) << " " << op.name << " " << show(a);
            }
        }
    }
}

TEST_F(X87Reference, SignedZeros)
{
    const Extended values[] = {ext(0, 0), ext(0, 0, true), ext(0xC000000000000000, 1),
                               ext(0xC000000000000000, 1, true)};
    for (const Operation& op : kOperations) {
        for (Extended a : values) {
            for (Extended b : values) {
                // The type aborts on a zero divisor, while the x87 unit would return an infinity
                // or a NaN, so there is nothing to compare.
                if (op.name[0] == '/' && b.significand == 0) continue;
                EXPECT_TRUE(like_x87(op.ext(a, b), op.native(to_native(a), to_native(b))))
                    << show(a) << " " << op.name << " " << show(b);
            }
        }
    }
}

TEST_F(X87Reference, ComparisonsOfRandomPairs)
{
    for (const OperandCase& c : kOperandCases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < 20'000; ++i) {
            auto [a, b] = c.draw(rng);
            // Independent draws would hardly ever be equal, so three rounds in four force a
            // special pair. This must come before the conversions below, or the native side would
            // compare the old values.
            switch (i % 4) {  // also equal values, equal magnitudes and zeros of both signs
            case 1: b = a; break;
            case 2: b = ext(a.significand, a.exponent, !a.negative); break;
            case 3: a = ext(0, 0, coin_flip(rng)); break;
            default: break;
            }
            const long double x = to_native(a);
            const long double y = to_native(b);
            ASSERT_EQ(a < b, x < y) << show(a) << " < " << show(b);
            ASSERT_EQ(a <= b, x <= y) << show(a) << " <= " << show(b);
            ASSERT_EQ(a == b, x == y) << show(a) << " == " << show(b);
            ASSERT_EQ(a != b, x != y) << show(a) << " != " << show(b);
            ASSERT_EQ(a > b, x > y) << show(a) << " > " << show(b);
            ASSERT_EQ(a >= b, x >= y) << show(a) << " >= " << show(b);
        }
    }
}

TEST_F(X87Reference, FromIntFloatDoubleAreExact)
{
    for (int i = 0; i < 1'000'000; ++i) {
        // Shifting by 1 to 63 gives integers of all lengths and clears the sign bit, so n is never
        // negative and -n cannot overflow.
        const auto n = static_cast<std::int64_t>(rng() >> uniform(rng, 1, 63));
        ASSERT_TRUE(like_x87(ext_from_int(n), static_cast<long double>(n))) << n;
        ASSERT_TRUE(like_x87(ext_from_int(-n), static_cast<long double>(-n))) << -n;

        const auto bits = static_cast<std::uint32_t>(rng());
        // Random bit patterns spread over all exponents, subnormals included. Infinities and NaNs
        // are left out because the conversions abort on them.
        const float f = std::bit_cast<float>(bits);
        if (std::isfinite(f)) {
            ASSERT_TRUE(like_x87(ext_from_float(f), f)) << std::hexfloat << f;
        }

        const double d = std::bit_cast<double>(rng());
        if (std::isfinite(d)) {
            ASSERT_TRUE(like_x87(ext_from_double(d), d)) << std::hexfloat << d;
        }
    }
    // INT64_MIN has no positive counterpart, so an implementation that negates first must take
    // care. 2^53 + 1 is the first integer a double cannot hold and would expose a detour through
    // double.
    const std::int64_t edges[] = {0,
                                  1,
                                  -1,
                                  std::numeric_limits<std::int64_t>::max(),
                                  std::numeric_limits<std::int64_t>::min(),
                                  (std::int64_t{1} << 53) + 1};
    for (std::int64_t n : edges)
        EXPECT_TRUE(like_x87(ext_from_int(n), static_cast<long double>(n))) << n;
}

// Significands placed around the point where narrowing to `kept` bits rounds:
// exact ties, one unit either side, and all ones above the tie so it carries.
std::uint64_t near_rounding_point(Rng& rng, int kept)
{
    // For a double 11 bits are dropped and half is bit 10; for a float 40 are dropped and half is
    // bit 39.
    const int drop = 64 - kept;
    const std::uint64_t half = std::uint64_t{1} << (drop - 1);
    // Random kept bits with the dropped part cleared, so that the cases below can set it exactly.
    const std::uint64_t above = (rng() | kTop) & ~((half << 1) - 1);
    switch (rng() % 5) {
    case 0: return above | half;
    case 1: return above | (half + 1);
    case 2: return above | (half - 1);
    // The kept bits are all ones and the dropped part is at least half, so this rounds up to the
    // next power of two even on an exact tie, as the kept part is odd.
    case 3: return ~((half << 1) - 1) | half | low_bits(rng, uniform(rng, 0, drop - 1));
    default: return rng() | kTop;
    }
}

TEST_F(X87Reference, NarrowingToDoubleAndFloat)
{
    for (int i = 0; i < 1'000'000; ++i) {
        const Extended d =
            ext(near_rounding_point(rng, 53), uniform(rng, -1022, 1022), coin_flip(rng));
        ASSERT_TRUE(same_bits(ext_to_double(d), static_cast<double>(to_native(d)))) << show(d);
        const Extended f =
            ext(near_rounding_point(rng, 24), uniform(rng, -126, 126), coin_flip(rng));
        ASSERT_TRUE(same_bits(ext_to_float(f), static_cast<float>(to_native(f)))) << show(f);
    }
}

TEST_F(X87Reference, TruncOfRandomValues)
{
    for (int i = 0; i < 1'000'000; ++i) {
        // Exponents below 0 must truncate to 0, and 61 keeps the magnitude under 2^62, well inside
        // the 64-bit range. The edge at 2^63 is left to the hand-worked cases.
        const Extended x = random_extended(rng, -3, 61);
        ASSERT_EQ(ext_trunc(x), static_cast<std::int64_t>(to_native(x))) << show(x);
    }
}

}  // namespace
}  // namespace starveling
