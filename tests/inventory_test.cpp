// The inventory view: its lines in order, the totals, the wear figure and the estimate.
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "game/movement.h"
#include "support/game_fixture.h"
#include "views/inventory.h"

namespace starveling::testing {
namespace {

using Coins =
    std::array<std::int32_t, COIN_KIND_COUNT>;  // platinum, gold, silver, bronze, copper, wood

// Items are {material, kind, condition}.
constexpr Item IRON_SHIRT_GOOD{0, 0, 2};        // just under 72 gold, weighs 3
constexpr Item GOLD_CROWN_AVERAGE{3, 9, 3};     // 450 gold, weighs 3.5
constexpr Item SILK_LEGGINGS_AVERAGE{8, 4, 3};  // just under 1.2 gold, weighs 0.1
constexpr Item FUR_CAP_GOOD{1, 8, 2};           // just under 1.08 gold, weighs 0.2
constexpr Item BRONZE_SHIRT_THRASHED{5, 0, 6};  // just over 8 gold, weighs 2.7

struct InventoryCase {
    const char* name;
    std::vector<Item> items;
    Coins coins;
    std::string expected;
};

void PrintTo(const InventoryCase& c, std::ostream* os) { *os << c.name; }

class InventoryListing : public GameTest, public ::testing::WithParamInterface<InventoryCase> {};

TEST_P(InventoryListing, PrintsItsLinesInOrder)
{
    inventory.items = GetParam().items;
    inventory.coins = GetParam().coins;
    show_inventory();
    EXPECT_EQ(output(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InventoryListing,
    ::testing::Values(
        InventoryCase{"EmptyHanded",
                      {},
                      {},
                      "Your possessions wear you down 1 points every step you take.\n"
                      "You estimate that these possessions could earn you only hungry dreams.\n"
                      "You are carrying nothing.\n"},
        // 71.99... + 450 items, 5.0099... coins; weight 0.05 + 0.01 + 3 + 3.5 + 1.
        // 527.0099... buys 330, then 150, then (48 being too dear) 24.
        InventoryCase{
            "ItemsAndCoins",
            {IRON_SHIRT_GOOD, GOLD_CROWN_AVERAGE},
            {0, 5, 0, 0, 0, 1},
            "an iron shirt\n"
            "a gold crown\n"
            "The total value of your items is 522.00 gold.\n"
            "5 gold coins\n"
            "1 wood coin\n"
            "The coins are worth 5.01 gold total\n"
            "Your possessions wear you down 7 points every step you take.\n"
            "You estimate that these possessions could earn you a bowl of barley porridge, "
            "a wrinkled apple and a cup of thin broth.\n"},
        // 31 gold buys 24, then 6, and the 1 left buys nothing.
        InventoryCase{"OnlyCoins",
                      {},
                      {3, 1, 0, 0, 0, 0},
                      "3 platinum coins\n"
                      "1 gold coin\n"
                      "The coins are worth 31.00 gold total\n"
                      "Your possessions wear you down 1 points every step you take.\n"
                      "You estimate that these possessions could earn you a cup of thin broth and "
                      "a fistful of boiled roots.\n"},
        // A coin worth one gold or less is still something carried.
        InventoryCase{"OnlyOneGoldCoin",
                      {},
                      {0, 1, 0, 0, 0, 0},
                      "1 gold coin\n"
                      "The coins are worth 1.00 gold total\n"
                      "Your possessions wear you down 1 points every step you take.\n"
                      "You estimate that these possessions could earn you only hungry dreams.\n"},
        InventoryCase{"OnlyOneWoodCoin",
                      {},
                      {0, 0, 0, 0, 0, 1},
                      "1 wood coin\n"
                      "The coins are worth 0.01 gold total\n"
                      "Your possessions wear you down 1 points every step you take.\n"
                      "You estimate that these possessions could earn you only hungry dreams.\n"},
        // Too little to buy anything, yet not empty-handed.
        InventoryCase{"OnlyItems",
                      {SILK_LEGGINGS_AVERAGE, FUR_CAP_GOOD},
                      {},
                      "silk leggings\n"
                      "a fur cap\n"
                      "The total value of your items is 2.28 gold.\n"
                      "Your possessions wear you down 1 points every step you take.\n"
                      "You estimate that these possessions could earn you only hungry dreams.\n"},
        // The three values add up to 24 less 2^-50. Kept in a double, the
        // items total falls to the double below 24; the estimate is made from
        // the whole pile's value, which rounds to 24 and buys 24 exactly.
        InventoryCase{"EstimateFromTheWholePileValue",
                      {BRONZE_SHIRT_THRASHED, {11, 0, 1}, {1, 5, 6}},
                      {},
                      "a bronze shirt\n"
                      "a glass shirt\n"
                      "a fur battlesuit\n"
                      "The total value of your items is 24.00 gold.\n"
                      "Your possessions wear you down 5 points every step you take.\n"
                      "You estimate that these possessions could earn you a cup of thin broth.\n"}),
    [](const ::testing::TestParamInfo<InventoryCase>& param) {
        return std::string(param.param.name);
    });

struct WearCase {
    const char* name;
    std::vector<Item> items;
    Coins coins;
    std::int32_t figure;
};

void PrintTo(const WearCase& c, std::ostream* os) { *os << c.name; }

class WearFigure : public GameTest, public ::testing::WithParamInterface<WearCase> {};

// The figure is the step cost: what the next step will really take.
TEST_P(WearFigure, IsTheStepCost)
{
    inventory.items = GetParam().items;
    inventory.coins = GetParam().coins;
    show_inventory();
    std::string figure = std::to_string(GetParam().figure);
    EXPECT_NE(output().find("Your possessions wear you down " + figure +
                            " points every step you take.\n"),
              std::string::npos);
    EXPECT_EQ(step_cost(), GetParam().figure);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WearFigure,
    ::testing::Values(WearCase{"NothingCarried", {}, {}, 1},
                      WearCase{"NinetyNineCoins", {}, {0, 99, 0, 0, 0, 0}, 1},
                      WearCase{"HundredCoinsOfOneKind", {}, {0, 100, 0, 0, 0, 0}, 2},
                      WearCase{"HundredWoodCoins", {}, {0, 0, 0, 0, 0, 100}, 2},
                      // Each count / 100 is rounded on its own: the sum stays just under 1.
                      WearCase{"HundredCoinsSpreadOverTheKinds", {}, {53, 15, 3, 3, 14, 12}, 1},
                      WearCase{
                          "FiftyCoinsAndBronze", {BRONZE_SHIRT_THRASHED}, {0, 50, 0, 0, 0, 0}, 4},
                      WearCase{"TwoHundredFiftyCoins", {}, {0, 0, 0, 0, 250, 0}, 3},
                      WearCase{"IronAndGold", {IRON_SHIRT_GOOD, GOLD_CROWN_AVERAGE}, {}, 7}),
    [](const ::testing::TestParamInfo<WearCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace starveling::testing
