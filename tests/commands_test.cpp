// The command interpreter: which line runs what, what follows it, "!", and the loop's ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "control/commands.h"
#include "control/session.h"
#include "game/rules.h"
#include "maze/store.h"
#include "support/game_fixture.h"
#include "support/run_game.h"
#include "support/transcript.h"

namespace starveling::testing {
namespace {

// Feeds typed lines to the command interpreter and compares the printed text, life, position,
// inventory and cell contents with the expected result. Commands calls dispatch_command directly
// on a small hand-laid maze, CommandLoop plays scripts through command_loop on that same maze, and
// the CommandLoopRun tests start the real binary with its own maze. The first two work on shared
// game state, so a table row that changes it has to be preceded or followed by start_over. Script
// output goes through split_transcript, which gives a start-up part and one turn per prompt,
// holding the life at that prompt and the text that followed it.
constexpr std::int32_t IRON = 0, SILK = 8;
constexpr std::int32_t TIE = 1, CAP = 8;
constexpr std::int32_t GOOD = 2;
constexpr std::int32_t TALL = 2;
// An index into a cell's coins, not a field of an Item as the material, type and condition numbers
// above are.
constexpr int COPPER = 4;
constexpr std::int32_t ROCK = 2;

// A tall tunnel at (0, 0) holding two silk ties and 3 copper coins, open only
// to the north, with an empty tunnel there; the player carries an iron cap.
class Commands : public GameTest {
protected:
    void SetUp() override
    {
        // Has to come first: it puts life and position back to their starting values, which
        // nothing below sets, and the cells are then laid into the maze it leaves.
        GameTest::SetUp();
        // This reference is last used before the next lay call, so the set-up does not rely on it
        // staying valid while more cells are added.
        MazeCell& here = lay(0, 0, 0);
        here.adjective = TALL;
        // Two equal ties let the tests tell "get tie", which takes one, from "ga tie", which takes
        // both.
        here.contents.items = {{SILK, TIE, GOOD}, {SILK, TIE, GOOD}};
        here.contents.coins[COPPER] = 3;
        // North is y - 1 in the maze, while the look view prints the same cell as +0, +1. All four
        // neighbours are laid by hand so that the exits do not depend on default_cell.
        lay(0, -1, 0);
        lay(0, 1, ROCK);
        lay(-1, 0, ROCK);
        lay(1, 0, ROCK);
        inventory.items = {{IRON, CAP, GOOD}};
    }

    // Replaces whatever is at (x, y) with a blank cell, where a wall of 0 means open. The result
    // refers to the cell in the maze, so a caller goes on to fill it in place.
    static MazeCell& lay(std::int32_t x, std::int32_t y, std::int32_t wall)
    {
        MazeCell& cell = cell_at(maze, x, y, default_cell, NORTH);
        // Drops anything the cell held before, so a test sees just the contents it sets itself.
        cell = MazeCell{};
        cell.is_wall = wall;
        return cell;
    }

    // Dereferences the lookup directly, which relies on SetUp having laid the cell at (0, 0).
    static const MazeCell& here() { return *find_cell(maze, 0, 0); }

    // A fresh game laid out as above, for the next row of a table.
    void start_over()
    {
        // GoogleTest calls SetUp before the test body and TearDown after it. Running the pair in
        // this order in between keeps the calls balanced.
        TearDown();
        SetUp();
    }

    // Runs one line and returns what it printed.
    static std::string run(const std::string& line)
    {
        dispatch_command(line);
        // Loops that do not start over still compare each result whole, so output() has to return
        // just the text printed since it was last called.
        return output();
    }

