// Get-or-generate access to the maze's cells.
#pragma once

#include "maze/cell.h"

namespace starveling {

// Reseeds the generator from (x, y) on every call. A missing cell is made as a
// copy of neighbour and generated with direction; an existing one is returned as it is.
MazeCell& cell_at(Maze& maze, std::int32_t x, std::int32_t y, const MazeCell& neighbour,
                  std::int32_t direction);
const MazeCell* find_cell(const Maze& maze, std::int32_t x, std::int32_t y);

// The two halves of cell_at, for a caller that fetches many cells from a few
// columns and finds each column once. An empty column holds no cell, so
// creating one changes nothing anybody can see.
using MazeColumn = Maze::mapped_type;
MazeColumn& column_at(Maze& maze, std::int32_t x);
// Exactly cell_at, given the column of x.
MazeCell& cell_in_column(MazeColumn& column, std::int32_t x, std::int32_t y,
                         const MazeCell& neighbour, std::int32_t direction);

}  // namespace starveling
