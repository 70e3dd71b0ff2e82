// The maze store: coordinate seeds, get-or-generate, look-up without creation, stable cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "game/state.h"
#include "maze/store.h"
#include "support/cells.h"
#include "support/draws.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define STARVELING_CHECK_LEAKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define STARVELING_CHECK_LEAKS 1
#endif
#endif

namespace starveling::testing {
namespace {

// Whether memory is unreachable now; only a build with the address sanitizer can tell.
bool leaks_now()
{
#ifdef STARVELING_CHECK_LEAKS
    return __lsan_do_recoverable_leak_check() != 0;
#else
    return false;
#endif
}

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
        lay_cell(maze, c.x, c.y, marked_cell());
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
        MazeCell& stored = lay_cell(maze, p.x, p.y, marked_cell());
        for (std::int32_t direction : {NORTH, SOUTH, WEST, EAST}) {
            MazeCell& got = cell_at(maze, p.x, p.y, other, direction);
            EXPECT_EQ(&got, &stored);
            expect_same_cell(got, marked_cell());
            EXPECT_EQ(random_next(), p.first_draw) << "(" << p.x << ", " << p.y << ")";
        }
    }
    EXPECT_EQ(cell_count(maze), 3u);  // nothing else was made
}

TEST_F(MazeStore, FindCellNeverCreatesAndNeverDraws)
{
    random_seed(77);
    const std::uint64_t before = random_state();
    EXPECT_EQ(find_cell(maze, 2, 5), nullptr);
    EXPECT_TRUE(maze.chunks.empty());  // not even an empty chunk

    MazeCell& made = cell_at(maze, 2, 5, default_cell, NORTH);
    random_seed(77);
    EXPECT_EQ(find_cell(maze, 2, 5), &made);
    EXPECT_EQ(find_cell(maze, 2, 6), nullptr);
    EXPECT_EQ(find_cell(maze, 3, 5), nullptr);
    EXPECT_EQ(random_state(), before);
    EXPECT_EQ(cell_count(maze), 1u);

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

// Positions on both sides of chunk edges, around zero and at the ends of the
// plane. Dividing toward zero instead of rounding down would put -1 and 15 in
// one slot; a key too narrow for the chunk coordinates would fold MIN onto MAX.
constexpr std::array<std::pair<std::int32_t, std::int32_t>, 24> edge_positions{{
    {0, 0},     {15, 0},         {16, 0},    {-1, 0},    {-16, 0},        {-17, 0},
    {0, 15},    {0, 16},         {0, -1},    {0, -16},   {0, -17},        {15, 15},
    {-1, -1},   {-1, 15},        {15, -1},   {MAX, MAX}, {MAX - 15, MAX}, {MAX - 16, MAX},
    {MIN, MIN}, {MIN + 15, MIN}, {MIN, MAX}, {MAX, MIN}, {MIN, 0},        {MAX, 0},
}};

// A cell that tells which position it was laid at.
MazeCell cell_for(std::size_t index)
{
    MazeCell cell;
    cell.adjective = static_cast<std::int32_t>(index);
    cell.contents.coins[0] = static_cast<std::int32_t>(index) + 1;
    return cell;
}

TEST_F(MazeStore, CellsAcrossChunkEdgesAndAtTheEndsOfThePlaneStayApart)
{
    for (std::size_t i = 0; i < edge_positions.size(); ++i)
        lay_cell(maze, edge_positions[i].first, edge_positions[i].second, cell_for(i));
    EXPECT_EQ(cell_count(maze), edge_positions.size());
    for (std::size_t i = 0; i < edge_positions.size(); ++i) {
        auto [x, y] = edge_positions[i];
        const MazeCell* found = find_cell(maze, x, y);
        ASSERT_NE(found, nullptr) << "(" << x << ", " << y << ")";
        expect_same_cell(*found, cell_for(i));
        EXPECT_EQ(&cell_at(maze, x, y, default_cell, NORTH), found);
    }
    // Neighbours of the laid cells, in the same chunks and in the next ones.
    for (auto [x, y] : {std::pair{1, 0}, {14, 0}, {-2, 0}, {0, 14}, {MAX - 1, MAX}, {MIN, MIN + 1}})
        EXPECT_EQ(find_cell(maze, x, y), nullptr) << "(" << x << ", " << y << ")";
    EXPECT_EQ(cell_count(maze), edge_positions.size());
}

// In a frame of its own, which is gone when the leaks are looked for, so
// nothing left on the stack keeps a lost pile reachable.
[[gnu::noinline]] void make_and_discard_a_maze()
{
    Maze discarded;
    // The first and the last slot of their chunks, and one between.
    for (auto [x, y] : {std::pair{0, 0}, {16, -16}, {-32, 48}, {15, 15}, {-1, -1}, {5, 9}}) {
        MazeCell& cell = lay_cell(discarded, x, y);
        cell.contents.items.assign(100, Item{0, 8, 2});
    }
}

TEST_F(MazeStore, EveryCellGoesWithItsMaze)
{
    make_and_discard_a_maze();
    EXPECT_FALSE(leaks_now());
}

TEST_F(MazeStore, EveryCellIsVisitedOnceInOrderOfPosition)
{
    for (std::size_t i = 0; i < edge_positions.size(); ++i)
        lay_cell(maze, edge_positions[i].first, edge_positions[i].second, cell_for(i));
    std::vector<std::pair<std::int32_t, std::int32_t>> want(edge_positions.begin(),
                                                            edge_positions.end());
    std::sort(want.begin(), want.end());
    std::vector<std::pair<std::int32_t, std::int32_t>> got;
    for_each_cell(maze, [&](std::int32_t x, std::int32_t y, const MazeCell& cell) {
        got.emplace_back(x, y);
        EXPECT_EQ(&cell, find_cell(maze, x, y)) << "(" << x << ", " << y << ")";
    });
    EXPECT_EQ(got, want);
}

// The chunk is there, the cell is not: it is made from its neighbour exactly
// as in an empty maze, draws and all.
TEST_F(MazeStore, AMissingCellInAChunkThatExistsIsGeneratedAsInAnEmptyMaze)
{
    Maze empty;
    const MazeCell& alone = cell_at(empty, 3, -5, marked_cell(), WEST);
    const std::uint64_t after_alone = random_state();

    lay_cell(maze, 2, -5, marked_cell());
    lay_cell(maze, 3, -6, marked_cell());
    ASSERT_EQ(find_cell(maze, 3, -5), nullptr);
    const MazeCell& made = cell_at(maze, 3, -5, marked_cell(), WEST);
    EXPECT_EQ(random_state(), after_alone);
    expect_same_cell(made, alone);
    EXPECT_EQ(cell_count(maze), 3u);
}

// Thousands of chunks make the table rehash many times over; the chunks, and
// the cells in them, stay where they were.
TEST_F(MazeStore, CellsKeepTheirAddressWhileThousandsOfChunksAreAdded)
{
    std::vector<std::pair<std::int32_t, std::int32_t>> laid;
    std::vector<const MazeCell*> addresses;
    for (std::int32_t k = 0; k < 5000; ++k) {
        std::int32_t x = k % 2 == 0 ? k * MAZE_CHUNK_SIDE : -k * MAZE_CHUNK_SIDE - 1;
        std::int32_t y = (k % 7 - 3) * 100;
        laid.emplace_back(x, y);
        addresses.push_back(&lay_cell(maze, x, y, cell_for(static_cast<std::size_t>(k))));
    }
    for (std::size_t k = 0; k < laid.size(); ++k) {
        const MazeCell* found = find_cell(maze, laid[k].first, laid[k].second);
        ASSERT_EQ(found, addresses[k]) << "cell " << k;
        expect_same_cell(*found, cell_for(k));
    }
}

// The map's window, wherever it lies, sees exactly what find_cell sees, at
// the index of its position, and nothing beyond the edges of the plane.
TEST_F(MazeStore, AWindowVisitsTheCellsFindCellFinds)
{
    struct Window {
        std::int32_t west, north, width, height;
    };
    const Window windows[] = {
        {-5, -4, 11, 9},  {10, 12, 11, 9},       {-20, -20, 40, 40},         {MAX - 5, 0, 11, 9},
        {MIN, -4, 11, 9}, {MIN, MAX - 4, 11, 9}, {MAX - 10, MAX - 8, 11, 9},
    };
    // A sparse pattern of cells around each window, so that visits fall in
    // several chunks with holes between them.
    for (const Window& w : windows) {
        for (std::int64_t y = std::int64_t{w.north} - 2; y < std::int64_t{w.north} + w.height + 2;
             ++y)
            for (std::int64_t x = std::int64_t{w.west} - 2; x < std::int64_t{w.west} + w.width + 2;
                 ++x)
                if (x >= MIN && x <= MAX && y >= MIN && y <= MAX && (x * 3 + y) % 4 != 0)
                    lay_cell(maze, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
    }
    for (const Window& w : windows) {
        SCOPED_TRACE(::testing::Message() << "window at " << w.west << ", " << w.north);
        std::vector<const MazeCell*> want(static_cast<std::size_t>(w.width * w.height));
        for (std::int64_t row = 0; row < w.height; ++row)
            for (std::int64_t column = 0; column < w.width; ++column) {
                std::int64_t x = std::int64_t{w.west} + column;
                std::int64_t y = std::int64_t{w.north} + row;
                if (x <= MAX && y <= MAX)
                    want[static_cast<std::size_t>(row * w.width + column)] =
                        find_cell(maze, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
            }
        std::vector<const MazeCell*> got(want.size());
        std::size_t visits = 0;
        visit_cells_in(maze, w.west, w.north, w.width, w.height,
                       [&](std::size_t i, const MazeCell& cell) {
                           ASSERT_LT(i, got.size());
                           EXPECT_EQ(got[i], nullptr) << "visited twice: " << i;
                           got[i] = &cell;
                           ++visits;
                       });
        EXPECT_EQ(got, want);
        EXPECT_EQ(visits, want.size() - static_cast<std::size_t>(
                                            std::count(want.begin(), want.end(), nullptr)));
    }
}

}  // namespace
}  // namespace starveling::testing

namespace starveling::testing {
namespace {

// Two mazes of different worlds traded: each takes the other's cells, count, world and the
// chunks it found last, so a cell made afterwards is that world's, and no look-up finds a
// chunk through the other maze's memory of it.
TEST_F(MazeStore, TwoMazesOfDifferentWorldsTradedKeepTheirWorlds)
{
    Maze other;
    other.world = 977;
    cell_at(maze, 3, 4, default_cell, NORTH);
    cell_at(other, -2, 7, default_cell, NORTH);
    cell_at(other, -2, 8, default_cell, NORTH);
    // The cells (40, 40) of each world as a maze of it makes them.
    Maze first_world;
    Maze second_world;
    second_world.world = 977;
    const MazeCell first = cell_at(first_world, 40, 40, default_cell, NORTH);
    const MazeCell second = cell_at(second_world, 40, 40, default_cell, NORTH);

    swap_mazes(maze, other);
    EXPECT_EQ(maze.world, 977u);
    EXPECT_EQ(other.world, 0u);
    EXPECT_EQ(cell_count(maze), 2u);
    EXPECT_EQ(cell_count(other), 1u);
    EXPECT_NE(find_cell(maze, -2, 7), nullptr);
    EXPECT_EQ(find_cell(maze, 3, 4), nullptr);
    EXPECT_NE(find_cell(other, 3, 4), nullptr);
    EXPECT_EQ(find_cell(other, -2, 7), nullptr);
    expect_same_cell(cell_at(maze, 40, 40, default_cell, NORTH), second);
    expect_same_cell(cell_at(other, 40, 40, default_cell, NORTH), first);
}

}  // namespace
}  // namespace starveling::testing