    // Holds for a player who began the line in the fresh layout at (0, 0). The line is added to
    // each failure because the callers loop over tables.
    void expect_nothing_changed(const std::string& line)
    {
        // EXPECT rather than ASSERT, so one bad line reports every part of the state it changed.
        EXPECT_EQ(life, START_LIFE) << line;
        EXPECT_EQ(pos_x, 0) << line;
        EXPECT_EQ(pos_y, 0) << line;
        EXPECT_EQ(inventory.items, (std::vector<Item>{{IRON, CAP, GOOD}})) << line;
        EXPECT_EQ(here().contents.items.size(), 2u) << line;
        EXPECT_EQ(here().contents.coins[COPPER], 3) << line;
    }
};

// Lines are tested as typed: no trimming, no case folding, no line-end cleanup.
TEST_F(Commands, AnyOtherLineIsAnsweredWhat)
{
    // clang-format off
    const std::string lines[] = {
        "", "N", " n", "n ", "North", "go", "gon", "go  n", "go N", "n\r", std::string("n\0", 2),
        "get", "drop", "dropx", "get\ttie", "la", "lat", "lo", "looks", "l\t", "Look",
        "wiel", "wea", "i ", "Inv", "inventory ", "open ", "opens", "Pry", "gal", "ga\t",
        "help ", "Help", "quit ", "Quit",
    };
    // clang-format on
    for (const std::string& line : lines) {
        // Most of these are near misses. "ga" works alone, but "ga" with a tab does not, and "get"
        // and "drop" need a blank after them. "i " fails because the inventory words must match
        // the whole line. The NUL entry is built with an explicit length, since a plain C string
        // would stop at the NUL and become the valid step "n".
        EXPECT_EQ(run(line), "what?\n") << "line: " << line;
        // No start_over is needed between rows, because this check also establishes that the next
        // row begins from the same state.
        expect_nothing_changed(line);
    }
}

struct Answer {
    const char* line;
    const char* expected;
};

TEST_F(Commands, RefusalsAnswerAndChangeNothing)
{
    constexpr const char* DIAGONAL = "The concept of diagonal movements makes you squeasy.\n";
    constexpr const char* RPG =
        "You are scavenging for survival and not playing an RPG character.\n";
    // "weary" and "wielding" show that these two words match as bare prefixes with no blank
    // required, whereas "wea" and "wiel", one letter shorter, are answered "what?".
    const Answer answers[] = {
        {"sw", DIAGONAL}, {"nw", DIAGONAL},  {"se", DIAGONAL},        {"ne", DIAGONAL},
        {"wear", RPG},    {"wearing", RPG},  {"wear cap", RPG},       {"weary", RPG},
        {"wield", RPG},   {"wielding", RPG}, {"wield a dagger", RPG},
    };
    for (const Answer& answer : answers) {
        EXPECT_EQ(run(answer.line), answer.expected) << "line: " << answer.line;
        expect_nothing_changed(answer.line);
    }
}

struct Outcome {
    const char* line;
    const char* expected;
    // Life left when starting from 1000. Each tie and the whole coin stack cost 2 to take, so "ga"
    // leaves 1000 - 3 * 2 = 994 and "ga coins" 998. Dropping the cap costs 1 and leaves 999.
    std::int32_t life_after;
};

// The answer for one tie. "at" adds what it would buy, and "in" below adds what is hidden inside.
constexpr const char* LOOK_AT_TIE =
    "It is a tie made of silk. It is in good condition.\n"
    "You estimate that with it you could probably buy only hungry dreams.\n";
constexpr const char* LOOK_IN_TIE =
    "It is a tie made of silk. It is in good condition.\n"
    "It does not hide anything interesting inside thereof.\n";
// The 4 points are 1 for the step itself and 3 for the cap, the same cost the step test expects.
constexpr const char* INVENTORY =
    "an iron cap\n"
    "The total value of your items is 43.20 gold.\n"
    "Your possessions wear you down 4 points every step you take.\n"
    "You estimate that these possessions could earn you a cup of thin broth, a mouldy biscuit and a "
    "fistful of boiled roots.\n";

// Each line reaches its command with the rest of the line as its text, and
// none of these is followed by the look view.
TEST_F(Commands, PrefixesHandTheRestOfTheLineOn)
{
    // Both ties in the cell are described, so the text comes twice. It is kept in a named string
    // because the table stores its c_str(), which would dangle if it came from a temporary.
    const std::string twice_at = std::string(LOOK_AT_TIE) + LOOK_AT_TIE;
    const std::string twice_in = std::string(LOOK_IN_TIE) + LOOK_IN_TIE;
    // The longer prefixes must win: "look at tie" looks for "tie", not for "at tie". One blank
    // belongs to the prefix and any further one stays in the text, so "la  tie" asks for " tie"
    // and the answer shows two blanks. "look at cap" finds a carried item, although the ties and
    // coins lie in the cell. A name not found is echoed back, with "are no" for "ties" and "is no"
    // for "cap".
    const Outcome outcomes[] = {
        {"i", INVENTORY, 1000},
        {"inv", INVENTORY, 1000},
        {"inventory", INVENTORY, 1000},
        {"la tie", twice_at.c_str(), 1000},
        {"look at tie", twice_at.c_str(), 1000},
        {"look tie", twice_at.c_str(), 1000},
        {"l at tie", twice_at.c_str(), 1000},
        {"l tie", twice_at.c_str(), 1000},
        {"look in tie", twice_in.c_str(), 1000},
        {"l in tie", twice_in.c_str(), 1000},
        {"look in ", "There is no  here that you can look at.\n", 1000},
        {"l in ", "There is no  here that you can look at.\n", 1000},
        {"look at cap",
         "It is a cap made of iron. It is in good condition.\n"
         "You estimate that with it you could probably buy a cup of thin broth.\n",
         1000},
        {"look at coins", "3 copper coins\nThe coins are worth 0.60 gold total\n", 1000},
        {"look in coins", "3 copper coins\nThey are just normal coins.\n", 1000},
        // "look at" and "look in" without their blank are "look " with the text at or in.
        {"look at", "There is no at here that you can look at.\n", 1000},
        {"look in", "There is no in here that you can look at.\n", 1000},
        {"l at", "There is no at here that you can look at.\n", 1000},
        {"look ", "There is no  here that you can look at.\n", 1000},
        {"la ", "There is no  here that you can look at.\n", 1000},
        {"l ", "There is no  here that you can look at.\n", 1000},
        {"la  tie", "There is no  tie here that you can look at.\n", 1000},
        {"open", "Open what? There's nothing openable here.\n", 1000},
        {"open chest", "Open what? There's nothing openable here.\n", 1000},
        {"pry", "Open what? There's nothing openable here.\n", 1000},
        {"ga", "You take a silk tie, a silk tie and 3 copper coins.\n", 994},
        {"ga ", "You take a silk tie, a silk tie and 3 copper coins.\n", 994},
        {"get all", "You take a silk tie, a silk tie and 3 copper coins.\n", 994},
        {"ga tie", "You take a silk tie and a silk tie.\n", 996},
        {"ga coins", "You take 3 copper coins.\n", 998},
        {"get tie", "You take a silk tie.\n", 998},
        {"get ", "Nothing moved!\nThere is no  here!\n", 1000},
        {"get cap", "Nothing moved!\nThere is no cap here!\n", 1000},
        {"get ties", "Nothing moved!\nThere are no ties here!\n", 1000},
        {"drop cap", "You drop an iron cap.\n", 999},
        {"drop all", "You drop an iron cap.\n", 999},
        {"drop ", "Nothing moved!\nYou don't have !\n", 1000},
        {"drop tie", "Nothing moved!\nYou don't have tie!\n", 1000},
    };
    for (const Outcome& outcome : outcomes) {
        // Taking and dropping change the cell, the inventory and life, so each row needs its own
        // fresh layout for its numbers to hold.
        start_over();
        EXPECT_EQ(run(outcome.line), outcome.expected) << "line: " << outcome.line;
        EXPECT_EQ(life, outcome.life_after) << "line: " << outcome.line;
    }
}

struct Step {
    const char* line;
    // Whether the step succeeds. It selects which of the two sets of checks the row gets.
    bool taken;
};

// Only north is open. A step taken is followed by the look view from the new
// cell; a blocked one by nothing but its refusal.
TEST_F(Commands, StepsAreFollowedByTheLookViewOnlyWhenTaken)
{
    const Step steps[] = {
        {"n", true},  {"north", true},  {"go n", true},  {"go north", true},
        {"s", false}, {"south", false}, {"go s", false}, {"go south", false},
        {"w", false}, {"west", false},  {"go w", false}, {"go west", false},
        {"e", false}, {"east", false},  {"go e", false}, {"go east", false},
    };
    for (const Step& step : steps) {
        // A step that succeeds leaves the player in the northern cell, where the next row's
        // directions would meet other walls.
        start_over();
        std::string printed = run(step.line);
        if (step.taken) {
            // The printed coordinates count north as positive, so +1 here and pos_y of -1 below
            // are the same cell.
            EXPECT_TRUE(is_look_view(printed, " +0, +1")) << "line: " << step.line;
            EXPECT_EQ(pos_y, -1) << "line: " << step.line;
            EXPECT_EQ(life, START_LIFE - 4) << "line: " << step.line;  // 1 + an iron cap
        } else {
            EXPECT_EQ(printed, "You cannot go that way.\n") << "line: " << step.line;
            // A refused step must cost no life either, which this check includes.
            expect_nothing_changed(step.line);
        }
    }
}

TEST_F(Commands, LookShowsTheCellWithItsMap)
{
    for (const char* line : {"l", "look"}) {
        std::string printed = run(line);
        // ASSERT, because the checks below index into the rows of a view that has to be well
        // formed.
        ASSERT_TRUE(is_look_view(printed, " +0, +0")) << "line: " << line;
        EXPECT_EQ(
            look_view_texts(printed),
            (std::vector<std::string>{"In a tall tunnel at  +0, +0", "Exits: north", "",
                                      "a good silk tie", "a good silk tie", "3 copper coins"}))
            << "line: " << line;
        std::vector<std::string> rows = look_view_rows(printed);
        // The player's "@" is at row 4, column 5 of the map. The open northern tunnel is the dot
        // straight above it, the rocks to the west and east are columns 4 and 6 of the same row,
        // and the southern rock is straight below.
        EXPECT_EQ(rows[3][5], '.') << "line: " << line;
        EXPECT_EQ(rows[4].substr(4, 3), "#@#") << "line: " << line;
        EXPECT_EQ(rows[5][5], '#') << "line: " << line;
        expect_nothing_changed(line);
    }
}

// The same cell seen again looks the same, so help is the command list before it.
TEST_F(Commands, HelpRepeatsTheCommandListAndTheLookViewButNotTheGreeting)
{
    // Taken from the game rather than spelled out. Comparing the whole output with HELP plus this
    // view also rules out a repeated greeting.
    std::string view = run("l");
    for (const char* line : {"help", "what", "?"})
        EXPECT_EQ(run(line), std::string(HELP) + view) << "line: " << line;
}

// The loop played in-process, from the cells laid out above.
class CommandLoop : public Commands {
protected:
    // Runs a whole script through command_loop and returns it split into turns, after checking the
    // start-up text. It expects life above 0, since otherwise the final report would follow the
    // first view and spoil that check. The checks are EXPECTs because ASSERT returns without a
    // value and cannot be used in a function that returns a transcript.
    Transcript play(const std::string& script)
    {
        // The script has to be in place as input before the loop starts reading.
        console_capture(script);
        EXPECT_EQ(command_loop(), 0);
        Transcript transcript = split_transcript(output());
        std::string start = std::string(GREETING) + std::string(HELP);
        EXPECT_TRUE(transcript.startup.starts_with(start));
        EXPECT_TRUE(
            is_look_view(std::string_view(transcript.startup).substr(start.size()), " +0, +0"));
        return transcript;
    }
};

TEST_F(CommandLoop, LifeAlreadyGoneMeansNoPromptAtAll)
{
    life = 0;
    // With nothing carried, the report's value is 0.00 gold.
    inventory = {};
    // Lines are supplied although none should be read, so the missing prompt cannot be put down to
    // empty input. play() does not suit this case, because its start-up check leaves no room for a
    // report.
    console_capture("n\nquit\n");
    EXPECT_EQ(command_loop(), 0);
    std::string printed = output();
    const std::string start = std::string(GREETING) + std::string(HELP);
    const std::string report =
        "byebye\n[life:0] Game over\nYou managed to collect stuff worth 0.00 gold.\n"
        "With all your possessions, you purchase only hungry dreams. You consume your reward eagerly.\n"
        "YOU DID NOT SURVIVE. Hint: Learn to judge the value/weight ratio.\n";
    // Both ends are asserted before they are cut off by length, so what remains in the middle
    // should be exactly the first look view.
    ASSERT_TRUE(printed.starts_with(start));
    ASSERT_TRUE(printed.ends_with(report));
    EXPECT_TRUE(is_look_view(
        printed.substr(start.size(), printed.size() - start.size() - report.size()), " +0, +0"));
}

// The game ends right after the command that took life below 1, without another prompt.
TEST_F(CommandLoop, LifeIsTestedBeforeEveryPrompt)
{
    struct Ending {
        // Life before the single command, which is also what the one prompt should show.
        std::int32_t life;
        bool carry_cap;
        const char* script;
        const char* before_report;  // what the command printed, for commands without a look view
        const char* report;
    };
    // Taking one tie costs 2, so 2 becomes 0. Taking two ties and the coins costs 6, so 3 becomes
    // -3, and the finds are worth 0.45 + 0.45 + 0.60 = 1.50. Dropping the cap costs 1 and leaves
    // nothing of value. Exactly 0 is reported with "byebye", a negative life with the supernatural
    // force.
    const Ending endings[] = {
        {2, false, "get tie\nquit\n", "You take a silk tie.\n",
         "byebye\n[life:0] Game over\nYou managed to collect stuff worth 0.45 gold.\n"
         "With all your possessions, you purchase only hungry dreams. You consume your reward eagerly.\n"
         "YOU DID NOT SURVIVE. Hint: Learn to judge the value/weight ratio.\n"},
        {3, false, "ga\nquit\n", "You take a silk tie, a silk tie and 3 copper coins.\n",
         "You are pulled out from the maze by a supernatural force!\n[life:-3] Game over\n"
         "You managed to collect stuff worth 1.50 gold.\n"
         "With all your possessions, you purchase only hungry dreams. You consume your reward eagerly.\n"
         "YOU DID NOT SURVIVE. Hint: Learn to judge the value/weight ratio.\n"},
        {1, true, "drop cap\nquit\n", "You drop an iron cap.\n",
         "byebye\n[life:0] Game over\nYou managed to collect stuff worth 0.00 gold.\n"
         "With all your possessions, you purchase only hungry dreams. You consume your reward eagerly.\n"
         "YOU DID NOT SURVIVE. Hint: Learn to judge the value/weight ratio.\n"},
    };
    for (const Ending& ending : endings) {
        start_over();
        // Set after start_over, which would otherwise put life back to its starting value.
        life = ending.life;
        if (!ending.carry_cap) inventory = {};
        Transcript transcript = play(ending.script);
        // The script still holds "quit"; a single turn shows that it was not asked for.
        ASSERT_EQ(transcript.turns.size(), 1u) << ending.script;
        EXPECT_EQ(transcript.turns[0].life, ending.life);
        EXPECT_EQ(transcript.turns[0].output, std::string(ending.before_report) + ending.report)
            << ending.script;
    }
}

// A step is finished, look view included, before the loop looks at life.
TEST_F(CommandLoop, AStarvingStepStillShowsTheLookView)
{
    struct Ending {
        bool carry_cap;
        const char* report;
    };
    // A step costs 1 empty-handed, so life goes from 1 to 0. With the cap it costs 4, so life goes
    // to -3, and the cap's 43.20 gold still counts in the report.
    const Ending endings[] = {
        {false,
         "byebye\n[life:0] Game over\nYou managed to collect stuff worth 0.00 gold.\n"
         "With all your possessions, you purchase only hungry dreams. You consume your reward eagerly.\n"
         "YOU DID NOT SURVIVE. Hint: Learn to judge the value/weight ratio.\n"},
        {true,
         "You are pulled out from the maze by a supernatural force!\n[life:-3] Game over\n"
         "You managed to collect stuff worth 43.20 gold.\n"
         "With all your possessions, you purchase a cup of thin broth, a mouldy biscuit and a fistful of "
         "boiled roots. You consume your reward eagerly.\n"
         "YOU DID NOT SURVIVE. Hint: Learn to judge the value/weight ratio.\n"},
    };
    for (const Ending& ending : endings) {
        start_over();
        life = 1;
        if (!ending.carry_cap) inventory = {};
        Transcript transcript = play("n\nquit\n");
        ASSERT_EQ(transcript.turns.size(), 1u);
        const std::string& printed = transcript.turns[0].output;
        // Asserted first, because the next check subtracts the report's length to isolate the look
        // view of the new cell.
        ASSERT_TRUE(printed.ends_with(ending.report)) << printed;
        EXPECT_TRUE(is_look_view(
            std::string_view(printed).substr(0, printed.size() - std::string(ending.report).size()),
            " +0, +1"));
    }
}

TEST_F(CommandLoop, ABlockedStepCostsNothingAndThePromptReturns)
{
    // The smallest life that still gets a prompt: any cost for the refused step would end the game
    // before "quit".
    life = 1;
    inventory = {};
    Transcript transcript = play("s\nquit\n");
    ASSERT_EQ(transcript.turns.size(), 2u);
    EXPECT_EQ(transcript.turns[0].life, 1);
    EXPECT_EQ(transcript.turns[0].output, "You cannot go that way.\n");
    EXPECT_EQ(transcript.turns[1].life, 1);
    // Quitting while alive prints "byebye" too, so that word alone does not mean life ran out.
    // Here the life of 1 tells the cases apart.
    EXPECT_TRUE(transcript.turns[1].output.starts_with("byebye\n[life:1] Game over\n"));
}

// Prying is paid in full whatever the chest does, and the game then ends at once.
TEST_F(CommandLoop, PryingThatStarvesEndsTheGameAtOnce)
{
    // Lays the starting cell afresh, without the ties and coins from SetUp, so that it holds just
    // the chest.
    MazeCell& cell = lay(0, 0, 0);
    cell.chest_strength = 100;
    // Less than the price of prying, so life must end below 0.
    life = 5;
    inventory = {};
    Transcript transcript = play("pry\nquit\n");
    ASSERT_EQ(transcript.turns.size(), 1u);
    const std::string& printed = transcript.turns[0].output;
    EXPECT_TRUE(printed.starts_with("You try to pry the chest open.\n")) << printed;
    // The check stops after the minus sign, which leaves the exact cost open. It does require the
    // ending to follow the chest's answer directly, with no look view between them.
    EXPECT_NE(printed.find("The chest resists your meddling! Try harder.\n"
                           "You are pulled out from the maze by a supernatural force!\n[life:-"),
              std::string::npos)
        << printed;
}

// What every end-to-end run must show: no complaint on stderr, a normal exit.
void expect_clean_exit(const GameRun& run)
{
    // Checked apart from the exit code, because a process killed by a signal does not end with an
    // exit code of its own.
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "");
}

// Plays a script on the real binary; the start-up must be the greeting, the
// command list and the first look view.
Transcript play_binary(const std::string& script, std::string* first_view = nullptr)
{
    GameRun run = run_game(script);
    expect_clean_exit(run);
    Transcript transcript = split_transcript(run.out);
    std::string start = std::string(GREETING) + std::string(HELP);
    EXPECT_TRUE(transcript.startup.starts_with(start)) << transcript.startup;
    // The offset is clamped because substr throws when it lies past the end. A start-up that is
    // too short then gives an empty view and a failed expectation, not an exception.
    std::string view = transcript.startup.substr(std::min(start.size(), transcript.startup.size()));
    EXPECT_TRUE(is_look_view(view, " +0, +0"));
    // Passed on for tests that compare a later view with the first one of the same run; others
    // leave the pointer null.
    if (first_view != nullptr) *first_view = view;
    return transcript;
}

TEST(CommandLoopRun, TheGreetingComesOnceAndHelpRepeatsWithTheLookView)
{
    for (const char* line : {"help", "what", "?"}) {
        std::string first_view;
        Transcript transcript = play_binary(std::string(line) + "\nquit\n", &first_view);
        ASSERT_EQ(transcript.turns.size(), 2u) << line;
        // The view comes from this very run, so the test needs no knowledge of what the starting
        // cell looks like.
        EXPECT_EQ(transcript.turns[0].output, std::string(HELP) + first_view) << line;
        EXPECT_EQ(transcript.turns[1].output, EMPTY_HANDED_REPORT) << line;
    }
}

struct Exchange {
    const char* line;
    // The exact output in one test, but in the test of the first steps the coordinates the look
    // view should show.
    const char* answer;
};

TEST(CommandLoopRun, LinesThatChangeNothingAreAnsweredAndPromptedAgain)
{
    // A carriage return or trailing blank is part of the line, so "quit\r" does not quit. The "i"
    // row shows the base cost of 1 point a step with nothing carried.
    const Exchange exchanges[] = {
        {"!", "what?\n"},  // nothing stored yet: the empty line
        {"n\r", "what?\n"},
        {"quit\r", "what?\n"},
        {"quit ", "what?\n"},
        {"QUIT", "what?\n"},
        {"ne", "The concept of diagonal movements makes you squeasy.\n"},
        {"wielding", "You are scavenging for survival and not playing an RPG character.\n"},
        {"i",
         "Your possessions wear you down 1 points every step you take.\n"
         "You estimate that these possessions could earn you only hungry dreams.\n"
         "You are carrying nothing.\n"},
    };
    for (const Exchange& exchange : exchanges) {
        Transcript transcript = play_binary(std::string(exchange.line) + "\nquit\n");
        ASSERT_EQ(transcript.turns.size(), 2u) << exchange.line;
        EXPECT_EQ(transcript.turns[0].life, 1000);
        EXPECT_EQ(transcript.turns[0].output, exchange.answer) << exchange.line;
        // The life at the second prompt is what shows that the first line cost nothing.
        EXPECT_EQ(transcript.turns[1].life, 1000);
        EXPECT_EQ(transcript.turns[1].output, EMPTY_HANDED_REPORT) << exchange.line;
    }
}

// Lines are cut at line feeds only, wherever the reads from the pipe happen to end.
TEST(CommandLoopRun, EveryLineIsReadWholeWhateverItsLength)
{
    struct Case {
        // A std::string rather than a C string, because two of the lines contain NUL bytes.
        std::string line;
        const char* answer;
    };
    // If "quit" and a NUL were cut at the NUL, the game would end one turn early. If the "wear"
    // line were split, its later piece of blanks would be answered "what?" as a turn of its own,
    // so the count of two turns below would fail.
    const Case cases[] = {
        {std::string("quit\0", 5), "what?\n"},
        {std::string("\0n", 2), "what?\n"},
        {std::string(200000, 'x'), "what?\n"},
        {"wear" + std::string(150000, ' '),
         "You are scavenging for survival and not playing an RPG character.\n"},
    };
    for (const Case& c : cases) {
        Transcript transcript = play_binary(c.line + "\nquit\n");
        // Prints the length, since the line itself can be 200000 bytes long.
        ASSERT_EQ(transcript.turns.size(), 2u) << c.line.size() << " bytes";
        EXPECT_EQ(transcript.turns[0].output, c.answer);
        EXPECT_EQ(transcript.turns[1].output, EMPTY_HANDED_REPORT);
    }
}

TEST(CommandLoopRun, ManyShortLinesAreEachRunOnce)
{
    constexpr int LINES = 30000;
    std::string script;
    // Line lengths run from 5 to 11 bytes with the line feed, so the line ends keep shifting
    // against reads of a fixed size.
    for (int i = 0; i < LINES; ++i)
        script += "wear" + std::string(static_cast<std::size_t>(i % 7), 'x') + "\n";
    Transcript transcript = play_binary(script);
    // The script has no "quit". The extra turn is the prompt that meets the end of the input,
    // which ends the game with the same report as quitting.
    ASSERT_EQ(transcript.turns.size(), std::size_t{LINES} + 1);
    // ASSERT stops at the first wrong turn; one lost line would otherwise produce thousands of
    // failures.
    for (int i = 0; i < LINES; ++i)
        ASSERT_EQ(transcript.turns[i].output,
                  "You are scavenging for survival and not playing an RPG character.\n")
            << "line " << i;
    EXPECT_EQ(transcript.turns.back().output, EMPTY_HANDED_REPORT);
}

TEST(CommandLoopRun, LookShowsTheSameViewAsStartUp)
{
    std::string first_view;
    Transcript transcript = play_binary("l\nlook\nquit\n", &first_view);
    ASSERT_EQ(transcript.turns.size(), 3u);
    // Equality with the start-up view also shows that looking leaves the cell and its map as they
    // were.
    EXPECT_EQ(transcript.turns[0].output, first_view);
    EXPECT_EQ(transcript.turns[1].output, first_view);
}

// The first cell opens to the north and to the east, and walls the other two ways.
TEST(CommandLoopRun, TheFirstStepsOutOfTheStartingCell)
{
    const Exchange exchanges[] = {{"n", " +0, +1"}, {"e", " +1, +0"}};
    for (const Exchange& exchange : exchanges) {
        Transcript transcript = play_binary(std::string(exchange.line) + "\nquit\n");
        ASSERT_EQ(transcript.turns.size(), 2u);
        EXPECT_TRUE(is_look_view(transcript.turns[0].output, exchange.answer)) << exchange.line;
        // A step with nothing carried costs 1, so the second prompt shows 1000 - 1 = 999.
        EXPECT_EQ(transcript.turns[1].life, 999);
    }
    for (const char* line : {"s", "w"}) {
        // The "!" must repeat the refused step, so a command is remembered even when it did
        // nothing.
        Transcript transcript = play_binary(std::string(line) + "\n!\nquit\n");
        ASSERT_EQ(transcript.turns.size(), 3u);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(transcript.turns[i].life, 1000) << line;
            EXPECT_EQ(transcript.turns[i].output, "You cannot go that way.\n") << line;
        }
    }
}

