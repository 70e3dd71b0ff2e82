// Valuation and weight: the exact extended-precision numbers the game's economy rests on.
#include <gtest/gtest.h>

#include <string>

#include "game/game_over.h"
#include "game/state.h"
#include "items/catalogue.h"
#include "support/game_fixture.h"
#include "support/long_double.h"

namespace starveling::testing {
namespace {

// Catalogue indices used below.
constexpr std::int32_t IRON = 0, FUR = 1, PLATINUM = 2, GOLD = 3, CHROMIUM = 4, SILK = 8;
constexpr std::int32_t SHIRT = 0, TIE = 1, BRACELET = 2, BATTLESUIT = 5, CROWN = 9;
constexpr std::int32_t AWESOME = 0, EXCELLENT = 1, GOOD = 2, AVERAGE = 3, THRASHED = 6;
constexpr int SILVER_COINS = 2, WOOD_COINS = 5;

// The expected values are the exact products of the single-precision factors
// (1.2f = 5033165 * 2^-22, 0.01f = 5368709 * 2^-29, 0.4f = 13421773 * 2^-25,
// 0.9f = 7549747 * 2^-23), written as hexadecimal long doubles so that every
// one of the 64 significand bits is pinned.
struct ItemCase {
    const char* what;
    Item item;
    long double value;
    float weight;
};

const ItemCase item_cases[] = {
    // 4000 * 1.2f = 629145625 * 2^-17: over 4800 by 0.00019073486328125.
    {"platinum battlesuit, awesome", {PLATINUM, BATTLESUIT, AWESOME}, 0x1.2c0000c8p+12L, 4.0f},
    // 50 * 0.01f * 0.4f: just under 0.2, and 0.19999999850988381 as a double.
    {"fur tie, thrashed", {FUR, TIE, THRASHED}, 0x1.9999996666664p-3L, 0.2f},
    {"gold crown, average", {GOLD, CROWN, AVERAGE}, 450.0L, 3.5f},
    // 200 * 0.4f * 0.9f = 71.999999165534944722821819595992565155029296875.
    {"iron shirt, good", {IRON, SHIRT, GOOD}, 0x1.1fffffc7ffffep+6L, 3.0f},
    // 200 * 0.01f = 1.99999995529651641845703125.
    {"silk shirt, excellent", {SILK, SHIRT, EXCELLENT}, 0x1.ffffff4p+0L, 0.1f},
    // 40 * 0.9f * 1.2f needs all 64 bits: no double holds it.
    {"chromium bracelet, awesome", {CHROMIUM, BRACELET, AWESOME}, 0x1.59999a3ccccc799ap+5L, 2.0f},
};

using ItemValuation = LongDoubleLiteralTest;
using CoinValuation = LongDoubleLiteralTest;
using PileWeight = LongDoubleLiteralTest;
using PileValuation = LongDoubleLiteralTest;

TEST_F(ItemValuation, ValueAndWeightOfSingleItems)
{
    for (const ItemCase& c : item_cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(to_long_double(item_value(c.item)), c.value);
        EXPECT_EQ(item_weight(c.item), c.weight);
        ItemPile pile;
        pile.items.push_back(c.item);
        EXPECT_EQ(to_long_double(pile_value(pile)), c.value);
        EXPECT_EQ(to_long_double(pile_weight(pile)), static_cast<long double>(c.weight));
    }
}

TEST_F(ItemValuation, RoundingToDoubleHappensOnlyWhereTheGameStoresADouble)
{
    EXPECT_GT(to_long_double(item_value({PLATINUM, BATTLESUIT, AWESOME})), 4800.0L);
    EXPECT_LT(to_long_double(item_value({IRON, SHIRT, GOOD})), 72.0L);
    EXPECT_EQ(ext_to_double(item_value({FUR, TIE, THRASHED})), 0.19999999850988381);
    EXPECT_EQ(ext_to_double(item_value({SILK, SHIRT, EXCELLENT})), 1.9999999552965164);
}

TEST_F(CoinValuation, WoodCoinsFallShortOfRoundFigures)
{
    // 100 * 0.01f = 0.999999977648258209228515625
    EXPECT_EQ(to_long_double(coin_value(WOOD_COINS, 100)), 0x1.ffffff4p-1L);
    // 1000000 * 0.01f = 9999.99977648258209228515625
    EXPECT_EQ(to_long_double(coin_value(WOOD_COINS, 1000000)), 0x1.387fff8adp+13L);
    EXPECT_LT(ext_to_double(coin_value(WOOD_COINS, 1000000)), 10000.0);
    EXPECT_EQ(to_long_double(coin_value(0, 3)), 30.0L);
    EXPECT_EQ(to_long_double(coin_value(SILVER_COINS, 0)), 0.0L);
}

TEST_F(PileValuation, EmptyPileIsWorthAndWeighsNothing)
{
    ItemPile empty;
    EXPECT_EQ(to_long_double(pile_value(empty)), 0.0L);
    EXPECT_EQ(to_long_double(pile_weight(empty)), 0.0L);
    EXPECT_EQ(ext_trunc(pile_weight(empty) + ext_from_int(1)), 1);
}

TEST_F(PileWeight, EveryCoinWeighsOneHundredthWhateverItsKind)
{
    for (int kind = 0; kind < COIN_KIND_COUNT; ++kind) {
        SCOPED_TRACE(kind);
        ItemPile pile;
        pile.coins[kind] = 250;
        EXPECT_EQ(to_long_double(pile_weight(pile)), 2.5L);
        pile.coins[kind] = 100;
        EXPECT_EQ(to_long_double(pile_weight(pile)), 1.0L);
    }
}

TEST_F(PileWeight, HundredCoinsOverSixKindsWeighAHairLessThanOne)
{
    // 0.53 + 0.15 + 0.03 + 0.03 + 0.14 + 0.12, each quotient and each partial
    // sum rounded to 64 bits, comes to 1 - 2^-63. In doubles it would be 1.
    ItemPile pile;
    pile.coins = {53, 15, 3, 3, 14, 12};
    EXPECT_EQ(to_long_double(pile_weight(pile)), 0x1.fffffffffffffffcp-1L);
    EXPECT_EQ(ext_trunc(pile_weight(pile) + ext_from_int(1)), 1);
}

TEST_F(PileWeight, ItemWeightsComeOnTopOfTheCoins)
{
    ItemPile pile;
    pile.coins[WOOD_COINS] = 50;
    pile.items = {{SILK, SHIRT, GOOD}, {IRON, TIE, GOOD}};
    // 0.5 + 0.1f + 3: the silk weight enters as 0x1.99999ap-4, not as 0.1.
    EXPECT_EQ(to_long_double(pile_weight(pile)), 0.5L + 0x1.99999ap-4L + 3.0L);
}

// 25 chromium bracelets in awesome condition with 4536 silver and 619840 wood
// coins. Summed as the game sums them, the total falls below 10000 - 2^-40 and
// converts to the double just under 10000, which does not survive. Had each
// bracelet been rounded to a double first (0x1.59999a3ccccc8p+5), the sum would
// be 0x1.387ffffffffff88p+13, converting to exactly 10000: a survival.
ItemPile just_short_of_survival()
{
    ItemPile pile;
    pile.items.assign(25, Item{CHROMIUM, BRACELET, AWESOME});
    pile.coins[SILVER_COINS] = 4536;
    pile.coins[WOOD_COINS] = 619840;
    return pile;
}

TEST_F(PileValuation, ItemValuesReachTheSumUnrounded)
{
    ItemPile pile = just_short_of_survival();
    EXPECT_EQ(to_long_double(pile_value(pile)), 0x1.387ffffffffff7ep+13L);
    EXPECT_EQ(ext_to_double(pile_value(pile)), 0x1.387ffffffffffp+13);
}

using UnroundedTotalTest = GameTest;

TEST_F(UnroundedTotalTest, DecidesTheVerdict)
{
    inventory = just_short_of_survival();
    game_over();
    std::string report = output();
    EXPECT_NE(report.find("You managed to collect stuff worth 10000.00 gold.\n"), std::string::npos)
        << report;
    EXPECT_TRUE(
        report.ends_with("YOU DID NOT SURVIVE. Hint: Learn to judge the value/weight ratio.\n"))
        << report;
}

}  // namespace
}  // namespace starveling::testing
