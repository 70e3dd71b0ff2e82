// Look at and look in: which pile is searched, the descriptions, the chest and the failure lines.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "game/state.h"
#include "maze/store.h"
#include "support/game_fixture.h"
#include "views/look_at.h"

// The case tables are laid out by hand, one case to a row group.
// clang-format off
namespace starveling::testing {
namespace {

using namespace std::string_literals;

// Items are {material, kind, condition}.
constexpr Item IRON_SHIRT_GOOD{0, 0, 2};      // just under 72 gold: buys 48, not 90
// The indices show up in the expected texts: material 0 is iron, 1 fur, 3 gold, 5 bronze, 9 steel
// and 11 glass; condition 0 is awesome, 1 excellent, 2 good, 3 average, 4 bad and 6 thrashed. A
// lower condition number is therefore a better item, and this 0 is the best grade used here.
constexpr Item STEEL_SHIRT_AWESOME{9, 0, 0};  // just over 168 gold: buys 150, not 210
// The value lands exactly on a price, so ThirdOnlyOnce holds only while the estimate accepts a
// price equal to the value. A strict comparison would drop it to something cheaper.
constexpr Item GOLD_SHIRT_AVERAGE{3, 0, 3};   // 150 gold exactly: buys 150
// Worth too little to buy anything alone, and too little to move a sum to the next price: with the
// steel shirt it makes about 170, which still buys what 150 buys.
constexpr Item FUR_SHIRT_GOOD{1, 0, 2};       // under 2 gold
// Added to the iron shirt this gives about 522, still below 600, so the pair buys the same 330
// meal as the crown alone.
constexpr Item GOLD_CROWN_AVERAGE{3, 9, 3};   // 450 gold: buys 330, not 600

// Text for an item looked at by name: a description line, then an estimate for that item alone. It
// has to be a std::string because the tables join these constants with +, which two plain literals
// do not allow.
const std::string IRON_SHIRT_AT = "It is a shirt made of iron. It is in good condition.\n"
                                  "You estimate that with it you could probably buy a stale crust of bread.\n";
const std::string STEEL_SHIRT_AT = "It is a shirt made of steel. It is in awesome condition.\n"
                                   "You estimate that with it you could probably buy a wrinkled apple.\n";
// When no price is within reach the sentence stays and ends in "only hungry dreams"; the estimate
// line is not left out.
const std::string FUR_SHIRT_AT = "It is a shirt made of fur. It is in good condition.\n"
                                 "You estimate that with it you could probably buy only hungry dreams.\n";
// The blank before the newline belongs to the output. In look-in mode the sentence about hiding
// nothing follows it on the same line, as LookInAll shows; when looking at things nothing follows,
// and the blank stays at the end of the line.
const std::string IRON_SHIRT_LISTED = "You see a shirt made of iron, in good condition. \n";
const std::string STEEL_SHIRT_LISTED = "You see a shirt made of steel, in awesome condition. \n";
const std::string FUR_SHIRT_LISTED = "You see a shirt made of fur, in good condition. \n";
const std::string GOLD_CROWN_LISTED = "You see a crown made of gold, in average condition. \n";

// One row of the tables below. Rows use designated initializers, so a field left out keeps the
// default given here, and those named must follow the declaration order. Moving a field means
// reordering every row that names it.
struct LookAtCase {
    // Becomes the last part of the test's name, so it must be set, unique within its instantiation
    // and made of letters and digits only.
    const char* name = "";
    // A pile is written as {items, coins}. The six coin counts run platinum, gold, silver, bronze,
    // copper, wood, so {{}, {0, 7, 0, 0, 0, 0}} is seven gold coins and no items.
    ItemPile carried{};
    ItemPile lying{};
    // Above zero means a closed chest, even at 0.4. Zero means none, and so does a negative value
    // such as -0.25, which BurstChest expects to be treated as no chest.
    float chest_strength = 0.0f;
    // The name exactly as handed to look_at, including blanks, NULs and bytes past ASCII, since
    // the failure lines must echo it unchanged.
    std::string typed;
    // False looks at the thing and prints its worth or an estimate; true looks inside it and
    // prints a fixed sentence instead.
    bool look_in = false;
    std::string expected;
};

// Found by argument-dependent lookup, so it must stay in the same namespace as LookAtCase. Without
// it a failing case would be printed as raw bytes rather than by name.
void PrintTo(const LookAtCase& c, std::ostream* os) { *os << c.name; }

// Serves both the TEST_P tables and the two TEST_F tests at the end. GetParam() is valid only in
// the former; calling it from a TEST_F aborts the run.
class LookAt : public GameTest, public ::testing::WithParamInterface<LookAtCase> {
protected:
    // The player's cell, emptied, with nothing random left in it.
    static MazeCell& here()
    {
        // Bound by reference so that the changes reach the cell in the maze. A copy would be
        // filled by the test while look_at went on reading the old cell.
        MazeCell& cell = cell_at(maze, pos_x, pos_y, default_cell, NORTH);
        cell.is_wall = 0;
        cell.chest_strength = 0.0f;
        cell.contents = ItemPile{};
        return cell;
    }
};

// Each case sets up the cell and the inventory, makes one look_at call, compares the complete
// output and then checks that both piles and the chest are as they were. An extra line fails a
// case just as a missing one does.
TEST_P(LookAt, DescribesWhatTheNameDenotes)
{
    const LookAtCase& c = GetParam();
    // This must come before the assignments below, because here() wipes the contents and the chest
    // strength of the very cell they fill.
    MazeCell& cell = here();
    cell.contents = c.lying;
    cell.chest_strength = c.chest_strength;
    // Replaces the whole inventory, so a case that leaves out .carried runs with empty hands
    // whatever the fixture started with.
    inventory = c.carried;
    look_at(c.typed, c.look_in);
    EXPECT_EQ(output(), c.expected);
    // Looking changes nothing.
    EXPECT_EQ(inventory, c.carried);
    EXPECT_EQ(cell.contents, c.lying);
    // Exact float comparison is right here: the same value was stored above, and no arithmetic
    // should have touched it since.
    EXPECT_EQ(cell.chest_strength, c.chest_strength);
}

// Names without "all" or a number. The inventory is searched first, and the cell only if nothing
// carried matches: a carried crown does not stop "shirt" from finding the steel shirt on the
// ground. Within the chosen pile every match is described, each with its own estimate or worth.
// For coins the worth is per kind: 2 platinum at 10 gold give 20.00, and 3 silver at 0.6 give
// 1.80.
INSTANTIATE_TEST_SUITE_P(
    SinglyNamed, LookAt,
    ::testing::Values(
        LookAtCase{.name = "CarriedBeforeLyingHere",
                   .carried = {{IRON_SHIRT_GOOD}, {}},
                   .lying = {{STEEL_SHIRT_AWESOME}, {}},
                   .typed = "shirt",
                   .expected = IRON_SHIRT_AT},
        LookAtCase{.name = "LyingHereWhenNoneCarried",
                   .carried = {{GOLD_CROWN_AVERAGE}, {}},
                   .lying = {{STEEL_SHIRT_AWESOME}, {}},
                   .typed = "shirt",
                   .expected = STEEL_SHIRT_AT},
        LookAtCase{.name = "EveryCarriedMatchNotJustTheFirst",
                   .carried = {{IRON_SHIRT_GOOD, GOLD_CROWN_AVERAGE, STEEL_SHIRT_AWESOME}, {}},
                   .typed = "shirt",
                   .expected = IRON_SHIRT_AT + STEEL_SHIRT_AT},
        LookAtCase{.name = "CarriedCoinsBeforeCoinsHere",
                   .carried = {{}, {0, 7, 0, 0, 0, 0}},
                   .lying = {{}, {0, 5, 0, 0, 0, 0}},
                   .typed = "gold",
                   .expected = "7 gold coins\nThe coins are worth 7.00 gold total\n"},
        LookAtCase{.name = "LookAtGold",
                   .carried = {{}, {0, 5, 0, 0, 0, 0}},
                   .typed = "gold",
                   .expected = "5 gold coins\nThe coins are worth 5.00 gold total\n"},
        LookAtCase{.name = "LookInGold",
                   .carried = {{}, {0, 5, 0, 0, 0, 0}},
                   .typed = "gold",
                   .look_in = true,
                   .expected = "5 gold coins\nThey are just normal coins.\n"},
        LookAtCase{.name = "OneCoinIsSingular",
                   .lying = {{}, {0, 0, 0, 0, 0, 1}},
                   .typed = "wood coin",
                   .expected = "1 wood coin\nThe coins are worth 0.01 gold total\n"},
        // "coins" names every kind present, each described in turn.
        LookAtCase{.name = "CoinsNamesEveryKind",
                   .carried = {{}, {2, 0, 3, 0, 0, 0}},
                   .typed = "coins",
                   .expected = "2 platinum coins\nThe coins are worth 20.00 gold total\n"
                               "3 silver coins\nThe coins are worth 1.80 gold total\n"},
        LookAtCase{.name = "LookInAnItem",
                   .lying = {{IRON_SHIRT_GOOD}, {}},
                   .typed = "good iron shirt",
                   .look_in = true,
                   .expected = "It is a shirt made of iron. It is in good condition.\n"
                               "It does not hide anything interesting inside thereof.\n"},
        // The article is always "a", even before a vowel or a plural-looking kind.
        LookAtCase{.name = "FixedArticle",
                   .lying = {{{0, 4, 0}}, {}},
                   .typed = "leggings",
                   .expected = "It is a leggings made of iron. It is in awesome condition.\n"
                               "You estimate that with it you could probably buy a stale crust of bread.\n"}),
    [](const ::testing::TestParamInfo<LookAtCase>& param) { return std::string(param.param.name); });

// Four shirts that the one word "shirt" names alike.
const ItemPile FOUR_SHIRTS{{IRON_SHIRT_GOOD, STEEL_SHIRT_AWESOME, GOLD_SHIRT_AVERAGE, FUR_SHIRT_GOOD}, {}};

// A trailing number picks the n-th match, with or without a blank before it. For "shirt 2" over
// iron, steel, gold, fur, the first search stops at steel; the next starts at gold, counts it as
// one and stops at fur. For "shirt3" the first search stops at gold, and the single shirt left
// cannot be a third. A number past the last match fails, and the number is echoed as part of the
// name.
INSTANTIATE_TEST_SUITE_P(
    Counted, LookAt,
    ::testing::Values(
        // Each search starts one past the last hit, counting afresh: the
        // second and then the second after it.
        LookAtCase{.name = "SecondOfEachRun", .carried = FOUR_SHIRTS, .typed = "shirt 2",
                   .expected = STEEL_SHIRT_AT + FUR_SHIRT_AT},
        LookAtCase{.name = "ThirdOnlyOnce", .carried = FOUR_SHIRTS, .typed = "shirt3",
                   .expected = "It is a shirt made of gold. It is in average condition.\n"
                               "You estimate that with it you could probably buy a wrinkled apple.\n"},
        LookAtCase{.name = "PastTheLast", .carried = FOUR_SHIRTS, .typed = "shirt 5",
                   .expected = "There is no shirt 5 here that you can look at.\n"},
        LookAtCase{.name = "InListingMode", .lying = FOUR_SHIRTS, .typed = "all shirt 2",
                   .expected = STEEL_SHIRT_LISTED + FUR_SHIRT_LISTED +
                               "You estimate that with them you could probably buy a wrinkled apple.\n"}),
    [](const ::testing::TestParamInfo<LookAtCase>& param) { return std::string(param.param.name); });

// "all" alone, or followed by a blank, switches to one line per thing and a single estimate for
// all items listed. "all shirt" adds about 72 and 168 to 240, which passes 210 but not 330. The
// total must keep its rounding: the three items of TotalStoredAfterEachAddition stay just below 24
// here, while the inventory view, in its own test, buys the 24 gold meal with the same three.
INSTANTIATE_TEST_SUITE_P(
    Listing, LookAt,
    ::testing::Values(
        // 72 + 450 gold of items; the coins count for nothing in the estimate.
        LookAtCase{.name = "AllListsWhatLiesHereOnly",
                   .carried = {{STEEL_SHIRT_AWESOME}, {0, 9, 0, 0, 0, 0}},
                   .lying = {{IRON_SHIRT_GOOD, GOLD_CROWN_AVERAGE}, {0, 0, 3, 0, 0, 0}},
                   .typed = "all",
                   .expected = IRON_SHIRT_LISTED + GOLD_CROWN_LISTED + "3 silver coins\n" +
                               "You estimate that with them you could probably buy a bowl of barley porridge.\n"},
        LookAtCase{.name = "AllListsTheInventoryWhenNothingLiesHere",
                   .carried = {{STEEL_SHIRT_AWESOME}, {0, 2, 0, 0, 0, 0}},
                   .typed = "all",
                   .expected = STEEL_SHIRT_LISTED + "2 gold coins\n" +
                               "You estimate that with them you could probably buy a wrinkled apple.\n"},
        // One thing here is enough to leave what is carried out of the list.
        LookAtCase{.name = "AllWithOneItemHere",
                   .carried = {{STEEL_SHIRT_AWESOME}, {0, 2, 0, 0, 0, 0}},
                   .lying = {{IRON_SHIRT_GOOD}, {}},
                   .typed = "all",
                   .expected = IRON_SHIRT_LISTED +
                               "You estimate that with them you could probably buy a stale crust of bread.\n"},
        LookAtCase{.name = "AllWithOneCoinKindHere",
                   .carried = {{STEEL_SHIRT_AWESOME}, {0, 2, 0, 0, 0, 0}},
                   .lying = {{}, {0, 0, 3, 0, 0, 0}},
                   .typed = "all",
                   .expected = "3 silver coins\n"
                               "You estimate that with them you could probably buy only hungry dreams.\n"},
        LookAtCase{.name = "AllWithOnlyCoinsHere",
                   .lying = {{}, {0, 0, 3, 0, 0, 0}},
                   .typed = "all",
                   .expected = "3 silver coins\n"
                               "You estimate that with them you could probably buy only hungry dreams.\n"},
        LookAtCase{.name = "AllWithAName",
                   .lying = {{IRON_SHIRT_GOOD, GOLD_CROWN_AVERAGE, STEEL_SHIRT_AWESOME}, {}},
                   .typed = "all shirt",
                   .expected = IRON_SHIRT_LISTED + STEEL_SHIRT_LISTED +
                               "You estimate that with them you could probably buy a handful of dried figs.\n"},
        // Names are never plural; the prefix goes and "shirts" names nothing.
        LookAtCase{.name = "AllShirts",
                   .lying = {{IRON_SHIRT_GOOD}, {}},
                   .typed = "all shirts",
                   .expected = "There are no shirts here that you can look at.\n"},
        LookAtCase{.name = "AllWithATrailingBlank",
                   .lying = {{IRON_SHIRT_GOOD}, {}},
                   .typed = "all ",
                   .expected = IRON_SHIRT_LISTED +
                               "You estimate that with them you could probably buy a stale crust of bread.\n"},
        LookAtCase{.name = "AllIsCaseSensitive",
                   .lying = {{IRON_SHIRT_GOOD}, {}},
                   .typed = "All",
                   .expected = "There is no All here that you can look at.\n"},
        LookAtCase{.name = "AllNeedsTheBlank",
                   .lying = {{IRON_SHIRT_GOOD}, {}},
                   .typed = "allshirt",
                   .expected = "There is no allshirt here that you can look at.\n"},
        LookAtCase{.name = "LookInAll",
                   .lying = {{IRON_SHIRT_GOOD}, {0, 1, 0, 0, 0, 0}},
                   .typed = "all",
                   .look_in = true,
                   .expected = "You see a shirt made of iron, in good condition. "
                               "It does not hide anything interesting inside thereof.\n"
                               "1 gold coin\nThey are just normal coins.\n"
                               "You estimate that with them you could probably buy a stale crust of bread.\n"},
        // 24 less 2^-50 in all: each addition is stored to a double, which
        // leaves the total one step below 24, so 24 is out of reach.
        LookAtCase{.name = "TotalStoredAfterEachAddition",
                   .lying = {{{5, 0, 6}, {11, 0, 1}, {1, 5, 6}}, {}},
                   .typed = "all",
                   .expected = "You see a shirt made of bronze, in thrashed condition. \n"
                               "You see a shirt made of glass, in excellent condition. \n"
                               "You see a battlesuit made of fur, in thrashed condition. \n"
                               "You estimate that with them you could probably buy a mouldy biscuit.\n"},
        // Just under 45, 21 and 24: the sum is formed from the unrounded
        // values and stays just under 90.
        LookAtCase{.name = "ValuesAddedUnrounded",
                   .lying = {{{3, 1, 2}, {9, 1, 4}, {0, 3, 3}}, {}},
                   .typed = "all",
                   .expected = "You see a tie made of gold, in good condition. \n"
                               "You see a tie made of steel, in bad condition. \n"
                               "You see a shoe made of iron, in average condition. \n"
                               "You estimate that with them you could probably buy a stale crust of bread.\n"}),
    [](const ::testing::TestParamInfo<LookAtCase>& param) { return std::string(param.param.name); });

// The chest answers to the exact word "chest", also after "all ", where it gets the ordinary
// description and not the listing line. A bare "all" mentions it only if nothing lies in the cell:
// with the iron shirt beside it, the list and estimate appear and the chest goes unmentioned.
// Looking in "all" gives the same chest line as looking at it.
INSTANTIATE_TEST_SUITE_P(
    Chest, LookAt,
    ::testing::Values(
        LookAtCase{.name = "AllSeesTheClosedChest", .chest_strength = 1.0f, .typed = "all",
                   .expected = "You see a closed chest here. You can try to <open> it.\n"},
        LookAtCase{.name = "LookInAllSeesTheClosedChest", .chest_strength = 1.0f, .typed = "all",
                   .look_in = true, .expected = "You see a closed chest here. You can try to <open> it.\n"},
        LookAtCase{.name = "AllListsThingsBesideTheChest",
                   .lying = {{IRON_SHIRT_GOOD}, {}},
                   .chest_strength = 1.0f,
                   .typed = "all",
                   .expected = IRON_SHIRT_LISTED +
                               "You estimate that with them you could probably buy a stale crust of bread.\n"},
        LookAtCase{.name = "LookAtChest", .chest_strength = 0.4f, .typed = "chest",
                   .expected = "There is a chest here. It is closed. You can try to <open> it.\n"},
        LookAtCase{.name = "LookInChest", .chest_strength = 1.0f, .typed = "chest", .look_in = true,
                   .expected = "The chest is closed. You cannot see inside. You can try to <open> it.\n"},
        LookAtCase{.name = "AllChest", .chest_strength = 1.0f, .typed = "all chest",
                   .expected = "There is a chest here. It is closed. You can try to <open> it.\n"},
        LookAtCase{.name = "NoChest", .typed = "chest",
                   .expected = "There is no chest here that you can look at.\n"},
        LookAtCase{.name = "BurstChest", .chest_strength = -0.25f, .typed = "chest",
                   .expected = "There is no chest here that you can look at.\n"},
        LookAtCase{.name = "ChestIsNotAnyOtherName", .chest_strength = 1.0f, .typed = "a chest",
                   .expected = "There is no a chest here that you can look at.\n"}),
    [](const ::testing::TestParamInfo<LookAtCase>& param) { return std::string(param.param.name); });

// The very last byte chooses the wording: "s" gives "There are no", anything else, even a blank or
// NUL after the "s", gives "There is no". A bare "all" that finds nothing has lost its prefix, so
// the echoed name is empty and two blanks remain. Cases holding a NUL need the s suffix on both
// typed and expected; a plain literal would be cut at the NUL when converted to std::string.
INSTANTIATE_TEST_SUITE_P(
    NothingFound, LookAt,
    ::testing::Values(
        LookAtCase{.name = "EndsInS", .typed = "leggings",
                   .expected = "There are no leggings here that you can look at.\n"},
        LookAtCase{.name = "DoesNotEndInS", .lying = {{GOLD_CROWN_AVERAGE}, {}}, .typed = "cap",
                   .expected = "There is no cap here that you can look at.\n"},
        LookAtCase{.name = "TrailingBlankAfterTheS", .typed = "caps ",
                   .expected = "There is no caps  here that you can look at.\n"},
        LookAtCase{.name = "EmptyName", .lying = {{IRON_SHIRT_GOOD}, {0, 1, 0, 0, 0, 0}}, .typed = "",
                   .expected = "There is no  here that you can look at.\n"},
        LookAtCase{.name = "AllWithNothingAnywhere", .typed = "all",
                   .expected = "There is no  here that you can look at.\n"},
        LookAtCase{.name = "CoinKindNotHeld", .carried = {{}, {0, 0, 4, 0, 0, 0}}, .typed = "gold",
                   .expected = "There is no gold here that you can look at.\n"},
        // Player text is printed back byte for byte, never read as a format.
        LookAtCase{.name = "FormatDirectivesAndNul", .typed = "a\0b%s%n%x"s,
                   .expected = "There is no a\0b%s%n%x here that you can look at.\n"s},
        LookAtCase{.name = "TheLastByteDecidesAfterANul", .typed = "x\0s"s,
                   .expected = "There are no x\0s here that you can look at.\n"s},
        LookAtCase{.name = "NulAfterTheS", .typed = "caps\0"s,
                   .expected = "There is no caps\0 here that you can look at.\n"s},
        LookAtCase{.name = "TabsAndHighBytes", .typed = "\tcap\xff\x80",
                   .expected = "There is no \tcap\xff\x80 here that you can look at.\n"}),
    [](const ::testing::TestParamInfo<LookAtCase>& param) { return std::string(param.param.name); });

// Guards against a fixed-size buffer or length limit on the way from the typed name to the output.
TEST_F(LookAt, VeryLongNameIsEchoedWhole)
{
    // Called only for its effect: it empties the cell, and the returned reference is not needed.
    here();
    // Ends in "x", so the singular wording applies.
    std::string name(100000, 'x');
    look_at(name, false);
    EXPECT_EQ(output(), "There is no " + name + " here that you can look at.\n");
}

// Calls describe_item directly, since the value it returns does not appear in the text that
// look_at prints.
TEST_F(LookAt, DescribeItemReturnsTheValue)
{
    // A local pile, so neither the cell nor the inventory matters. The crown sits at index 1
    // behind a different item, so using the wrong index would show in both the value and the text.
    ItemPile pile{{FUR_SHIRT_GOOD, GOLD_CROWN_AVERAGE}, {}};
    // With these flags the item is printed in its listing form, with no look-inside sentence and
    // no estimate. The crown is worth a whole number of gold, which lets the result be compared
    // exactly with ext_from_int(450).
    EXPECT_EQ(describe_item(pile, 1, false, true), ext_from_int(450));
    EXPECT_EQ(output(), GOLD_CROWN_LISTED);
}

}  // namespace
}  // namespace starveling::testing
// clang-format on
