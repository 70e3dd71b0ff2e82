// Prying chests open: cost, weakening, sprains, the burst, and the loot it scatters.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "control/commands.h"
#include "control/session.h"
#include "core/extended.h"
#include "core/random.h"
#include "game/chest.h"
#include "maze/store.h"
#include "support/cells.h"
#include "support/draws.h"
#include "support/game_fixture.h"
#include "support/run_game.h"

namespace starveling::testing {
namespace {

const std::string TRY = "You try to pry the chest open.\n";
const std::string RESISTS = "The chest resists your meddling! Try harder.\n";
const std::string BURSTS =
    "The chest bursts into pieces!\nEverything it contained is scattered on the ground.\n";
const std::string NOTHING = "Open what? There's nothing openable here.\n";

std::string sprain_line(const std::string& part) { return "You sprain your " + part + "!\n"; }

class Chest : public GameTest {
protected:
    ScriptGuard guard;

    // Puts the player at (x, y), in a cell that holds a chest of this strength and nothing else.
    static MazeCell& stand_by_chest(std::int32_t x, std::int32_t y, float strength)
    {
        pos_x = x;
        pos_y = y;
        MazeCell& cell = lay_cell(maze, x, y);
        cell.chest_strength = strength;
        return cell;
    }
};

TEST_F(Chest, WithoutAClosedChestNothingHappensAndNothingIsDrawn)
{
    for (float strength : {0.0f, -0.25f, -7.30156913e-08f}) {
        MazeCell& cell = stand_by_chest(4, -2, strength);
        cell.contents.items = {{1, 2, 3}};
        const MazeCell before = cell;
        pry_chest();
        const std::uint64_t after = random_state();
        EXPECT_EQ(output(), NOTHING) << strength;
        EXPECT_EQ(life, 1000);
        EXPECT_EQ(cell.chest_strength, before.chest_strength);
        EXPECT_EQ(cell.contents, before.contents);
        EXPECT_EQ(after, state_after_draws(cell_seed(4, -2), 0));
    }
}

TEST_F(Chest, OnlyTheThreeExactLinesPry)
{
    stand_by_chest(0, 0, 0.0f);
    for (const char* line : {"open", "open chest", "pry"}) {
        dispatch_command(line);
        EXPECT_EQ(output(), NOTHING) << line;
    }
    stand_by_chest(0, 0, 1.0f);
    for (const char* line :
         {"open ", "Open", "pry chest", "open chest now", "open  chest", " pry"}) {
        dispatch_command(line);
        EXPECT_EQ(output(), "what?\n") << line;
    }
    EXPECT_EQ(find_cell(maze, 0, 0)->chest_strength, 1.0f);
    EXPECT_EQ(life, 1000);
}

// Each attempt fetches the cell and so reseeds from the position: the same
// chest draws the same numbers every time. Strengths worked by hand from the
// position's first draws.
TEST_F(Chest, EveryAttemptOnOneChestDrawsTheSameNumbers)
{
    struct Case {
        std::int32_t x;
        std::int32_t y;
        std::string sprain;            // empty: never a sprain
        std::vector<float> strengths;  // after each attempt that did not burst it
        std::int32_t cost;             // life per attempt
        int draws;                     // per attempt, after the reseed
    };
    const std::array<Case, 2> cases{{
        // 21379 weakens by 0.28119..., 22977 is no sprain
        {0, 0, "", {0.718803525f, 0.43760702f, 0.156410515f}, 8, 2},
        // 24829 weakens by 0.42963..., 32131 sprains, 27093 AND 3 is the teeth
        {6, 5, "teeth", {0.570362091f, 0.140724167f}, 38, 3},
    }};
    for (const Case& c : cases) {
        reset_game_state();
        MazeCell& cell = stand_by_chest(c.x, c.y, 1.0f);
        const std::string middle = c.sprain.empty() ? "" : sprain_line(c.sprain);
        std::int32_t expected_life = 1000;
        for (float strength : c.strengths) {
            pry_chest();
            const std::uint64_t after = random_state();
            expected_life -= c.cost;
            EXPECT_EQ(output(), TRY + middle + RESISTS) << c.x << "," << c.y;
            EXPECT_EQ(cell.chest_strength, strength) << c.x << "," << c.y;
            EXPECT_EQ(life, expected_life);
            EXPECT_EQ(after, state_after_draws(cell_seed(c.x, c.y), c.draws));
        }
        pry_chest();
        expected_life -= c.cost;
        EXPECT_EQ(output(), TRY + middle + BURSTS) << c.x << "," << c.y;
        EXPECT_LE(cell.chest_strength, 0.0f);
        EXPECT_EQ(life, expected_life);
        pry_chest();  // gone for good
        EXPECT_EQ(output(), NOTHING);
        EXPECT_EQ(life, expected_life);
    }
}

// strength - (pow(u, 4) + 0.1): the sum in double, the difference at 64-bit
// precision, the result stored as a float. Single precision throughout would
// give the value in the comment instead.
TEST_F(Chest, WeakeningIsFormedInExtendedPrecisionAndStoredAsAFloat)
{
    struct Case {
        float before;
        int draw;
        float after;
    };
    const std::array<Case, 6> cases{{
        {1.0f, 0, 0.899999976f},              // 1 - 0.1
        {1.0f, 16384, 0.837499976f},          // 1 - 0.1625
        {0.099999927f, 0, -7.30156913e-08f},  // the tenth blow of 0.1 (-7.4505806e-08)
        {1.0f, 31916, 1.74564339e-05f},       // a blow just under 1 (1.74641609e-05)
        {1.0f, 32767, -0.0998779386f},        // the hardest blow (-0.0998779535)
        {0.570362091f, 24829, 0.140724167f},  // (0.140724152)
    }};
    for (const Case& c : cases) {
        MazeCell& cell = stand_by_chest(2, 3, c.before);
        random_script_for_tests({c.draw, 0});
        pry_chest();
        EXPECT_EQ(random_script_left(), 0u);
        EXPECT_EQ(cell.chest_strength, c.after) << c.before << " hit by " << c.draw;
        output();
    }
}

TEST_F(Chest, AChestBurstsAfterOneToTenAttempts)
{
    struct Case {
        int draw;
        int attempts;
    };
    // The highest draw for each number of attempts, and the one above it.
    const std::array<Case, 20> cases{{
        {32767, 1}, {31917, 1}, {31916, 2}, {26060, 2}, {26059, 3},  {22775, 3}, {22774, 4},
        {20393, 4}, {20392, 5}, {18427, 5}, {18426, 6}, {16651, 6},  {16650, 7}, {14910, 7},
        {14909, 8}, {13030, 8}, {13029, 9}, {10639, 9}, {10638, 10}, {0, 10},
    }};
    for (const Case& c : cases) {
        stand_by_chest(2, 3, 1.0f);
        int attempts = 0;
        std::string last;
        while (attempts < 12 && last != TRY + BURSTS) {
            random_script_for_tests({c.draw, 0});
            pry_chest();
            EXPECT_EQ(random_script_left(), 0u);
            last = output();
            ++attempts;
        }
        EXPECT_EQ(attempts, c.attempts) << "draw " << c.draw;
    }
}

// Weakening was first defined through pow(u, 4.0). glibc's pow rounds u^4
// differently from the exact rule for 885 draws, and u^4 + 0.1 differs for
// 439, yet no stored strength may differ: a chest starts at 1 (the only
// strength generation gives) and every attempt on it takes the same draw.
TEST(ChestRule, EveryDrawLeavesTheStrengthsPowGave)
{
#ifndef __GLIBC__
    GTEST_SKIP() << "the outcomes were proven against glibc's pow";
#endif
    for (std::int32_t r = 0; r <= RANDOM_MAX; ++r) {
        const double blow_with_pow = std::pow(r * 0x1p-15, 4.0) + 0.1;
        float strength = 1.0f;
        float with_pow = 1.0f;
        int attempt = 0;
        while (strength > 0 || with_pow > 0) {
            ASSERT_LT(++attempt, 11) << "r = " << r;
            strength = weakened_strength(strength, r);
            with_pow = ext_to_float(ext_from_float(with_pow) - ext_from_double(blow_with_pow));
            ASSERT_EQ(std::bit_cast<std::uint32_t>(strength),
                      std::bit_cast<std::uint32_t>(with_pow))
                << "r = " << r << ", attempt " << attempt;
        }
    }
}

TEST_F(Chest, ASprainTakesADrawAboveTheLimitAndOneMoreForTheBodyPart)
{
    struct Case {
        std::vector<int> draws;  // weakening, sprain, body part
        std::string part;
        std::int32_t life_after;
    };
    const std::array<Case, 7> cases{{
        {{0, 31457}, "", 992},
        {{0, 31458, 0}, "finger", 982},
        {{0, 31458, 1}, "teeth", 962},
        {{0, 31458, 2}, "elbow", 892},
        {{0, 31458, 3}, "toe", 952},
        {{0, 32767, 32766}, "elbow", 892},  // 32766 AND 3
        {{0, 31458, 7}, "toe", 952},
    }};
    for (const Case& c : cases) {
        life = 1000;
        stand_by_chest(-3, 8, 1.0f);
        random_script_for_tests(c.draws);
        pry_chest();
        expect_script_used_exactly(cell_seed(-3, 8));
        EXPECT_EQ(output(), TRY + (c.part.empty() ? "" : sprain_line(c.part)) + RESISTS);
        EXPECT_EQ(life, c.life_after) << c.part;
    }
}

// One item pass of scripted loot: an item of iron, shirt, awesome, then stop.
const std::vector<int> ONE_ITEM_LOOT{0, 0, 0, 0, 0, 0, 0, 0};

TEST_F(Chest, AnAttemptThatSprainsAndBurstsPrintsInOrder)
{
    struct Case {
        std::int32_t life_before;
        int part;
        std::string expected;
        std::int32_t life_after;
    };
    const std::array<Case, 4> cases{{
        {155, 2,
         TRY + "You are famished!\n" + "You are about to collapse any second!\n" +
             sprain_line("elbow") + BURSTS,
         47},
        {805, 0, TRY + "You are so hungry!\n" + sprain_line("finger") + BURSTS, 787},
        // 78 - 8 stays at 70; the sprain's own warning comes before its line
        {78, 1, TRY + "You are about to collapse any second!\n" + sprain_line("teeth") + BURSTS,
         40},
        // 100 - 8 stays above 70 and the sprain crosses it: had the sprain been
        // charged first, the attempt's 8 would cross it after the sprain line
        {100, 1, TRY + "You are about to collapse any second!\n" + sprain_line("teeth") + BURSTS,
         62},
    }};
    for (const Case& c : cases) {
        life = c.life_before;
        MazeCell& cell = stand_by_chest(2, 3, 1.0f);
        std::vector<int> draws{32767, 31458, c.part};
        draws.insert(draws.end(), ONE_ITEM_LOOT.begin(), ONE_ITEM_LOOT.end());
        random_script_for_tests(draws);
        pry_chest();
        // The loot reseeded with (3 << 12) ^ 2, the position's row and column exchanged.
        expect_script_used_exactly(12290);
        EXPECT_EQ(output(), c.expected);
        EXPECT_EQ(life, c.life_after);
        EXPECT_EQ(cell.contents.items, (std::vector<Item>{{0, 0, 0}}));
    }
}

// The loot depends on the position alone: it is drawn from the seed of the
// position with its coordinates exchanged. Worked by hand from the raw draws.
TEST_F(Chest, TheLootComesFromTheSeedWithTheCoordinatesExchanged)
{
    struct Case {
        std::int32_t x;
        std::int32_t y;
        std::uint32_t loot_seed;
        std::vector<Item> loot;  // front first
        std::array<std::int32_t, 6> coins_added;
        int draws;
    };
    const std::array<Case, 2> cases{{
        // chromium shirt good, a copper heap of 23319 mod 2999, glass shirt
        // excellent, fur crown average: three item passes and one heap pass
        {1, 3, 12289, {{1, 9, 3}, {11, 0, 1}, {4, 0, 2}}, {0, 0, 0, 0, 2326, 0}, 28},
        // steel shirt good, iron tie awesome, iron shoe excellent, pewter shirt good
        {3, 1, 4099, {{6, 0, 2}, {0, 3, 1}, {0, 1, 0}, {9, 0, 2}}, {}, 32},
    }};
    const Item already{9, 10, 5};
    for (const Case& c : cases) {
        // So weak that any blow bursts it; the attempt's own draws are no sprain.
        MazeCell& cell = stand_by_chest(c.x, c.y, 0.05f);
        cell.contents.items = {already};
        cell.contents.coins = {0, 1, 0, 0, 10, 0};
        pry_chest();
        const std::uint64_t after = random_state();
        EXPECT_EQ(output(), TRY + BURSTS);
        EXPECT_EQ(after, state_after_draws(c.loot_seed, c.draws)) << c.x << "," << c.y;
        std::vector<Item> expected = c.loot;
        expected.push_back(already);
        EXPECT_EQ(cell.contents.items, expected) << c.x << "," << c.y;
        std::array<std::int32_t, 6> coins{0, 1, 0, 0, 10, 0};
        for (std::size_t k = 0; k < coins.size(); ++k) coins[k] += c.coins_added[k];
        EXPECT_EQ(cell.contents.coins, coins) << c.x << "," << c.y;
    }
}

class Loot : public Chest {
protected:
    static constexpr std::int32_t X = -1;
    static constexpr std::int32_t Y = 2;
    // (2 << 12) ^ -1 on the bit patterns
    static constexpr std::uint32_t LOOT_SEED = 4294959103u;