// "!" runs the last line that was not itself "!"; the script spelled out gives the same game.
TEST(CommandLoopRun, BangRepeatsTheLastCommand)
{
    struct Pair {
        const char* with_bang;
        const char* spelled_out;
    };
    // Unknown and empty lines are remembered as well: after "e", "xyz", both bangs run "xyz", and
    // after "e" and an empty line the bang runs the empty line, not "e". A bang with nothing
    // before it acts as an empty line. No script has "quit", so these games end with their input.
    const Pair pairs[] = {
        {"n\n!\n", "n\nn\n"},
        {"e\n!\n!\n!\n", "e\ne\ne\ne\n"},
        {"s\n!\n", "s\ns\n"},
        {"n\ni\n!\n", "n\ni\ni\n"},
        {"e\nxyz\n!\n!\n", "e\nxyz\nxyz\nxyz\n"},
        {"e\n\n!\n", "e\n\n\n"},
        {"!\nl\n!\n", "\nl\nl\n"},
    };
    for (const Pair& pair : pairs) {
        GameRun bang = run_game(pair.with_bang);
        GameRun spelled = run_game(pair.spelled_out);
        expect_clean_exit(bang);
        // Comparing the full output covers prompts, life and views at once. It relies on two runs
        // of the binary starting from the same maze.
        EXPECT_EQ(bang.out, spelled.out) << pair.with_bang;
    }
}

