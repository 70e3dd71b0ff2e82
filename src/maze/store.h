// Get-or-generate access to the maze's cells.
#pragma once

#include "maze/cell.h"

namespace starveling {

// Reseeds the generator from (x, y) on every call. A missing cell is made as a
// copy of neighbour and generated with direction; an existing one is returned as it is.
MazeCell& cell_at(Maze& maze, std::int32_t x, std::int32_t y, const MazeCell& neighbour,
                  std::int32_t direction);
const MazeCell* find_cell(const Maze& maze, std::int32_t x, std::int32_t y);

}  // namespace starveling
