// The maze store: cells come into being on their first request and never leave.
#include "maze/store.h"

#include "core/random.h"
#include "maze/generation.h"

namespace starveling {

MazeCell& cell_at(Maze& maze, std::int32_t x, std::int32_t y, const MazeCell& neighbour,
                  std::int32_t direction)
{
    return cell_in_column(column_at(maze, x), x, y, neighbour, direction);
}

MazeColumn& column_at(Maze& maze, std::int32_t x) { return maze[x]; }

MazeCell& cell_in_column(MazeColumn& column, std::int32_t x, std::int32_t y,
                         const MazeCell& neighbour, std::int32_t direction)
{
    random_seed(cell_seed(x, y));
    auto found = column.lower_bound(y);
    if (found != column.end() && found->first == y) return found->second;
    MazeCell& cell = column.emplace_hint(found, y, neighbour)->second;
    generate_cell(cell, neighbour, direction);
    return cell;
}

const MazeCell* find_cell(const Maze& maze, std::int32_t x, std::int32_t y)
{
    auto column = maze.find(x);
    if (column == maze.end()) return nullptr;
    auto cell = column->second.find(y);
    return cell == column->second.end() ? nullptr : &cell->second;
}

}  // namespace starveling
