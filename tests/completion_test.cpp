// Tab completion: the commands of the dispatch table, and the names the game's own matching
// accepts for what lies here, what is carried and a closed chest; it changes nothing.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "control/completion.h"
#include "core/random.h"
#include "game/rules.h"
#include "game/state.h"
#include "maze/store.h"
#include "support/cells.h"
#include "support/draws.h"
#include "support/game_fixture.h"

namespace starveling::testing {
namespace {

const Item GOOD_IRON_CAP{0, 8, 2};
const Item BAD_FUR_CAP{1, 8, 4};
const Item AVERAGE_STEEL_TIE{9, 1, 3};
constexpr int GOLD = 1;
constexpr int SILVER = 2;

struct CompletionCase {
    std::string typed;
    std::size_t start;
    std::vector<std::string> candidates;  // in byte order
    float chest_strength = 1.5f;
};

class CompletionTest : public GameTest {
protected:
    // Here: two good iron caps around a bad fur cap, 12 gold and a closed
    // chest. Carried: an average steel tie and 3 silver.
    static void lay_out(float chest_strength)
    {
        MazeCell& here = cell_at(maze, 0, 0, default_cell, NORTH);
        here.contents.items = {GOOD_IRON_CAP, BAD_FUR_CAP, GOOD_IRON_CAP};
        here.contents.coins[GOLD] = 12;
        here.chest_strength = chest_strength;
        inventory.items = {AVERAGE_STEEL_TIE};
        inventory.coins[SILVER] = 3;
        // Away from the cell's own seed, so that any reseed would show.
        random_seed(12345);
    }
};

TEST_F(CompletionTest, OffersWhatTheGameWouldAccept)
{
    const std::vector<CompletionCase> cases{
        // A whole command takes no blank; one that takes a name brings its own.
        {"nor", 0, {"north"}},
        {"ge", 0, {"get "}},
        {"n", 0, {"n", "ne", "north", "nw"}},
        {"go", 0, {"go e", "go east", "go n", "go north", "go s", "go south", "go w", "go west"}},
        {"l", 0, {"l", "l ", "l at ", "l in ", "la ", "look", "look ", "look at ", "look in "}},
        {"wear ", 0, {}},
        {"wear", 0, {"wear"}},
        // Each thing once, by its fullest name that goes on from the typed text, with the
        // count that picks the second cap.
        {"get ", 4, {"all", "bad fur cap", "gold coins", "good iron cap", "good iron cap 2"}},
        {"get g", 4, {"gold coins", "good iron cap", "good iron cap 2"}},
        {"get good c", 4, {"good cap", "good cap 2"}},
        {"get gold c", 4, {"gold coins"}},
        {"get c", 4, {"cap", "cap 2", "cap 3", "coins"}},
        {"get an i", 4, {"an iron cap", "an iron cap 2"}},
        {"get a", 4, {"all"}},
        {"get ch", 0, {}},
        // After "all " the count means nothing: each name once.
        {"get all ", 8, {"bad fur cap", "gold coins", "good iron cap"}},
        {"ga b", 3, {"bad fur cap"}},
        // A comma list takes its names in turn: the first iron cap is spoken for.
        {"get iron cap, iron", 14, {"iron cap"}},
        {"get iron cap , iron", 15, {"iron cap"}},
        // The game drops the blanks before a name and reads a count of 1, so Tab does too.
        {"get  c", 5, {"cap", "cap 2", "cap 3", "coins"}},
        {"get cap 1", 4, {"cap 1"}},
        {"drop tie 1", 5, {"tie 1"}},
        {"drop  average", 6, {"average steel tie"}},
        // After a name that moves nothing the game refuses the whole list: nothing to offer.
        {"get zzz, c", 0, {}},
        {"get all, c", 0, {}},
        {"get cap,, c", 0, {}},
        {"get chest, c", 0, {}},
        {"get 99999 gold, c", 0, {}},
        {"get 0 gold, c", 0, {}},
        {"get cap, cap, cap, cap, c", 0, {}},
        {"drop zzz, s", 0, {}},
        {"drop all, s", 0, {}},
        {"drop tie,, s", 0, {}},
        {"drop chest, s", 0, {}},
        {"drop 99999 silver, s", 0, {}},
        {"drop ", 5, {"all", "average steel tie", "silver coins"}},
        {"drop st", 5, {"steel tie"}},
        // A count of coins, but never more than there are.
        {"drop 2", 5, {"2 silver coins"}},
        // A blank typed after the count is the one blank before the coin's name.
        {"drop 2 ", 5, {"2 silver coins"}},
        {"get 5 ", 4, {"5 gold coins"}},
        {"drop 2 c", 5, {"2 coins"}},
        {"drop 2 silver c", 5, {"2 silver coins"}},
        {"drop 1 silver c", 5, {"1 silver coin"}},
        {"drop 5 s", 0, {}},
        {"drop caf\xe9", 0, {}},
        // Looking reaches both piles and a closed chest, and only that.
        {"la c", 3, {"cap", "cap 2", "cap 3", "chest", "coins"}},
        {"la ch", 3, {"chest"}},
        {"la ch", 0, {}, 0.0f},
        {"look in all g", 12, {"gold coins", "good iron cap"}},
        // Commands and names together replace the whole line.
        {"look a", 0, {"look all", "look at ", "look average steel tie"}},
    };
    for (const CompletionCase& c : cases) {
        SCOPED_TRACE(c.typed);
        reset_game_state();
        lay_out(c.chest_strength);
        Completions found = complete_command(c.typed);
        EXPECT_EQ(found.candidates, c.candidates);
        if (!c.candidates.empty()) {
            EXPECT_EQ(found.start, c.start);
        }
    }
}

// Tab on "drop 5 " gives the line the player would have typed in full.
TEST_F(CompletionTest, ACountAndItsBlankLeadTheCoinsName)
{
    inventory.coins[GOLD] = 10;
    const std::string typed = "drop 5 ";
    Completions found = complete_command(typed);
    ASSERT_EQ(found.candidates.size(), 1u);
    EXPECT_EQ(typed.substr(0, found.start) + found.candidates[0], "drop 5 gold coins");
}

// Each heap of coins once, by the fullest of its names that goes on from the typed text;
// "coins" alone picks the first heap, and is its name only where nothing fuller goes on.
TEST_F(CompletionTest, OffersEachHeapOnce)
{
    struct HeapCase {
        std::string typed;
        std::vector<std::string> candidates;
    };
    const std::array<std::int32_t, COIN_KIND_COUNT> copper_930{0, 0, 0, 0, 930, 0};
    const std::array<std::int32_t, COIN_KIND_COUNT> one_platinum_two_copper{1, 0, 0, 0, 2, 0};
    const std::vector<std::pair<std::array<std::int32_t, COIN_KIND_COUNT>, std::vector<HeapCase>>>
        piles{
            {copper_930,
             {
                 {"get ", {"all", "copper coins"}},
                 {"get c", {"copper coins"}},
                 {"get coi", {"coins"}},
                 {"get copper coin", {"copper coins"}},
                 {"get 5 c", {"5 copper coins"}},
                 {"get 1 c", {"1 copper coin"}},
             }},
            {one_platinum_two_copper,
             {
                 {"get ", {"all", "copper coins", "platinum coin"}},
                 {"get pl", {"platinum coin"}},
                 {"get platinum c", {"platinum coin"}},
                 {"get copper c", {"copper coins"}},
                 {"get coi", {"coins"}},
                 {"get 2 c", {"2 copper coins"}},
             }},
        };
    for (const auto& [coins, cases] : piles) {
        for (const HeapCase& c : cases) {
            SCOPED_TRACE(c.typed);
            reset_game_state();
            cell_at(maze, 0, 0, default_cell, NORTH).contents.coins = coins;
            EXPECT_EQ(complete_command(c.typed).candidates, c.candidates);
        }
    }
}

TEST_F(CompletionTest, ChangesNothingInTheGame)
{
    lay_out(1.5f);
    const MazeCell here_before = *find_cell(maze, 0, 0);
    const std::size_t cells_before = cell_count(maze);
    const ItemPile carried_before = inventory;
    const std::uint64_t random_before = random_state();
    for (const char* typed : {"", "get ", "get all ", "ga ", "drop ", "la ", "look in all ",
                              "get iron cap, cap, ", "get  cap 1", "get zzz, c", "drop 2 s", "n"})
        complete_command(typed);
    EXPECT_EQ(random_state(), random_before);
    EXPECT_EQ(life, START_LIFE);
    EXPECT_EQ(inventory, carried_before);
    EXPECT_EQ(cell_count(maze), cells_before);
    const MazeCell* here = find_cell(maze, 0, 0);
    ASSERT_NE(here, nullptr);
    expect_same_cell(*here, here_before);
}

TEST_F(CompletionTest, MakesNoCellWhereThereIsNone)
{
    EXPECT_EQ(complete_command("get ").candidates, std::vector<std::string>{});
    EXPECT_EQ(complete_command("la ").candidates, std::vector<std::string>{});
    EXPECT_EQ(cell_count(maze), 0U);
}

}  // namespace
}  // namespace starveling::testing