// Walking back and forth with nothing carried costs 1 a step: the thousandth
// step, back at the start, leaves 0 and ends the game without another prompt.
// Once both cells have been seen their views no longer change, so the last
// view is the one after the second step.
TEST(CommandLoopRun, TheGameEndsWhenLifeRunsOut)
{
    std::string script;
    // 1200 steps are more than life allows, so the game must end by itself and not because the
    // input is used up.
    for (int i = 0; i < 600; ++i) script += "n\ns\n";
    Transcript transcript = play_binary(script);
    ASSERT_EQ(transcript.turns.size(), 1000u);
    // Turn i begins after i steps at 1 each, so the last one, turn 999, shows a life of 1.
    for (std::size_t i = 0; i < transcript.turns.size(); ++i)
        ASSERT_EQ(transcript.turns[i].life, 1000 - static_cast<std::int32_t>(i));
    // A turn's own step is paid before the warning is printed: turns 200, 850 and 930 begin at
    // life 800, 150 and 70 and leave 799, 149 and 69.
    const struct {
        std::size_t turn;
        const char* warning;
    } warnings[] = {
        {200, "You are so hungry!\n"},
        {850, "You are famished!\n"},
        {930, "You are about to collapse any second!\n"},
    };
    for (const auto& warning : warnings) {
        const std::string& printed = transcript.turns[warning.turn].output;
        ASSERT_TRUE(printed.starts_with(warning.warning))
            << "at life " << transcript.turns[warning.turn].life;
        // After the warning comes the ordinary view. Even turns step north and match turn 0, odd
        // turns step back and match turn 1; the three turns listed are all even.
        EXPECT_EQ(printed.substr(std::string(warning.warning).size()),
                  transcript.turns[warning.turn % 2 == 0 ? 0 : 1].output);
    }
    const std::string& home = transcript.turns[1].output;
    EXPECT_TRUE(is_look_view(home, " +0, +0"));
    // Turn 999 is odd, so it ends in the starting cell. Its output begins with the plain view, so
    // no hunger warning is printed when the step takes life to 0.
    EXPECT_EQ(
        transcript.turns.back().output,
        home +
            "byebye\n[life:0] Game over\nYou managed to collect stuff worth 0.00 gold.\n"
            "With all your possessions, you purchase only hungry dreams. You consume your reward eagerly.\n"
            "YOU DID NOT SURVIVE. Hint: Learn to judge the value/weight ratio.\n");
}

}  // namespace
}  // namespace starveling::testing
