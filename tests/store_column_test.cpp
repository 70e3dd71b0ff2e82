// Fetching through a column found once behaves exactly like cell_at: same cells, same reseeding.
#include <gtest/gtest.h>

#include "maze/random.h"
#include "maze/store.h"

namespace starveling::testing {
namespace {

void expect_same_cell(const MazeCell& actual, const MazeCell& expected)
{
    EXPECT_EQ(actual.is_wall, expected.is_wall);
    EXPECT_EQ(actual.adjective, expected.adjective);
    EXPECT_EQ(actual.chest_strength, expected.chest_strength);
    EXPECT_EQ(actual.heading, expected.heading);
    EXPECT_EQ(actual.contents, expected.contents);
}

std::uint64_t state_after_seeding(std::int32_t x, std::int32_t y)
{
    random_seed(cell_seed(x, y));
    return random_state();
}

struct Request {
    std::int32_t x;
    std::int32_t y;
    std::int32_t direction;
};

// The same requests through both ways into the store, each from a neighbour
// that holds items, so that copying and generating both show.
TEST(CellInColumn, BuildsTheCellsThatCellAtBuilds)
{
    MazeCell neighbour;
    neighbour.heading = EAST;
    neighbour.contents.items = {{0, 8, 2}, {1, 8, 4}};
    neighbour.contents.coins[1] = 7;
    Maze by_cell_at;
    Maze by_column;
    for (Request r : {Request{0, 0, NORTH}, {1, 0, EAST}, {-1, 5, WEST}, {3, -2, SOUTH},
                      {1048576, 0, EAST}, {-7, -4096, NORTH}}) {
        const MazeCell& expected = cell_at(by_cell_at, r.x, r.y, neighbour, r.direction);
        std::uint64_t drawn_to = random_state();
        const MazeCell& actual = cell_in_column(column_at(by_column, r.x), r.x, r.y, neighbour, r.direction);
        expect_same_cell(actual, expected);
        EXPECT_EQ(random_state(), drawn_to) << "the same draws, up to the same point";
    }
}

TEST(CellInColumn, ReturnsAnExistingCellUnchangedAndReseedsAnyway)
{
    Maze maze;
    MazeCell& first = cell_at(maze, 2, 1, MazeCell{}, NORTH);
    MazeCell before = first;
    MazeCell other;
    other.is_wall = 2;
    other.contents.coins[0] = 3;
    random_seed(12345);
    MazeCell& again = cell_in_column(column_at(maze, 2), 2, 1, other, WEST);
    EXPECT_EQ(&again, &first);
    expect_same_cell(again, before);
    EXPECT_EQ(random_state(), state_after_seeding(2, 1));
}

TEST(ColumnAt, AnEmptyColumnHoldsNoCell)
{
    Maze maze;
    column_at(maze, 4);
    EXPECT_EQ(find_cell(maze, 4, 0), nullptr);
    EXPECT_EQ(maze.at(4).size(), 0u);
}

}  // namespace
}  // namespace starveling::testing
