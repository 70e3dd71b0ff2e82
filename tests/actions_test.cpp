// Valid actions: one line for each thing the player can do, none of them refused, each get
// and drop moving a thing of its own; worked out without changing the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "control/actions.h"
#include "control/commands.h"
#include "control/session.h"
#include "core/console.h"
#include "core/random.h"
#include "game/rules.h"
#include "game/state.h"
#include "maze/store.h"
#include "support/cells.h"
#include "support/draws.h"
#include "support/game_fixture.h"
#include "support/run_game.h"
#include "support/transcript.h"

namespace starveling::testing {
namespace {

namespace fs = std::filesystem;

// The three numbers are material, kind and condition, as indices into the catalogue.
const Item GOOD_IRON_CAP{0, 8, 2};
const Item BAD_FUR_CAP{1, 8, 4};
const Item AVERAGE_STEEL_TIE{9, 1, 3};
// Any value but 0 blocks the way; the exits check below takes is_wall == 0 as open.
constexpr std::int32_t ROCK = 2;
constexpr int PLATINUM = 0;
constexpr int GOLD = 1;
constexpr int SILVER = 2;

class ActionsTest : public GameTest {
protected:
    // Open to the north and west, rock south and east. Here: two good iron caps
    // around a bad fur cap, 12 gold and a closed chest. Carried: an average
    // steel tie and 3 silver.
    static MazeCell& lay_out()
    {
        lay_cell(maze, 0, -1);
        lay_cell(maze, -1, 0);
        lay_cell(maze, 0, 1).is_wall = ROCK;
        lay_cell(maze, 1, 0).is_wall = ROCK;
        MazeCell& here = lay_cell(maze, 0, 0);
        // Two equal caps with another item between them: the second can only be told apart by a
        // number, which is where "good iron cap 2" comes from.
        here.contents.items = {GOOD_IRON_CAP, BAD_FUR_CAP, GOOD_IRON_CAP};
        here.contents.coins[GOLD] = 12;
        // Above 0 the chest counts as closed; at 0 or below there is nothing to open or look at.
        here.chest_strength = 1.5f;
        inventory.items = {AVERAGE_STEEL_TIE};
        inventory.coins[SILVER] = 3;
        random_seed(12345);
        return here;
    }
};

TEST_F(ActionsTest, OneLineForEachThingToDo)
{
    lay_out();
    // The order is part of the test: exits, chest, gets, drops, looks, then the plain commands.
    // Among the looks, carried things come before those lying here, and "s" and "e" are missing
    // because of the rock.
    const std::vector<std::string> expected{
        "n",
        "w",
        "open",
        "get good iron cap",
        "get bad fur cap",
        "get good iron cap 2",
        "get gold coins",
        "get all",
        "drop average steel tie",
        "drop silver coins",
        "drop all",
        "la average steel tie",
        "la silver coins",
        "la good iron cap",
        "la bad fur cap",
        "la good iron cap 2",
        "la gold coins",
        "la chest",
        "l",
        "i",
        "quit",
    };
    EXPECT_EQ(valid_actions(), expected);
}

TEST_F(ActionsTest, NamesFollowWhatLiesAndWhatIsCarried)
{
    struct Case {
        const char* what;
        ItemPile here;
        ItemPile carried;
        float chest_strength;
        std::vector<std::string> expected;
    };
    const ItemPile nothing;
    ItemPile one_platinum;
    one_platinum.coins[PLATINUM] = 1;
    ItemPile a_cap{{GOOD_IRON_CAP}, {}};
    const std::vector<Case> cases{
        {"an empty cell and empty hands", nothing, nothing, 0, {"n", "w", "l", "i", "quit"}},
        {"an open chest is no chest", nothing, nothing, -0.5f, {"n", "w", "l", "i", "quit"}},
        {"a chest alone",
         nothing,
         nothing,
         0.25f,
         {"n", "w", "open", "la chest", "l", "i", "quit"}},
        {"one coin is a coin",
         one_platinum,
         nothing,
         0,
         {"n", "w", "get platinum coin", "get all", "la platinum coin", "l", "i", "quit"}},
        // Looking finds the carried cap first; the one here has no line of its own.
        {"a cap here and one carried",
         a_cap,
         a_cap,
         0,
         {"n", "w", "get good iron cap", "get all", "drop good iron cap", "drop all",
          "la good iron cap", "l", "i", "quit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh game, so that no cell, item or coin of the case before is
        // left over.
        reset_game_state();
        MazeCell& here = lay_out();
        // Only the contents and the chest are replaced; the exits of lay_out() stay, which is why
        // every case expects "n" and "w".
        here.contents = c.here;
        here.chest_strength = c.chest_strength;
        inventory = c.carried;
        EXPECT_EQ(valid_actions(), c.expected);
    }
}

// Life below 1 ends the game; 1 itself is the last point to play on.
TEST_F(ActionsTest, NothingOnceLifeIsBelowOne)
{
    lay_out();
    const std::vector<std::string> on_last_point{"n", "w", "open", "get good iron cap"};
    for (std::int32_t end : {0, -3}) {
        life = end;
        EXPECT_EQ(valid_actions(), std::vector<std::string>{}) << end;
    }
    life = 1;
    std::vector<std::string> actions = valid_actions();
    // Only the first four lines are compared. The min keeps resize() from padding a shorter list
    // with empty strings, which would blur the failure message.
    actions.resize(std::min(actions.size(), on_last_point.size()));
    EXPECT_EQ(actions, on_last_point);
}

TEST_F(ActionsTest, ChangesNothingInTheGame)
{
    // A copy and not a reference, or the comparison at the end would hold the cell against itself.
    const MazeCell here_before = lay_out();
    const ItemPile carried_before = inventory;
    const std::size_t cells_before = cell_count(maze);
    const std::uint64_t random_before = random_state();
    valid_actions();
    // Cells not made yet are left out rather than made: no step, nothing lying there.
    pos_x = 5;
    // At (5, 0) neither the cell nor its neighbours exist, so what remains is the carried things
    // and the commands that need no cell.
    EXPECT_EQ(valid_actions(), (std::vector<std::string>{
                                   "drop average steel tie", "drop silver coins", "drop all",
                                   "la average steel tie", "la silver coins", "l", "i", "quit"}));
    pos_x = 0;
    EXPECT_EQ(random_state(), random_before);
    EXPECT_EQ(life, START_LIFE);
    EXPECT_EQ(inventory, carried_before);
    EXPECT_EQ(cell_count(maze), cells_before);
    expect_same_cell(*find_cell(maze, 0, 0), here_before);
    EXPECT_EQ(output(), "");
}

// Along the recorded games: the state after each prefix of a script is had by
// playing that prefix afresh through the real loop, and each action is played
// on it the same way.
std::string play(const std::string& input)
{
    // The reset comes first, so each call is a whole game from the start. The maze, the inventory
    // and the position are left as the game ended, and callers read them after the return.
    reset_game_state();
    console_capture(input);
    command_loop();
    std::string out = console_take_output();
    console_reset();
    return out;
}

// Each line keeps its newline, so that joining the first lines gives back a prefix of the script
// exactly.
std::vector<std::string> script_lines(const std::string& script)
{
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; start < script.size(); start = end) {
        // Without a last newline find() gives npos and the min falls back to the last character.
        // In "n\nquit" the ends are 2 and then 6, giving "n\n" and "quit". An empty script never
        // enters the loop, so size() - 1 cannot wrap.
        end = std::min(script.find('\n', start), script.size() - 1) + 1;
        lines.push_back(script.substr(start, end - start));
    }
    return lines;
}

// Fragments searched for anywhere in a reply, so each must be distinctive enough not to turn up in
// an accepted one.
constexpr std::array<std::string_view, 7> REFUSALS{
    "what?",          "Nothing moved!",      "You cannot go that way.",
    "Open what?",     "You cannot take the", " that you can look at.",
    "You don't have",
};

// What one get or drop took out of a pile: one item, or the heap of one kind.
struct Taken {
    // one_thing_taken() sets one of the two: an item with coin_kind left at -1, or no item and a
    // kind from 0 up.
    std::optional<Item> item;
    int coin_kind = -1;
};

// Compares the pile before and after and names the difference, or gives nullopt when it is not
// exactly one item or one whole heap. No change at all is nullopt too.
std::optional<Taken> one_thing_taken(const ItemPile& before, const ItemPile& after)
{
    if (after.coins == before.coins && after.items.size() + 1 == before.items.size()) {
        for (std::size_t p = 0; p < before.items.size(); ++p) {
            // Tries each position in turn, and the rest must keep its order. Taking the last of
            // cap, fur cap, cap leaves cap, fur cap: removing position 0 does not give that,
            // removing position 2 does. Among equal neighbours the first one fits, and the item
            // reported is the same.
            std::vector<Item> rest = before.items;
            rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(p));
            if (rest == after.items) return Taken{before.items[p]};
        }
    }
    if (after.items != before.items) return std::nullopt;
    std::optional<Taken> taken;
    for (int kind = 0; kind < COIN_KIND_COUNT; ++kind) {
        if (after.coins[kind] == before.coins[kind]) continue;
        // A second changed kind, or a heap only partly taken, is not one thing.
        if (taken || after.coins[kind] != 0) return std::nullopt;
        taken = Taken{std::nullopt, kind};
    }
    return taken;
}

// The things a run of gets or drops took must be the things of the pile, each once.
void expect_each_thing_once(const ItemPile& pile, const std::vector<Taken>& taken)
{
    std::vector<Item> items;
    std::vector<int> kinds;
    for (const Taken& thing : taken) {
        if (thing.item) items.push_back(*thing.item);
        if (thing.coin_kind >= 0) kinds.push_back(thing.coin_kind);
    }
    std::vector<int> expected_kinds;
    for (int kind = 0; kind < COIN_KIND_COUNT; ++kind)
        if (pile.coins[kind] > 0) expected_kinds.push_back(kind);
    // The expected kinds are built in rising order, while the taken ones come in the order of the
    // actions. A kind taken twice stays in the list twice and fails the comparison.
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, expected_kinds);
    // Order does not matter but number does: a pile with two equal caps needs two of them taken.
    EXPECT_TRUE(
        std::is_permutation(items.begin(), items.end(), pile.items.begin(), pile.items.end()));
}

// Holds copies of the pile and the cell, so a snapshot outlives the replays, each of which resets
// the game.
struct State {
    std::int32_t life;
    std::int32_t x;
    std::int32_t y;
    ItemPile carried;
    MazeCell here;
    std::size_t cells;
    std::uint64_t random;
};

// The player's cell must already exist, as find_cell() is dereferenced unchecked; playing the game
// up to this point has made it.
State state_now()
{
    return {
        life,          pos_x, pos_y, inventory, *find_cell(maze, pos_x, pos_y), cell_count(maze),
        random_state()};
}

bool has(const std::vector<std::string>& actions, std::string_view line)
{
    return std::find(actions.begin(), actions.end(), line) != actions.end();
}

// The parameter is a recorded game's file name without its extension. There is no game fixture
// underneath, because play() resets the state and the console itself.
class ActionsAlongGames : public ::testing::TestWithParam<std::string> {};

// The exits and the chest, from the cells the view has made.
void expect_exits_and_chest(const std::vector<std::string>& actions, const MazeCell& here)
{
    // Indexed by Direction, so the order here has to be that of the enum's values.
    constexpr std::array<std::string_view, 4> steps{"n", "s", "w", "e"};
    for (Direction direction : {NORTH, SOUTH, WEST, EAST}) {
        Offset step = direction_offsets[direction];
        const MazeCell* next = find_cell(maze, pos_x + step.dx, pos_y + step.dy);
        // Stops before a missing neighbour is dereferenced on the next line.
        ASSERT_NE(next, nullptr) << "the view makes every neighbour";
        EXPECT_EQ(has(actions, steps[direction]), next->is_wall == 0) << steps[direction];
    }
    EXPECT_EQ(has(actions, "open"), here.chest_strength > 0);
}

// Expects the prefix to have just been played, so that the globals hold its final state. It takes
// the actions from that state, then tries each in a game of its own, and last checks that the gets
// and drops together cover both piles. The turn is the number of lines in the prefix.
void check_actions_after(const std::string& prefix, std::size_t turn)
{
    const State before = state_now();
    const std::vector<std::string> actions = valid_actions();
    const State after = state_now();
    EXPECT_EQ(after.random, before.random);
    EXPECT_EQ(after.cells, before.cells);
    EXPECT_EQ(after.carried, before.carried);
    EXPECT_EQ(after.here.contents, before.here.contents);
    EXPECT_EQ(after.life, before.life);

    expect_exits_and_chest(actions, before.here);
    // Sorting a copy brings equal lines side by side, where adjacent_find() can see them.
    std::vector<std::string> sorted = actions;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a line twice";

    std::vector<Taken> got;
    std::vector<Taken> dropped;
    for (const std::string& action : actions) {
        SCOPED_TRACE(action);
        // Replays the whole prefix with the action as its next line. From here on the globals
        // belong to this new game, and the earlier state is only in the snapshot.
        Transcript played = split_transcript(play(prefix + action + "\n"));
        ASSERT_GT(played.turns.size(), turn);
        // Turns count from 0, so after a prefix of two lines, which answer turns 0 and 1, the
        // action's reply is turn 2.
        const std::string& reply = played.turns[turn].output;
        for (std::string_view refusal : REFUSALS)
            EXPECT_EQ(reply.find(refusal), std::string::npos) << reply;
        bool get = action.starts_with("get ");
        bool drop = action.starts_with("drop ");
        // Steps, looks and the "all" lines are only checked for a refusal; the "all" lines may
        // move several things at once.
        if ((!get && !drop) || action.ends_with(" all")) continue;
        // Looked up afresh because the replay has rebuilt the maze. Getting and dropping leave the
        // player in place, so this is the cell of the snapshot in the new game.
        const MazeCell& here = *find_cell(maze, pos_x, pos_y);
        // A get is judged by what left the cell, a drop by what left the inventory.
        std::optional<Taken> taken = get ? one_thing_taken(before.here.contents, here.contents)
                                         : one_thing_taken(before.carried, inventory);
        ASSERT_TRUE(taken.has_value()) << "moved one thing";
        (get ? got : dropped).push_back(*taken);
    }
    // Catches a thing with no line of its own and two lines that move the same heap, which the
    // check of single replies cannot see.
    expect_each_thing_once(before.here.contents, got);
    expect_each_thing_once(before.carried, dropped);
}

TEST_P(ActionsAlongGames, EachAcceptedAndEachThingOnce)
{
    const std::string script = read_file(test_data("games/" + GetParam() + ".in"));
    const std::vector<std::string> lines = script_lines(script);
    std::string prefix;
    // Runs from the untouched start, with 0 lines, to the state after the whole script, hence <=
    // and not <.
    for (std::size_t played = 0; played <= lines.size(); ++played) {
        SCOPED_TRACE("after " + std::to_string(played) + " lines");
        // A game that has ended, or waits on the rest of a line, has nothing to offer.
        if (split_transcript(play(prefix)).turns.size() != played + 1) break;
        check_actions_after(prefix, played);
        // On the last round there is no further line to add.
        if (played < lines.size()) prefix += lines[played];
    }
}

std::vector<std::string> game_names()
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(test_data("games")))
        if (entry.path().extension() == ".in") names.push_back(entry.path().stem().string());
    // Directory order is unspecified; sorting keeps the order of the tests the same from run to
    // run.
    std::sort(names.begin(), names.end());
    return names;
}

INSTANTIATE_TEST_SUITE_P(Games, ActionsAlongGames, ::testing::ValuesIn(game_names()),
                         [](const ::testing::TestParamInfo<std::string>& game) {
                             // The file name becomes part of the test's name, so it may hold only
                             // letters, digits and underscores, as GoogleTest demands.
                             return game.param;
                         });

}  // namespace
}  // namespace starveling::testing
