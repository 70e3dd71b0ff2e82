// The get and drop commands: their sentences, refusals, failure lines and the life they charge.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "game/get_drop.h"
#include "game/rules.h"
#include "game/state.h"
#include "maze/store.h"
#include "support/game_fixture.h"

namespace starveling::testing {
namespace {

using namespace std::string_literals;

// Runs cmd_get and cmd_drop on a known cell and inventory, then checks the printed text, the life
// left and the contents of both piles. The commands return nothing and work on global state, so a
// case resets the game, lays out the cell, sets the inventory, calls the command and then reads
// output(). Tables of successes pin the sentence and the charge, and tables of failures pin the
// message and the fact that nothing else changed. Separate tests cover the order inside piles, odd
// bytes in the argument and the hunger warnings that follow a charge.
const Item IRON_CAP{0, 8, 2};
const Item FUR_CAP{1, 8, 4};
const Item STEEL_TIE{9, 1, 3};
const Item SILK_TIE{8, 1, 0};
const Item GLASS_SHOE{11, 3, 2};

using Coins =
    std::array<std::int32_t, COIN_KIND_COUNT>;  // platinum, gold, silver, bronze, copper, wood

// Leaving out the coins gives a pile with zero of each kind, so pile({IRON_CAP}) also asserts the
// absence of coins when it is used as an expected value.
ItemPile pile(std::vector<Item> items, Coins coins = {})
{
    return ItemPile{std::move(items), coins};
}

// The cap order matters: a plain "cap" finds the iron one first. Twelve gold is enough for "5
// gold", too little for "20 gold", and not a multiple of 5, which the "all 5 gold" failure needs.
const ItemPile caps_and_gold = pile({IRON_CAP, FUR_CAP}, {0, 12, 0, 0, 0, 0});

using Command = void (*)(std::string_view);

// Rows are filled by position, so the order of the fields is part of the tables. The cell and the
// chest strength serve both as the setup and as the expected state afterwards.
struct FailureCase {
    Command command;
    std::string argument;
    ItemPile cell;
    // A value above 0 means a closed chest; the tables treat 0 and negative values as an opened
    // one.
    float chest_strength;
    std::string printed;
};

class GetDropTest : public GameTest {
protected:
    // The player's cell as the game has it at (0, 0), with its fields laid out for the test.
    static MazeCell& lay_out_cell(const ItemPile& contents, float chest_strength = 0)
    {
        MazeCell& cell = cell_at(maze, 0, 0, default_cell, NORTH);
        cell.contents = contents;
        cell.chest_strength = chest_strength;
        // Reading the output empties it, so the next output() holds only what the command under
        // test prints.
        output();
        return cell;
    }

