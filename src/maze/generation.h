// Random features of a new cell, and the random item that cells and chests share.
#pragma once

#include <cstddef>
#include <cstdint>

#include "maze/cell.h"

namespace starveling {

double unit_draw();
// u^4 for the unit draw u = r * 2^-15: exactly r^4 * 2^-60, rounded once to
// double, so no C library's pow can round it differently.
double draw_to_the_fourth(std::int32_t r);
// The number of items a new cell holds for one rand() result.
std::size_t item_count_for(std::int32_t r);
Item draw_item();
void generate_cell(MazeCell& cell, const MazeCell& neighbour, std::int32_t direction);

}  // namespace starveling