    // Scatters exactly the scripted draws into the player's cell.
    MazeCell& scatter(const std::vector<int>& draws)
    {
        MazeCell& cell = stand_by_chest(X, Y, 0.0f);
        random_script_for_tests(draws);
        scatter_loot(cell);
        expect_script_used_exactly(LOOT_SEED);
        return cell;
    }
};

// 5 * (1 - u^4) computed exactly, then truncated: only a draw of 0 reaches wood.
TEST_F(Loot, TheCoinKindComesFromOneDraw)
{
    struct Case {
        int draw;
        int kind;
    };
    const std::array<Case, 13> cases{{
        {0, 5},  // wood
        {1, 4},  // plain double arithmetic would round 1 - 2^-60 up to 1
        {2, 4},
        {3, 4},
        {21913, 4},  // u^4 just under 0.2
        {21914, 3},
        {26059, 3},  // just under 0.4
        {26060, 2},
        {28839, 2},  // just under 0.6
        {28840, 1},
        {30990, 1},  // just under 0.8
        {30991, 0},
        {32767, 0},
    }};
    for (const Case& c : cases) {
        MazeCell& cell = scatter({31458, c.draw, 1, 0});
        std::array<std::int32_t, 6> coins{};
        coins[static_cast<std::size_t>(c.kind)] = 1;
        EXPECT_EQ(cell.contents.coins, coins) << "draw " << c.draw;
        EXPECT_TRUE(cell.contents.items.empty());
    }
}

// A heap adds n mod m, m being 600 over the kind's value as a float, truncated.
TEST_F(Loot, EachKindHasItsHeapLimit)
{
    struct Case {
        int kind_draw;
        int kind;
        int limit;
        int n;
        int added;
    };
    const std::array<Case, 17> cases{{
        {32767, 0, 60, 59, 59},
        {32767, 0, 60, 60, 0},
        {32767, 0, 60, 32767, 7},
        {30000, 1, 600, 599, 599},
        {30000, 1, 600, 600, 0},
        {30000, 1, 600, 32767, 367},
        {27000, 2, 999, 999, 0},
        {27000, 2, 999, 1000, 1},
        {27000, 2, 999, 32767, 799},
        {23000, 3, 1499, 1499, 0},
        {23000, 3, 1499, 1500, 1},
        {23000, 3, 1499, 32767, 1288},
        {1, 4, 2999, 2999, 0},
        {1, 4, 2999, 3000, 1},
        {1, 4, 2999, 32767, 2777},
        {0, 5, 60000, 32767, 32767},  // every draw is below 60000
        {0, 5, 60000, 0, 0},
    }};
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<int>(600.0 / coin_kinds[static_cast<std::size_t>(c.kind)].number),
                  c.limit);
        MazeCell& cell = scatter({31458, c.kind_draw, c.n, 0});
        EXPECT_EQ(cell.contents.coins[static_cast<std::size_t>(c.kind)], c.added)
            << "kind " << c.kind << ", n " << c.n;
    }
}