    // A failed command prints its lines and changes nothing: no pile, no chest, no life.
    static void expect_failures(const std::vector<FailureCase>& cases)
    {
        // The player carries something on purpose: a failed drop has things it could wrongly lose,
        // and a failed get has a pile it could wrongly add to. The 3 gold make "4 gold" one coin
        // too many.
        const ItemPile carried = pile({GLASS_SHOE}, {0, 3, 0, 0, 0, 0});
        for (const FailureCase& c : cases) {
            SCOPED_TRACE(c.argument);
            // The maze, the inventory and life outlive a row, so each row starts from a reset. The
            // cell reference is fetched after it, and the inventory is set after it too.
            reset_game_state();
            MazeCell& here = lay_out_cell(c.cell, c.chest_strength);
            inventory = carried;
            c.command(c.argument);
            EXPECT_EQ(output(), c.printed);
            EXPECT_EQ(life, START_LIFE);
            // This also covers lists that fail late: in "cap, sceptre" the cap is present, yet it
            // must still be in the cell, in its old place.
            EXPECT_EQ(here.contents, c.cell);
            EXPECT_EQ(here.chest_strength, c.chest_strength);
            EXPECT_EQ(inventory, carried);
        }
    }
};

struct SentenceCase {
    Command command;
    ItemPile cell;
    ItemPile carried;
    std::string argument;
    std::string printed;
    // Absolute life after the command, counted from the 1000 points a reset gives.
    std::int32_t life_after;
};

TEST_F(GetDropTest, SentencesNameEverythingMovedAndChargeForIt)
{
    // Get costs 2 points per thing and drop costs 1, where the coins named by one element are one
    // thing whatever their number: "cap, 5 gold" is two things, so 1000 - 2 * 2 = 996. Elements
    // are served in turn from what is left, so the second "cap" in "cap, cap, 5 gold" yields the
    // fur cap. "all 2 gold" repeats its element until the pile is used up: 8 gold make four
    // things, 1000 - 4 * 2 = 992.
    const SentenceCase cases[] = {
        {cmd_get, caps_and_gold, {}, "cap", "You take an iron cap.\n", 998},
        {cmd_get,
         caps_and_gold,
         {},
         "cap, 5 gold",
         "You take an iron cap and 5 gold coins.\n",
         996},
        {cmd_get,
         caps_and_gold,
         {},
         "cap, cap, 5 gold",
         "You take an iron cap, a fur cap and 5 gold coins.\n",
         994},
        {cmd_get,
         pile({SILK_TIE}, {0, 0, 0, 0, 3, 0}),
         {},
         "all",
         "You take a silk tie and 3 copper coins.\n",
         996},
        {cmd_get,
         pile({IRON_CAP, FUR_CAP, STEEL_TIE}, {1, 2, 0, 0, 0, 0}),
         {},
         "all",
         "You take an iron cap, a fur cap, a steel tie, 1 platinum coin and 2 gold coins.\n",
         990},
        {cmd_get, caps_and_gold, {}, "all cap", "You take an iron cap and a fur cap.\n", 996},
        {cmd_get,
         pile({}, {0, 8, 0, 0, 0, 0}),
         {},
         "all 2 gold",
         "You take 2 gold coins, 2 gold coins, 2 gold coins and 2 gold coins.\n",
         992},
        {cmd_get, caps_and_gold, {}, "\t5 gold", "You take 5 gold coins.\n", 998},
        {cmd_drop, {}, pile({}, {0, 5, 0, 0, 0, 0}), "5 gold", "You drop 5 gold coins.\n", 999},
        {cmd_drop,
         {},
         pile({IRON_CAP}, {0, 0, 3, 0, 0, 0}),
         "all",
         "You drop an iron cap and 3 silver coins.\n",
         998},
        {cmd_drop, {}, caps_and_gold, "all cap", "You drop an iron cap and a fur cap.\n", 998},
        {cmd_drop,
         {},
         caps_and_gold,
         "fur cap, cap, 1 gold",
         "You drop a fur cap, an iron cap and 1 gold coin.\n",
         997},
    };
    for (const SentenceCase& c : cases) {
        SCOPED_TRACE(c.argument);
        reset_game_state();
        lay_out_cell(c.cell);
        inventory = c.carried;
        c.command(c.argument);
        EXPECT_EQ(output(), c.printed);
        EXPECT_EQ(life, c.life_after);
    }
}

TEST_F(GetDropTest, GetPutsTheLastTakenFirst)
{
    MazeCell& here = lay_out_cell(pile({IRON_CAP, GLASS_SHOE, STEEL_TIE}, {0, 4, 0, 0, 0, 0}));
    inventory = pile({FUR_CAP}, {0, 1, 0, 0, 0, 0});
    cmd_get("cap, tie");
    EXPECT_EQ(output(), "You take an iron cap and a steel tie.\n");
    EXPECT_EQ(life, 996);
    // Each taken item goes to the front: the iron cap lands before the fur cap, then the steel tie
    // before both. The sentence keeps the order of taking, so it is the reverse of the pile.
    EXPECT_EQ(inventory, pile({STEEL_TIE, IRON_CAP, FUR_CAP}, {0, 1, 0, 0, 0, 0}));
    // The shoe between the two matches stays, and so does the gold, since no element named it.
    EXPECT_EQ(here.contents, pile({GLASS_SHOE}, {0, 4, 0, 0, 0, 0}));
}

TEST_F(GetDropTest, DropLeavesTheThingsInTheCell)
{
    MazeCell& here = lay_out_cell(pile({GLASS_SHOE}, {0, 2, 0, 0, 0, 0}));
    inventory = pile({IRON_CAP}, {0, 5, 0, 0, 0, 0});
    cmd_drop("5 gold");
    EXPECT_EQ(output(), "You drop 5 gold coins.\n");
    EXPECT_EQ(life, 999);
    // Dropped coins are added to those already lying there: 2 + 5 = 7.
    EXPECT_EQ(here.contents, pile({GLASS_SHOE}, {0, 7, 0, 0, 0, 0}));
    EXPECT_EQ(inventory, pile({IRON_CAP}));
    cmd_drop("cap");
    // A dropped item goes in front of what the cell already holds, just as a taken one does in the
    // inventory.
    EXPECT_EQ(here.contents, pile({IRON_CAP, GLASS_SHOE}, {0, 7, 0, 0, 0, 0}));
}

TEST_F(GetDropTest, FailedGetSaysWhatIsNotHere)
{
    // The echo is the whole argument, less a leading "all ", so an empty name leaves two blanks in
    // a row. The verb looks only at the last letter: "20 gold" gets "is", "20 gold coins" gets
    // "are". "all 5 gold" fails because 12 gold give 5 twice and leave 2 that cannot make another
    // 5, and then the first ten stay as well.
    expect_failures({
        {cmd_get, "", caps_and_gold, 0, "Nothing moved!\nThere is no  here!\n"},
        {cmd_get, "all", pile({}), 0, "Nothing moved!\nThere is no  here!\n"},
        {cmd_get, "sceptre", caps_and_gold, 0, "Nothing moved!\nThere is no sceptre here!\n"},
        {cmd_get, "leggings", caps_and_gold, 0, "Nothing moved!\nThere are no leggings here!\n"},
        {cmd_get, "caps", caps_and_gold, 0, "Nothing moved!\nThere are no caps here!\n"},
        {cmd_get, "20 gold", caps_and_gold, 0, "Nothing moved!\nThere is no 20 gold here!\n"},
        {cmd_get, "20 gold coins", caps_and_gold, 0,
         "Nothing moved!\nThere are no 20 gold coins here!\n"},
        {cmd_get, "cap, sceptre", caps_and_gold, 0,
         "Nothing moved!\nThere is no cap, sceptre here!\n"},
        {cmd_get, "all 5 gold", caps_and_gold, 0, "Nothing moved!\nThere is no 5 gold here!\n"},
        // A count of 0 moves nothing, so a list holding one takes nothing at all.
        {cmd_get, "tie, 0 copper", pile({STEEL_TIE}, {0, 0, 0, 0, 5, 0}), 0,
         "Nothing moved!\nThere is no tie, 0 copper here!\n"},
        // Only "all" and a single blank make the all form; what follows is kept as typed.
        {cmd_get, "all  cap", caps_and_gold, 0, "Nothing moved!\nThere is no  cap here!\n"},
        {cmd_get, "All cap", caps_and_gold, 0, "Nothing moved!\nThere is no All cap here!\n"},
        {cmd_get, "all\tcap", caps_and_gold, 0, "Nothing moved!\nThere is no all\tcap here!\n"},
        {cmd_get, "allcap", caps_and_gold, 0, "Nothing moved!\nThere is no allcap here!\n"},
        // An opened chest is no longer there to refuse.
        {cmd_get, "chest", caps_and_gold, 0, "Nothing moved!\nThere is no chest here!\n"},
        {cmd_get, "chest", caps_and_gold, -0.25f, "Nothing moved!\nThere is no chest here!\n"},
    });
}

TEST_F(GetDropTest, ClosedChestCannotBeTaken)
{
    // The refusal replaces both usual failure lines and does not depend on what lies in the cell.
    // The 0.001 row shows that the slightest remaining strength still counts as closed.
    expect_failures({
        {cmd_get, "chest", caps_and_gold, 0.5f, "You cannot take the chest.\n"},
        {cmd_get, "all chest", caps_and_gold, 0.5f, "You cannot take the chest.\n"},
        {cmd_get, "chest", pile({}), 0.001f, "You cannot take the chest.\n"},
        // Only the exact word is refused; anything else is looked for as usual.
        {cmd_get, "chest ", caps_and_gold, 0.5f, "Nothing moved!\nThere is no chest  here!\n"},
        {cmd_get, "Chest", caps_and_gold, 0.5f, "Nothing moved!\nThere is no Chest here!\n"},
        {cmd_get, "a chest", caps_and_gold, 0.5f, "Nothing moved!\nThere is no a chest here!\n"},
        // Dropping has no chest check.
        {cmd_drop, "chest", caps_and_gold, 0.5f, "Nothing moved!\nYou don't have chest!\n"},
    });
}

TEST_F(GetDropTest, FailedDropSaysWhatIsNotCarried)
{
    // These rows run against the shoe and 3 gold that expect_failures puts in the inventory.
    // "shoe, cap" fails as a whole although the shoe is there, and "all 2 gold" fails because one
    // coin would be left over.
    expect_failures({
        {cmd_drop, "a crown", pile({}), 0, "Nothing moved!\nYou don't have a crown!\n"},
        {cmd_drop, "", pile({}), 0, "Nothing moved!\nYou don't have !\n"},
        {cmd_drop, "4 gold", pile({}), 0, "Nothing moved!\nYou don't have 4 gold!\n"},
        {cmd_drop, "shoe, cap", pile({}), 0, "Nothing moved!\nYou don't have shoe, cap!\n"},
        {cmd_drop, "all  shoe", pile({}), 0, "Nothing moved!\nYou don't have  shoe!\n"},
        {cmd_drop, "all crown", pile({}), 0, "Nothing moved!\nYou don't have crown!\n"},
        {cmd_drop, "all 2 gold", pile({}), 0, "Nothing moved!\nYou don't have 2 gold!\n"},
    });
    // The last row leaves the shoe and the gold in the inventory, and "all" would drop them; it
    // can only fail with empty hands.
    inventory = ItemPile{};
    cmd_drop("all");
    EXPECT_EQ(output(), "Nothing moved!\nYou don't have !\n");
}

// The player's text is printed byte for byte, NUL bytes included, and is
// never taken for a format; "is" or "are" follows its very last byte.
TEST_F(GetDropTest, PlayerTextIsEchoedWhole)
{
    const std::string long_name(100000, 'x');
    struct {
        std::string argument;
        const char* verb;
    } const cases[] = {
        {"ca\0p"s, "is"},
        {"caps\0"s, "is"},
        {"ca\0ps"s, "are"},
        {"\0"s, "is"},
        {"%s%n%x", "is"},
        {long_name, "is"},
        {long_name + "s", "are"},
        {"cap\t2", "is"},
        {"\tcap", "is"},
        {"caf\xc3\xa9", "is"},
        {"\xff\xfe\x80", "is"},
        {"\xa0"
         "caps",
         "are"},
    };
    // Both commands get the same arguments, so the rows are built here. The drop message has no
    // verb that changes, so only the get row uses it.
    std::vector<FailureCase> failures;
    for (const auto& c : cases) {
        failures.push_back({cmd_get, c.argument, caps_and_gold, 0,
                            "Nothing moved!\nThere "s + c.verb + " no " + c.argument + " here!\n"});
        failures.push_back({cmd_drop, c.argument, caps_and_gold, 0,
                            "Nothing moved!\nYou don't have " + c.argument + "!\n"});
    }
    expect_failures(failures);
}

// One charge for the whole command, after its sentence: one line can be
// followed by several hunger warnings.
TEST_F(GetDropTest, LifeIsChargedOnceAfterTheSentence)
{
    // A warning appears when the charge carries life past its limit. The 850 row passes only the
    // first limit; the 160 row starts below that one and so prints just the other two. In the last
    // row 400 ties cost 800 points, which passes all three at once and leaves 801 - 800 = 1.
    struct {
        std::int32_t life_before;
        int ties;
        std::string warnings;
        std::int32_t life_after;
    } const cases[] = {
        {1000, 40, "", 920},
        {850, 40, "You are so hungry!\n", 770},
        // 45 ties and the copper coins: 46 things, 92 points.
        {160, 45, "You are famished!\nYou are about to collapse any second!\n", 68},
        {801, 400, "You are so hungry!\nYou are famished!\nYou are about to collapse any second!\n",
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ties);
        reset_game_state();
        // Set after the reset, which would otherwise put life back to its starting value.
        life = c.life_before;
        bool with_coins = c.ties == 45;
        lay_out_cell(pile(std::vector<Item>(static_cast<std::size_t>(c.ties), SILK_TIE),
                          {0, 0, 0, 0, with_coins ? 3 : 0, 0}));
        cmd_get("all");
        std::string sentence = "You take a silk tie";
        // The last thing in the sentence takes " and " and the others a comma. With coins present
        // the coins come last, so even the final tie gets a comma.
        for (int i = 1; i < c.ties; ++i)
            sentence += i + 1 == c.ties && !with_coins ? " and a silk tie" : ", a silk tie";
        if (with_coins) sentence += " and 3 copper coins";
        EXPECT_EQ(output(), sentence + ".\n" + c.warnings);
        EXPECT_EQ(life, c.life_after);
    }
}

TEST_F(GetDropTest, DropCostsOnePointPerThing)
{
    // Two caps and two kinds of coin are four things, so life goes from 802 to 798, just far
    // enough for the first warning. The two wood coins count once.
    life = 802;
    lay_out_cell(pile({}));
    inventory = pile({IRON_CAP, FUR_CAP}, {0, 1, 0, 0, 0, 2});
    cmd_drop("all");
    EXPECT_EQ(
        output(),
        "You drop an iron cap, a fur cap, 1 gold coin and 2 wood coins.\nYou are so hungry!\n");
    EXPECT_EQ(life, 798);
}

}  // namespace
}  // namespace starveling::testing
