// The maze store: coordinate seeds, get-or-generate, look-up without creation, stable cells.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "game/state.h"
#include "maze/store.h"
#include "support/cells.h"
#include "support/draws.h"

namespace starveling::testing {
namespace {

constexpr std::int32_t MIN = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t MAX = std::numeric_limits<std::int32_t>::max();

struct SeedCase {
    std::int32_t x;
    std::int32_t y;
    std::uint32_t seed;
};

// (x << 12) ^ y on the bit patterns, the top 12 bits of x falling off.
constexpr std::array<SeedCase, 16> seed_cases{{
    {0, 0, 0},
    {1, 2, 4098},
    {2, 1, 8193},
    {-1, 0, 4294963200},  // FFFFF000
    {0, -1, 4294967295},
    {3, -2, 4294955006},  // 3000 ^ FFFFFFFE
    {1, 0, 4096},
    {0, 4096, 4096},  // the same seed as (1, 0)
    {-1, -1, 4095},
    {1048576, 0, 0},  // 2^20 << 12 falls off entirely
    {1048577, 2, 4098},
    {MIN, 0, 0},
    {MIN, -1, 4294967295},
    {MAX, MIN, 2147479552},  // FFFFF000 ^ 80000000
    {MAX, MAX, 2147487743},  // FFFFF000 ^ 7FFFFFFF
    {MIN, MAX, 2147483647},
}};

// A constant expression cannot contain undefined behaviour, so these would not
// compile if the shift overflowed a signed value.
static_assert(cell_seed(MIN, MIN) == 2147483648u);
static_assert(cell_seed(MAX, 0) == 4294963200u);
static_assert(cell_seed(-1048576, 5) == 5u);

TEST(CellSeed, ShiftsTheColumnAndXorsTheRow)
{
    for (const SeedCase& c : seed_cases)
        EXPECT_EQ(cell_seed(c.x, c.y), c.seed) << "(" << c.x << ", " << c.y << ")";
}

TEST(CellSeed, ColumnsTwoToTheTwentyApartShareEverySeed)
{
    for (std::int32_t x : {MIN, -7, 0, 5, MAX - 1048576})
        for (std::int32_t y : {MIN, -1, 0, 7, MAX})
            EXPECT_EQ(cell_seed(x + 1048576, y), cell_seed(x, y)) << "(" << x << ", " << y << ")";
}

// A cell unlike anything generation would make on its own.
MazeCell marked_cell()
{
    MazeCell cell;
    cell.is_wall = 7;
    cell.adjective = 3;
    cell.chest_strength = 0.25f;
    cell.heading = WEST;
    cell.contents.items = {{2, 5, 0}, {8, 9, 6}};
    cell.contents.coins = {1, 0, 0, 40, 0, 3};
    return cell;
}

class MazeStore : public ::testing::Test {
protected:
    Maze maze;
    ScriptGuard guard;
};

TEST_F(MazeStore, CellAtReseedsFromThePositionEvenWhenTheCellExists)
{
    for (const SeedCase& c : seed_cases) {
        maze[c.x][c.y] = marked_cell();
        random_seed(12345);
        random_next();
        cell_at(maze, c.x, c.y, default_cell, NORTH);
        const std::uint64_t after = random_state();
        EXPECT_EQ(after, state_after_draws(c.seed, 0)) << "(" << c.x << ", " << c.y << ")";
    }
}

TEST_F(MazeStore, CellAtOnAnExistingCellReturnsItAsItIsAndDrawsNothing)
{
    struct Existing {
        std::int32_t x;
        std::int32_t y;
        int first_draw;  // the first number of the position's seed
    };
    const std::array<Existing, 3> positions{{{0, 0, 21379}, {1, 2, 13203}, {-1, 0, 13074}}};
    MazeCell other = marked_cell();
    other.is_wall = 0;
    other.chest_strength = 1.0f;
    other.heading = EAST;
    other.contents.items.push_back({0, 0, 0});
    for (const Existing& p : positions) {
        MazeCell& stored = maze[p.x][p.y] = marked_cell();
        for (std::int32_t direction : {NORTH, SOUTH, WEST, EAST}) {
            MazeCell& got = cell_at(maze, p.x, p.y, other, direction);
            EXPECT_EQ(&got, &stored);
            expect_same_cell(got, marked_cell());
            EXPECT_EQ(random_next(), p.first_draw) << "(" << p.x << ", " << p.y << ")";
        }
    }
    EXPECT_EQ(maze.size(), 3u);  // columns 0, 1 and -1, one cell each: nothing else was made
    for (const auto& column : maze) EXPECT_EQ(column.second.size(), 1u);
}

TEST_F(MazeStore, FindCellNeverCreatesAndNeverDraws)
{
    random_seed(77);
    const std::uint64_t before = random_state();
    EXPECT_EQ(find_cell(maze, 2, 5), nullptr);
    EXPECT_TRUE(maze.empty());  // not even an empty column

    MazeCell& made = cell_at(maze, 2, 5, default_cell, NORTH);
    random_seed(77);
    EXPECT_EQ(find_cell(maze, 2, 5), &made);
    EXPECT_EQ(find_cell(maze, 2, 6), nullptr);
    EXPECT_EQ(find_cell(maze, 3, 5), nullptr);
    EXPECT_EQ(random_state(), before);
    EXPECT_EQ(maze.size(), 1u);
    EXPECT_EQ(maze.at(2).size(), 1u);

    // A position only looked at is generated normally when first requested.
    MazeCell& later = cell_at(maze, 2, 6, made, SOUTH);
    EXPECT_EQ(find_cell(maze, 2, 6), &later);
    EXPECT_EQ(find_cell(maze, 2, 5), &made);
}

TEST_F(MazeStore, CellsKeepTheirAddressAcrossThousandsOfInsertions)
{
    MazeCell& centre = cell_at(maze, 0, 0, default_cell, NORTH);
    centre.contents.items.push_back({4, 4, 4});
    const MazeCell snapshot = centre;
    std::vector<const MazeCell*> early;
    // Every new cell is modelled on a stored neighbour, as the look view does.
    for (std::int32_t x = -30; x <= 30; ++x) {
        for (std::int32_t y = -30; y <= 30; ++y) {
            const MazeCell& from = cell_at(maze, 0, 0, default_cell, NORTH);
            MazeCell& cell = cell_at(maze, x, y, from, EAST);
            if (x == -30) early.push_back(&cell);
        }
    }
    EXPECT_EQ(&cell_at(maze, 0, 0, default_cell, NORTH), &centre);
    EXPECT_EQ(find_cell(maze, 0, 0), &centre);
    expect_same_cell(centre, snapshot);
    for (std::int32_t y = -30; y <= 30; ++y)
        EXPECT_EQ(find_cell(maze, -30, y), early[static_cast<std::size_t>(y + 30)]);
}

TEST_F(MazeStore, PositionsSharingASeedAreSeparateCellsGeneratedAlike)
{
    struct Pair {
        std::int32_t x1, y1, x2, y2;
    };
    for (const Pair& p : {Pair{1, 0, 0, 4096}, Pair{5, 7, 1048581, 7}, Pair{MIN, 3, 0, 3}}) {
        MazeCell& first = cell_at(maze, p.x1, p.y1, default_cell, NORTH);
        const std::uint64_t after_first = random_state();
        MazeCell& second = cell_at(maze, p.x2, p.y2, default_cell, NORTH);
        EXPECT_EQ(random_state(), after_first);  // the same draws, the same number of them
        EXPECT_NE(&first, &second);
        expect_same_cell(second, first);
        const MazeCell untouched = second;
        first.contents.items.push_back({1, 1, 1});
        first.chest_strength = -1.0f;
        expect_same_cell(second, untouched);
        EXPECT_EQ(find_cell(maze, p.x2, p.y2), &second);
    }
}

TEST_F(MazeStore, ANewCellStartsAsACopyOfItsNeighbourWhichStaysAsItWas)
{
    MazeCell neighbour = marked_cell();
    neighbour.heading = SOUTH;
    neighbour.contents.items = {{0, 1, 2}, {3, 4, 5}, {6, 7, 0}};
    const MazeCell before = neighbour;
    // No chest, no turn, the adjective and the rock kept, two items, then the
    // drawn item, which only matters when the neighbour has too few.
    random_script_for_tests({0, 0, 0, 0, 32767, 0, 0, 0, 0, 0, 0});
    MazeCell& cell = cell_at(maze, 4, -9, neighbour, SOUTH);
    expect_script_used_exactly(cell_seed(4, -9));

    expect_same_cell(neighbour, before);
    EXPECT_EQ(cell.is_wall, 7);
    EXPECT_EQ(cell.adjective, 3);
    EXPECT_EQ(cell.chest_strength, 0.0f);
    EXPECT_EQ(cell.heading, SOUTH);
    EXPECT_EQ(cell.contents.items, (std::vector<Item>{{0, 1, 2}, {3, 4, 5}}));
    EXPECT_EQ(cell.contents.coins, (std::array<std::int32_t, 6>{}));
}

TEST_F(MazeStore, ANeighbourFromTheStoreItselfIsCopiedNotDisturbed)
{
    random_script_for_tests({0, 0, 0, 0, 32767, 0, 0, 0, 0, 0, 0});
    MazeCell& first = cell_at(maze, 0, 0, default_cell, NORTH);
    random_script_for_tests({});
    first.contents.items = {{9, 9, 9}, {1, 2, 3}, {5, 5, 5}};
    const MazeCell before = first;
    random_script_for_tests({0, 0, 0, 0, 32767, 0, 0, 0, 0, 0, 0});
    MazeCell& second = cell_at(maze, 1, 0, first, EAST);
    expect_script_used_exactly(cell_seed(1, 0));
    expect_same_cell(first, before);
    EXPECT_EQ(second.contents.items, (std::vector<Item>{{9, 9, 9}, {1, 2, 3}}));
}

}  // namespace
}  // namespace starveling::testing
