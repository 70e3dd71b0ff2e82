// Cell generation and the random item: which draw decides what, and how many draws each takes.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/extended.h"
#include "game/state.h"
#include "maze/generation.h"
#include "maze/store.h"
#include "support/draws.h"

namespace starveling::testing {
namespace {

constexpr std::uint32_t ANY_SEED = 99;

// The draws of one generation, step by step. A step's second draw is scripted
// only where its first draw calls for it.
struct Script {
    int chest = 0;
    std::vector<int> heading{0};
    std::vector<int> adjective{0};
    std::vector<int> wall{0};
    int count = 0;
    std::array<int, 6> item{};
};

std::vector<int> draws_of(const Script& script)
{
    std::vector<int> draws{script.chest};
    draws.insert(draws.end(), script.heading.begin(), script.heading.end());
    draws.insert(draws.end(), script.adjective.begin(), script.adjective.end());
    draws.insert(draws.end(), script.wall.begin(), script.wall.end());
    draws.push_back(script.count);
    draws.insert(draws.end(), script.item.begin(), script.item.end());
    return draws;
}

// Generates from a copy of `neighbour`, as the store does, on exactly the scripted draws.
MazeCell generate(const MazeCell& neighbour, std::int32_t direction, const Script& script)
{
    random_seed(ANY_SEED);
    random_script_for_tests(draws_of(script));
    MazeCell cell = neighbour;
    generate_cell(cell, neighbour, direction);
    expect_script_used_exactly(ANY_SEED);
    return cell;
}

MazeCell with_heading(std::int32_t heading)
{
    MazeCell cell;
    cell.heading = heading;
    return cell;
}

class Generation : public ::testing::Test {
protected:
    ScriptGuard guard;
};

TEST_F(Generation, UnitDrawIsTheResultTimesTwoToTheMinusFifteen)
{
    random_script_for_tests({0, 1, 16384, 32767});
    EXPECT_EQ(unit_draw(), 0.0);
    EXPECT_EQ(unit_draw(), 0x1p-15);
    EXPECT_EQ(unit_draw(), 0.5);
    EXPECT_EQ(unit_draw(), 1.0 - 0x1p-15);
}

TEST_F(Generation, EachUnitDrawTestPassesFromItsOwnResult)
{
    struct Bound {
        double limit;
        int first_passing;
    };
    const std::array<Bound, 7> bounds{{
        {0.2, 6554},
        {0.3, 9831},
        {0.4, 13108},
        {0.7, 22938},
        {0.8, 26215},
        {0.9, 29492},
        {0.96, 31458},
    }};
    for (const Bound& b : bounds) {
        random_script_for_tests({b.first_passing - 1, b.first_passing});
        EXPECT_FALSE(unit_draw() > b.limit) << b.limit;
        EXPECT_TRUE(unit_draw() > b.limit) << b.limit;
    }
}

TEST_F(Generation, DrawItemReadsThreePairsValueThenReduction)
{
    struct Case {
        std::array<int, 6> draws;  // a, u, c, u, e, u
        Item expected;             // material, kind, condition
    };
    const std::array<Case, 5> cases{{
        // 17 mod 12, 25 mod 13, 20 mod 7: bronze overalls, thrashed
        {{17, 13108, 25, 13108, 20, 26215}, {5, 12, 6}},
        // 17 AND 1, 25 AND 3, 20 mod 3: fur tie, good
        {{17, 13107, 25, 13107, 20, 26214}, {1, 1, 2}},
        // 32767 mod 12, 32767 AND 3, 32767 mod 3
        {{32767, 32767, 32767, 0, 32767, 0}, {7, 3, 1}},
        // 30 AND 1, 30 mod 13, 30 mod 7
        {{30, 0, 30, 13108, 30, 32767}, {0, 4, 2}},
        {{0, 0, 0, 0, 0, 0}, {0, 0, 0}},
    }};
    for (const Case& c : cases) {
        random_seed(ANY_SEED);
        random_script_for_tests({c.draws.begin(), c.draws.end()});
        EXPECT_EQ(draw_item(), c.expected) << c.draws[0] << " " << c.draws[2] << " " << c.draws[4];
        expect_script_used_exactly(ANY_SEED);
    }
}

TEST_F(Generation, TheChestIsDrawnAfreshAndNeverInherited)
{
    struct Case {
        float neighbour_chest;
        int draw;
        float expected;
    };
    const std::array<Case, 7> cases{{
        {0.0f, 22937, 0.0f},
        {0.0f, 22938, 1.0f},  // no chest next door does not prevent one
        {0.0f, 32767, 1.0f},
        {1.0f, 22937, 0.0f},  // a chest next door is not passed on
        {1.0f, 0, 0.0f},
        {0.35f, 22938, 1.0f},  // a half-pried chest next door: a new one is whole
        {-0.2f, 0, 0.0f},
    }};
    for (const Case& c : cases) {
        MazeCell neighbour;
        neighbour.chest_strength = c.neighbour_chest;
        EXPECT_EQ(generate(neighbour, NORTH, {.chest = c.draw}).chest_strength, c.expected)
            << c.neighbour_chest << " " << c.draw;
    }
}

TEST_F(Generation, TheHeadingFollowsTheRequestUnlessATurnIsDrawn)
{
    struct Case {
        std::int32_t direction;
        std::vector<int> draws;
        std::int32_t expected;
    };
    const std::array<Case, 7> cases{{
        {EAST, {29491}, EAST},  // the neighbour's own heading (WEST) plays no part
        {SOUTH, {0}, SOUTH},
        {WEST, {29492, 5}, EAST},      // (5 + 2) AND 3
        {WEST, {29492, 2}, NORTH},     // (2 + 2) AND 3
        {SOUTH, {29492, 4}, SOUTH},    // a turn that comes back to the request
        {EAST, {29492, 32767}, WEST},  // (32767 + 3) AND 3
        {NORTH, {32767, 1}, SOUTH},
    }};
    for (const Case& c : cases) {
        MazeCell neighbour = with_heading(WEST);
        EXPECT_EQ(generate(neighbour, c.direction, {.heading = c.draws}).heading, c.expected)
            << "direction " << c.direction << ", first draw " << c.draws[0];
    }
}

TEST_F(Generation, TheAdjectiveIsKeptUnlessAFreshOneIsDrawn)
{
    struct Case {
        std::vector<int> draws;
        std::int32_t expected;
    };
    const std::array<Case, 6> cases{{
        {{29491}, 3},
        {{0}, 3},
        {{29492, 7}, 2},
        {{29492, 9}, 4},
        {{29492, 8}, 3},  // the fresh draw may give the old one again
        {{29492, 32767}, 2},
    }};
    for (const Case& c : cases) {
        MazeCell neighbour;
        neighbour.adjective = 3;
        EXPECT_EQ(generate(neighbour, NORTH, {.adjective = c.draws}).adjective, c.expected)
            << c.draws.back();
    }
}

// The limit is 0.9 when the request runs along the neighbour's heading and 0.2
// otherwise; the new cell's own, possibly turned, heading plays no part.
TEST_F(Generation, OpenOrRockIsKeptBelowALimitSetByTheNeighboursHeading)
{
    struct Case {
        const char* name;
        std::int32_t neighbour_heading;
        std::int32_t neighbour_wall;
        std::int32_t direction;
        std::vector<int> heading_draws;
        std::vector<int> wall_draws;
        std::int32_t expected_wall;
    };
    const std::array<Case, 13> cases{{
        {"along, rock kept", WEST, 2, WEST, {0}, {29491}, 2},
        {"along, rock opened", WEST, 2, WEST, {0}, {29492, 29492}, 0},
        {"along, open turned to rock", WEST, 0, WEST, {0}, {29492, 29491}, 2},
        {"along, open kept", WEST, 0, WEST, {0}, {29491}, 0},
        {"along, kept well above 0.2", SOUTH, 0, SOUTH, {0}, {6554}, 0},
        {"sideways, open kept", NORTH, 0, EAST, {0}, {6553}, 0},
        {"sideways, open turned to rock", NORTH, 0, EAST, {0}, {6554, 29491}, 2},
        {"sideways, rock opened", NORTH, 2, EAST, {0}, {6554, 29492}, 0},
        {"sideways, rock kept", NORTH, 2, EAST, {0}, {6553}, 2},
        {"sideways, redecided up to 0.9", SOUTH, 0, NORTH, {0}, {29491, 0}, 2},
        // The new cell turns away from the request: still the limit 0.9.
        {"along, then a turn", NORTH, 0, NORTH, {29492, 1}, {6554}, 0},
        // The new cell heads along the request, the neighbour did not: 0.2.
        {"sideways, new heading along", WEST, 0, NORTH, {0}, {6554, 0}, 2},
        {"any other nonzero rock is copied as it is", EAST, 1, EAST, {0}, {0}, 1},
    }};
    for (const Case& c : cases) {
        MazeCell neighbour = with_heading(c.neighbour_heading);
        neighbour.is_wall = c.neighbour_wall;
        MazeCell cell =
            generate(neighbour, c.direction, {.heading = c.heading_draws, .wall = c.wall_draws});
        EXPECT_EQ(cell.is_wall, c.expected_wall) << c.name;
    }
}

TEST_F(Generation, TheStartingCellUsesTheLimitPointNineAndMayComeOutAsRock)
{
    // (0, 0) is generated from default_cell (heading NORTH) with direction NORTH.
    EXPECT_EQ(generate(default_cell, NORTH, {.wall = {29491}}).is_wall, 0);
    EXPECT_EQ(generate(default_cell, NORTH, {.wall = {29492, 0}}).is_wall, 2);
}

// Items A, B, C stand for a neighbour's list; D is the item the six draws make.
constexpr Item A{2, 5, 0};
constexpr Item B{8, 9, 6};
constexpr Item C{11, 3, 4};
constexpr Item D{5, 12, 6};
constexpr std::array<int, 6> DRAWS_OF_D{17, 13108, 25, 13108, 20, 26215};

TEST_F(Generation, TheCountDrawKeepsTheNeighboursFirstItemsAndFillsWithTheDrawnOne)
{
    struct Case {
        std::vector<Item> neighbour_items;
        int count_draw;
        std::vector<Item> expected;
    };
    const std::array<Case, 13> cases{{
        // pow(u, 90) * 2.5 truncated: 0 up to 32436, 1 from 32437, 2 from 32687
        {{A, B, C}, 0, {}},
        {{A, B, C}, 32436, {}},
        {{A, B, C}, 32437, {A}},
        {{A, B, C}, 32686, {A}},
        {{A, B, C}, 32687, {A, B}},
        {{A, B, C}, 32767, {A, B}},
        {{}, 32436, {}},
        {{}, 32437, {D}},
        {{}, 32687, {D, D}},
        {{A}, 32437, {A}},
        {{A}, 32687, {A, D}},
        {{A, B}, 32767, {A, B}},
        {{A, A}, 32437, {A}},
    }};
    for (const Case& c : cases) {
        MazeCell neighbour;
        neighbour.contents.items = c.neighbour_items;
        neighbour.contents.coins = {5, 4, 3, 2, 1, 60000};
        MazeCell cell = generate(neighbour, NORTH, {.count = c.count_draw, .item = DRAWS_OF_D});
        EXPECT_EQ(cell.contents.items, c.expected)
            << c.neighbour_items.size() << " items next door, count draw " << c.count_draw;
        EXPECT_EQ(cell.contents.coins, (std::array<std::int32_t, 6>{}))
            << "coins are never inherited";
    }
}

// Every optional draw taken, each value distinct, so a draw read in the wrong
// place shows up in the wrong field.
// u^4 is r^4 * 2^-60 rounded once to double, whatever pow a C library has.
TEST(DrawPowers, TheFourthPowerOfADrawIsRoundedOnce)
{
    struct Case {
        std::int32_t r;
        double fourth;
    };
    const std::array<Case, 5> cases{{
        {0, 0.0},
        {1, 0x1p-60},
        {16384, 0x1p-4},
        // 9743^4 = 9010954778750401 needs 54 bits: halfway between two
        // doubles, so the even 9010954778750400 (glibc's pow gives ...402).
        {9743, 9010954778750400.0 * 0x1p-60},
        // 32767^4 = 1152780773560811521 = 0xfff80017ffe0001 has 60 bits: the
        // lowest 7 (0000001) are dropped and round down.
        {32767, 1152780773560811520.0 * 0x1p-60},
    }};
    for (const Case& c : cases) EXPECT_EQ(draw_to_the_fourth(c.r), c.fourth) << "r = " << c.r;
    const Extended two_to_minus_60 = ext_from_double(0x1p-60);
    for (std::int32_t r = 0; r <= RANDOM_MAX; ++r) {
        const std::int64_t square = std::int64_t{r} * r;
        const double once = ext_to_double(ext_from_int(square * square) * two_to_minus_60);
        ASSERT_EQ(draw_to_the_fourth(r), once) << "r = " << r;
    }
}

// The count was first defined through pow(u, 90.0); the table of steps must
// give what glibc's pow gave for every draw.
TEST(DrawPowers, TheItemCountOfEveryDrawIsWhatPowGave)
{
#ifndef __GLIBC__
    GTEST_SKIP() << "the outcomes were proven against glibc's pow";
#endif
    for (std::int32_t r = 0; r <= RANDOM_MAX; ++r) {
        const auto with_pow = static_cast<std::size_t>(std::pow(r * 0x1p-15, 90.0) * 2.5);
        ASSERT_EQ(item_count_for(r), with_pow) << "r = " << r;
    }
}

TEST_F(Generation, FourteenDrawsInTheirOrder)
{
    MazeCell neighbour = with_heading(SOUTH);
    neighbour.is_wall = 2;
    neighbour.adjective = 0;
    neighbour.contents.items = {A};
    MazeCell cell = generate(neighbour, SOUTH,
                             {.chest = 22938,
                              .heading = {29492, 6},     // (6 + 1) AND 3 = EAST
                              .adjective = {29492, 13},  // 13 mod 5
                              .wall = {29492, 29492},    // along the heading: opened
                              .count = 32687,
                              .item = DRAWS_OF_D});
    EXPECT_EQ(cell.chest_strength, 1.0f);
    EXPECT_EQ(cell.heading, EAST);
    EXPECT_EQ(cell.adjective, 3);
    EXPECT_EQ(cell.is_wall, 0);
    EXPECT_EQ(cell.contents.items, (std::vector<Item>{A, D}));
}

// The real sequence of each position, with the neighbour and direction of the
// first request; the fields were worked out by hand from the raw draws.
TEST_F(Generation, RealCellsDrawElevenToFourteenNumbers)
{
    MazeCell rich;
    rich.is_wall = 0;
    rich.adjective = 1;
    rich.chest_strength = 1.0f;
    rich.heading = WEST;
    rich.contents.items = {{0, 0, 0}, {8, 8, 1}};
    rich.contents.coins = {3, 0, 0, 0, 7, 0};

    struct Case {
        std::int32_t x;
        std::int32_t y;
        const MazeCell& neighbour;
        std::int32_t direction;
        int draws;
        MazeCell expected;
    };
    const std::array<Case, 6> cases{{
        // 21379 22977 12685 21509 25818 + 6: nothing drawn twice, open
        {0, 0, default_cell, NORTH, 11, {0, 0, 0.0f, NORTH, {}}},
        // 2797, turn 31621 then 14875 AND 3, 9472 20060 20120 + 6
        {-4, -5, default_cell, NORTH, 12, {0, 0, 0.0f, EAST, {}}},
        // the same draws sideways: (14875 + 1) AND 3, then 20060 > 0.2 and 20120 gives rock
        {-4, -5, default_cell, SOUTH, 13, {2, 0, 0.0f, NORTH, {}}},
        // 15060 592, adjective 30929 then 30938 mod 5, 8987 31487 + 6
        {-4, -3, default_cell, NORTH, 12, {0, 3, 0.0f, NORTH, {}}},
        // 417 23818 7185, wall 29568 then 10760 gives rock, 27229 + 6
        {-5, -1, default_cell, NORTH, 12, {2, 0, 0.0f, NORTH, {}}},
        // chest 24634, turn 29495 then 2955 AND 3, adjective 29726 then 9335 mod 5,
        // sideways 19741 then 12112 gives rock, count 8558 + 6
        {-21, -24, rich, NORTH, 14, {2, 0, 1.0f, EAST, {}}},
    }};
    for (const Case& c : cases) {
        Maze maze;
        const MazeCell& cell = cell_at(maze, c.x, c.y, c.neighbour, c.direction);
        const std::uint64_t after = random_state();
        EXPECT_EQ(after, state_after_draws(cell_seed(c.x, c.y), c.draws))
            << "(" << c.x << ", " << c.y << ")";
        EXPECT_EQ(cell.is_wall, c.expected.is_wall) << "(" << c.x << ", " << c.y << ")";
        EXPECT_EQ(cell.adjective, c.expected.adjective) << "(" << c.x << ", " << c.y << ")";
        EXPECT_EQ(cell.chest_strength, c.expected.chest_strength)
            << "(" << c.x << ", " << c.y << ")";
        EXPECT_EQ(cell.heading, c.expected.heading) << "(" << c.x << ", " << c.y << ")";
        EXPECT_EQ(cell.contents, c.expected.contents) << "(" << c.x << ", " << c.y << ")";
    }
}

}  // namespace
}  // namespace starveling::testing
