// The game's own valuation and weights agree bit for bit with x87 long double on x86-64.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <random>

#include "game/movement.h"
#include "items/catalogue.h"
#include "support/game_fixture.h"

namespace starveling::testing {
namespace {

// Checks the game's Extended arithmetic against the same sums done in native long double. The
// native functions rebuild item value, pile value and pile weight; the tests narrow both results
// to double and compare their bytes, which is stricter than ==, as 0.0 and -0.0 differ. One test
// walks the whole catalogue, the other builds random piles and also checks step_cost.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The reference: the same sums written the way the x87 unit computes them.
long double native_item_value(const Item& item)
{
    // The cast on the first factor makes each product, taken left to right, a long double;
    // regrouping the factors could round differently.
    return static_cast<long double>(item_kinds[item.kind].number) * 200 *
           materials[item.material].number * conditions[item.condition].number;
}

long double native_pile_value(const ItemPile& pile)
{
    long double sum = 0;
    for (const Item& item : pile.items) sum += native_item_value(item);
    for (int kind = 0; kind < COIN_KIND_COUNT; ++kind)
        sum += static_cast<long double>(pile.coins[kind]) * coin_kinds[kind].number;
    return sum;
}

long double native_pile_weight(const ItemPile& pile)
{
    long double sum = 0;
    // Each count is divided before it is added, and coins go before items, the reverse of the
    // value sum: every step rounds, so order matters.
    for (std::int32_t count : pile.coins) sum += static_cast<long double>(count) / 100;
    for (const Item& item : pile.items) sum += materials[item.material].weight;
    return sum;
}

class NativePrecision : public GameTest {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp, so neither the base setup nor the test body runs where
        // long double has another precision.
        if (LDBL_MANT_DIG != 64) GTEST_SKIP() << "no x87 long double to compare with";
        GameTest::SetUp();
    }
};

TEST_F(NativePrecision, EveryItemValue)
{
    for (std::int32_t material = 0; material < MATERIAL_COUNT; ++material)
        for (std::int32_t kind = 0; kind < ITEM_KIND_COUNT; ++kind)
            for (std::int32_t condition = 0; condition < CONDITION_COUNT; ++condition) {
                Item item{material, kind, condition};
                long double native = native_item_value(item);
                Extended value = item_value(item);
                ASSERT_TRUE(same_bits(ext_to_double(value), static_cast<double>(native)));
                // Scaling by 2^20 lifts fraction bits above the point before truncation: 2.75 is
                // compared as 2883584, not as 2.
                ASSERT_EQ(ext_trunc(value * ext_from_int(1 << 20)),
                          static_cast<std::int64_t>(native * (1 << 20)));
            }
}

TEST_F(NativePrecision, RandomPilesValueWeightAndStepCost)
{
    std::mt19937 rng(20261222);
    for (int round = 0; round < 5000; ++round) {
        ItemPile pile;
        std::size_t items = rng() % 201;
        for (std::size_t i = 0; i < items; ++i)
            pile.items.push_back({static_cast<std::int32_t>(rng() % MATERIAL_COUNT),
                                  static_cast<std::int32_t>(rng() % ITEM_KIND_COUNT),
                                  static_cast<std::int32_t>(rng() % CONDITION_COUNT)});
        // Small counts are the common case; huge ones exercise the rounding.
        for (std::int32_t& count : pile.coins)
            count = static_cast<std::int32_t>(round % 2 ? rng() % 300 : rng() % 0x7fffffff);
        ASSERT_TRUE(same_bits(ext_to_double(pile_value(pile)),
                              static_cast<double>(native_pile_value(pile))));
        ASSERT_TRUE(same_bits(ext_to_double(pile_weight(pile)),
                              static_cast<double>(native_pile_weight(pile))));
        // step_cost takes no argument and works from the inventory, so the pile must be put there
        // first.
        inventory = pile;
        // The 1 is added before truncating: a weight of 2.75 costs 3, an empty pile 1.
        ASSERT_EQ(step_cost(), static_cast<std::int32_t>(native_pile_weight(pile) + 1));
    }
}

}  // namespace
}  // namespace starveling::testing
