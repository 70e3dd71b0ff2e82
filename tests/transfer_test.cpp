// All-or-nothing transfers: the comma split, coin counts, the "all" repetition and the full restore.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "game/transfer.h"
#include "support/game_fixture.h"

// The case tables are laid out by hand, one case to a row group.
// clang-format off
namespace starveling::testing {
namespace {

const Item IRON_CAP{0, 8, 2};      // good
const Item FUR_CAP{1, 8, 4};       // bad
const Item BAD_IRON_CAP{0, 8, 4};  // bad
const Item STEEL_TIE{9, 1, 3};
const Item GLASS_SHOE{11, 3, 2};
const Item SILK_SHIRT{8, 0, 1};

using Coins = std::array<std::int32_t, COIN_KIND_COUNT>;  // platinum, gold, silver, bronze, copper, wood

ItemPile pile(std::vector<Item> items, Coins coins = {})
{
    return ItemPile{std::move(items), coins};
}

constexpr Coins gold(std::int32_t n) { return {0, n, 0, 0, 0, 0}; }

// Two caps and 12 gold, moved to a pile that already holds a glass shoe and 1 gold.
const ItemPile caps_and_gold = pile({IRON_CAP, FUR_CAP}, gold(12));
const ItemPile receiver = pile({GLASS_SHOE}, gold(1));

struct TransferCase {
    std::string names;
    bool all;
    ItemPile source;
    // Empty: the request fails and both piles must come back unchanged.
    MovedList moved;
    ItemPile source_after;
    ItemPile destination_after;
};

using TransferTest = GameTest;

void run_cases(const std::vector<TransferCase>& cases)
{
    for (const TransferCase& c : cases) {
        SCOPED_TRACE("names \"" + c.names + "\"" + (c.all ? ", all" : ""));
        ItemPile source = c.source;
        ItemPile destination = receiver;
        // The names are a view into a longer line, as the page's line buffer
        // is: what stands past their end must move nothing.
        const std::string line = c.names + "7, fur cap, 1 gold";
        const std::string_view names = std::string_view(line).substr(0, c.names.size());
        MovedList moved = transfer_items(source, destination, names, c.all);
        EXPECT_EQ(moved, c.moved);
        if (c.moved.empty()) {
            EXPECT_EQ(console_take_output(), "Nothing moved!\n");
            EXPECT_EQ(source, c.source);
            EXPECT_EQ(destination, receiver);
        } else {
            EXPECT_EQ(console_take_output(), "");
            EXPECT_EQ(source, c.source_after);
            EXPECT_EQ(destination, c.destination_after);
        }
    }
}

TEST_F(TransferTest, CommaSeparatedElements)
{
    run_cases(
        {
            {"cap, 5 gold", false, caps_and_gold, {"an iron cap", "5 gold coins"},
             pile({FUR_CAP}, gold(7)), pile({IRON_CAP, GLASS_SHOE}, gold(6))},
            {"cap, 20 gold", false, caps_and_gold, {}, {}, {}},
            {"cap, sceptre", false, caps_and_gold, {}, {}, {}},
            {"cap, cap", false, caps_and_gold, {"an iron cap", "a fur cap"}, pile({}, gold(12)),
             pile({FUR_CAP, IRON_CAP, GLASS_SHOE}, gold(1))},
            {"cap, cap, cap", false, caps_and_gold, {}, {}, {}},
            {"gold, cap", false, caps_and_gold, {"12 gold coins", "an iron cap"}, pile({FUR_CAP}),
             pile({IRON_CAP, GLASS_SHOE}, gold(13))},
            {"cap 2", false, caps_and_gold, {"a fur cap"}, pile({IRON_CAP}, gold(12)),
             pile({FUR_CAP, GLASS_SHOE}, gold(1))},
            {"tie", false, caps_and_gold, {}, {}, {}},
            {"5 cap", false, caps_and_gold, {}, {}, {}},
        });
}

TEST_F(TransferTest, CommasAndBlanks)
{
    const ItemPile one_cap_moved_source = pile({FUR_CAP}, gold(12));
    const ItemPile one_cap_moved_destination = pile({IRON_CAP, GLASS_SHOE}, gold(1));
    const ItemPile cap_and_gold_source = pile({FUR_CAP});
    const ItemPile cap_and_gold_destination = pile({IRON_CAP, GLASS_SHOE}, gold(13));
    run_cases(
        {
            // A comma at the very end adds no element; anything after it does.
            {"cap,", false, caps_and_gold, {"an iron cap"}, one_cap_moved_source,
             one_cap_moved_destination},
            {"cap, ", false, caps_and_gold, {}, {}, {}},
            {"cap,   ", false, caps_and_gold, {}, {}, {}},
            {",cap", false, caps_and_gold, {}, {}, {}},
            {"cap,,gold", false, caps_and_gold, {}, {}, {}},
            {",", false, caps_and_gold, {}, {}, {}},
            {"", false, caps_and_gold, {}, {}, {}},
            {"   ", false, caps_and_gold, {}, {}, {}},
            // Blanks around an element go; inside it they stay.
            {"cap,gold", false, caps_and_gold, {"an iron cap", "12 gold coins"}, cap_and_gold_source,
             cap_and_gold_destination},
            {"  cap  ,  gold  ", false, caps_and_gold, {"an iron cap", "12 gold coins"},
             cap_and_gold_source, cap_and_gold_destination},
            {"  cap  ", false, caps_and_gold, {"an iron cap"}, one_cap_moved_source,
             one_cap_moved_destination},
            {"iron  cap", false, caps_and_gold, {}, {}, {}},
            // A tab is not a blank.
            {"cap\t,gold", false, caps_and_gold, {}, {}, {}},
        });
}

// The request moves n of the 12 gold coins and nothing else.
TransferCase gold_moved(std::string names, std::int32_t n, std::string text)
{
    return {std::move(names), false, caps_and_gold, {std::move(text)},
            pile({IRON_CAP, FUR_CAP}, gold(12 - n)), pile({GLASS_SHOE}, gold(1 + n))};
}

TEST_F(TransferTest, LeadingCoinCount)
{
    run_cases(
        {
            gold_moved("1 gold", 1, "1 gold coin"),
            gold_moved("5 gold", 5, "5 gold coins"),
            gold_moved("12 gold", 12, "12 gold coins"),
            gold_moved("gold", 12, "12 gold coins"),
            gold_moved("gold coins", 12, "12 gold coins"),
            gold_moved("coins", 12, "12 gold coins"),
            gold_moved("5 coins", 5, "5 gold coins"),
            gold_moved("+5 gold", 5, "5 gold coins"),
            gold_moved("5gold", 5, "5 gold coins"),
            gold_moved("5   gold coin", 5, "5 gold coins"),
            gold_moved("0005 gold", 5, "5 gold coins"),
            // The count is read the way strtol reads one: any white space first.
            gold_moved("\t5 gold", 5, "5 gold coins"),
            gold_moved(" \n\v\f\r\t5 gold", 5, "5 gold coins"),
            {"13 gold", false, caps_and_gold, {}, {}, {}},
            {"0 gold", false, caps_and_gold, {}, {}, {}},
            {"-3 gold", false, caps_and_gold, {}, {}, {}},
            {"-0 gold", false, caps_and_gold, {}, {}, {}},
            {"- 5 gold", false, caps_and_gold, {}, {}, {}},
            {"+gold", false, caps_and_gold, {}, {}, {}},
            {"5", false, caps_and_gold, {}, {}, {}},
            // After the digits only spaces are skipped.
            {"5 \tgold", false, caps_and_gold, {}, {}, {}},
            {"\tgold", false, caps_and_gold, {}, {}, {}},
            // Beyond 32 bits the count saturates; cut to 32 bits these would be 5.
            {"4294967301 gold", false, caps_and_gold, {}, {}, {}},
            {"-4294967291 gold", false, caps_and_gold, {}, {}, {}},
            {"99999999999999999999999 gold", false, caps_and_gold, {}, {}, {}},
        });
}

TEST_F(TransferTest, AllForms)
{
    const ItemPile three_and_two_kinds =
        pile({IRON_CAP, FUR_CAP, STEEL_TIE}, {2, 0, 4, 0, 0, 0});
    const ItemPile three_caps_and_tie = pile({IRON_CAP, FUR_CAP, BAD_IRON_CAP, STEEL_TIE});
    run_cases(
        {
            // Every item from the front, then every coin kind whole, platinum to wood.
            {"", true, three_and_two_kinds,
             {"an iron cap", "a fur cap", "a steel tie", "2 platinum coins", "4 silver coins"},
             pile({}), pile({STEEL_TIE, FUR_CAP, IRON_CAP, GLASS_SHOE}, {2, 1, 4, 0, 0, 0})},
            {"", true, pile({}), {}, {}, {}},
            {"gold", true, pile({}, gold(9)), {"9 gold coins"}, pile({}), pile({GLASS_SHOE}, gold(10))},
            {"2 gold", true, pile({}, gold(9)), {}, {}, {}},
            {"2 gold", true, pile({}, gold(8)),
             {"2 gold coins", "2 gold coins", "2 gold coins", "2 gold coins"}, pile({}),
             pile({GLASS_SHOE}, gold(9))},
            {"cap", true, caps_and_gold, {"an iron cap", "a fur cap"}, pile({}, gold(12)),
             pile({FUR_CAP, IRON_CAP, GLASS_SHOE}, gold(1))},
            // The second cap, again and again, until only one is left.
            {"cap 2", true, three_caps_and_tie, {"a fur cap", "an iron cap"},
             pile({IRON_CAP, STEEL_TIE}), pile({BAD_IRON_CAP, FUR_CAP, GLASS_SHOE}, gold(1))},
            // Neither split at commas nor trimmed.
            {"cap, gold", true, caps_and_gold, {}, {}, {}},
            {" cap", true, caps_and_gold, {}, {}, {}},
            // Blanks alone are a count of 0 for the items, but an empty coin name.
            {"  ", true, pile({IRON_CAP}, {0, 3, 0, 0, 0, 2}), {"3 gold coins", "2 wood coins"},
             pile({IRON_CAP}), pile({GLASS_SHOE}, {0, 4, 0, 0, 0, 2})},
            // Digits alone: the n-th item again and again, then batches of every kind.
            {"2", true, pile({IRON_CAP, FUR_CAP, STEEL_TIE}, {4, 0, 4, 0, 0, 0}),
             {"a fur cap", "a steel tie", "2 platinum coins", "2 platinum coins", "2 silver coins",
              "2 silver coins"},
             pile({IRON_CAP}), pile({STEEL_TIE, FUR_CAP, GLASS_SHOE}, {4, 1, 4, 0, 0, 0})},
            {"2", true, pile({IRON_CAP, FUR_CAP, STEEL_TIE}, {4, 0, 3, 0, 0, 0}), {}, {}, {}},
        });
}

// Earlier elements move items and coins into both directions' front and
// counts; the last one fails, and everything must be as it was, order included.
TEST_F(TransferTest, FailingLastElementRestoresBothPiles)
{
    const ItemPile source_before =
        pile({IRON_CAP, FUR_CAP, STEEL_TIE, GLASS_SHOE}, {0, 12, 3, 0, 0, 5});
    const ItemPile destination_before = pile({SILK_SHIRT, BAD_IRON_CAP}, {1, 1, 0, 0, 4, 0});
    for (const char* names : {"tie, 5 gold, cap, 3 silver, sceptre", "cap, 3 silver, tie, 6 wood",
                              "shoe, wood, cap, gold, cap, cap", "cap, tie, 12 gold, "}) {
        SCOPED_TRACE(names);
        ItemPile source = source_before;
        ItemPile destination = destination_before;
        EXPECT_TRUE(transfer_items(source, destination, names, false).empty());
        EXPECT_EQ(output(), "Nothing moved!\n");
        EXPECT_EQ(source.items, source_before.items);
        EXPECT_EQ(source.coins, source_before.coins);
        EXPECT_EQ(destination.items, destination_before.items);
        EXPECT_EQ(destination.coins, destination_before.coins);
    }
}

}  // namespace
}  // namespace starveling::testing
// clang-format on
