// The maze store: cells come into being on their first request and never leave.
#include "maze/store.h"

#include "maze/generation.h"
#include "maze/random.h"

namespace starveling {

MazeCell& cell_at(Maze& maze, std::int32_t x, std::int32_t y, const MazeCell& neighbour,
                  std::int32_t direction)
{
    random_seed(cell_seed(x, y));
    auto& column = maze[x];
    auto found = column.find(y);
    if (found != column.end()) return found->second;
    MazeCell& cell = column.emplace(y, neighbour).first->second;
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