TEST_F(Loot, AnEmptyHeapLeavesNoTrace)
{
    MazeCell& cell = scatter({31458, 30000, 1200, 0});
    EXPECT_EQ(cell.contents, ItemPile{});
    EXPECT_EQ(output(), "");
}

TEST_F(Loot, ItemsGoInFrontLastDrawnFirstAndHeapsAddUp)
{
    const Item already{9, 10, 5};
    MazeCell& cell = stand_by_chest(X, Y, 0.0f);
    cell.contents.items = {already};
    cell.contents.coins = {0, 0, 0, 0, 5, 0};
    random_script_for_tests({
        31458, 1,  100,   9831,                          // a copper heap of 100, go on
        0,     17, 13108, 25,   13108, 20, 26215, 9831,  // bronze overalls thrashed, go on
        31457, 30, 0,     30,   13108, 30, 32767, 9831,  // 31457 is an item: iron leggings good
        31458, 2,  2998,  9830,                          // another copper heap, then stop
    });
    scatter_loot(cell);
    expect_script_used_exactly(LOOT_SEED);
    EXPECT_EQ(cell.contents.items, (std::vector<Item>{{0, 4, 2}, {5, 12, 6}, already}));
    EXPECT_EQ(cell.contents.coins, (std::array<std::int32_t, 6>{0, 0, 0, 0, 5 + 100 + 2998, 0}));
}

