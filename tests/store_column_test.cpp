// column_at and cell_in_column: an existing cell comes back unchanged and freshly seeded; an empty column shows nothing.
#include <gtest/gtest.h>

#include "core/random.h"
#include "maze/store.h"
#include "support/cells.h"
#include "support/draws.h"

namespace starveling::testing {
namespace {

std::uint64_t state_after_seeding(std::int32_t x, std::int32_t y)
{
    random_seed(cell_seed(x, y));
    return random_state();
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
