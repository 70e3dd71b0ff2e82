// Random features of a new cell, and the random item that cells and chests share.
#pragma once

#include "maze/cell.h"

namespace starveling {

double unit_draw();
Item draw_item();
void generate_cell(MazeCell& cell, const MazeCell& neighbour, std::int32_t direction);

}  // namespace starveling