// The attempt runs to its end below 1 life, sprain, burst and loot included;
// the game then ends at the next test of life, before reading another line.
TEST_F(Chest, LifeBelowOneStillFinishesTheAttemptAndThenEndsTheGame)
{
    struct Case {
        std::int32_t x;
        std::int32_t y;
        std::string attempt;
        std::int32_t life_after;
        std::size_t loot_items;
    };
    const std::array<Case, 2> cases{{
        {1, 3, TRY + BURSTS, -3, 3},
        {6, 5, TRY + sprain_line("teeth") + BURSTS, -33, 1},
    }};
    for (const Case& c : cases) {
        reset_game_state();
        life = 5;
        stand_by_chest(c.x, c.y, 0.05f);
        console_capture("pry\nlook\n");
        EXPECT_EQ(command_loop(), 0);
        std::string out = output();
        const std::string tail =
            "[life:5]> " + c.attempt +
            "You are pulled out from the maze by a supernatural force!\n"
            "[life:" +
            std::to_string(c.life_after) +
            "] Game over\n"
            "You managed to collect stuff worth 0.00 gold.\n"
            "With all your possessions, you purchase only hungry dreams. "
            "You consume your reward eagerly.\n"
            "YOU DID NOT SURVIVE. Hint: Learn to judge the value/weight ratio.\n";
        EXPECT_TRUE(out.ends_with(tail)) << out;
        EXPECT_EQ(out.find("[life:"), out.rfind("[life:5]> ")) << "one prompt only";
        EXPECT_EQ(life, c.life_after);
        const MazeCell* cell = find_cell(maze, c.x, c.y);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->contents.items.size(), c.loot_items);
    }
}

// The real game: the first chest of the maze lies one step north of the start;
// its first draws, 29837 then 22742, weaken it by 0.787... and sprain nobody.
TEST(ChestGame, TheChestNorthOfTheStartBurstsAtTheSecondAttempt)
{
    GameRun run = run_game("pry\nn\npry\npry\nopen chest\nquit\n");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_NE(run.out.find("[life:1000]> " + NOTHING + "[life:1000]> "), std::string::npos);
    EXPECT_TRUE(run.out.ends_with(
        "[life:999]> " + TRY + RESISTS + "[life:991]> " + TRY + BURSTS + "[life:983]> " + NOTHING +
        "[life:983]> byebye\n"
        "[life:983] Game over\n"
        "You managed to collect stuff worth 0.00 gold.\n"
        "With all your possessions, you purchase only hungry dreams. "
        "You consume your reward eagerly.\n"
        "YOU DID NOT SURVIVE. Hint: Learn to judge the value/weight ratio.\n"))
        << run.out;
}

}  // namespace
}  // namespace starveling::testing
