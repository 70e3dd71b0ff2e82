// Examining single things by name, carried or lying here, and the closed chest.
#pragma once

#include <array>
#include <string_view>

#include "items/catalogue.h"
#include "maze/cell.h"

namespace starveling {

// The name is only read, and may be as long as the line it came from.
void look_at(std::string_view name, bool look_in);
// The piles a search by name goes through, in order: what is carried, then
// what lies here; the first with a match ends it.
std::array<const ItemPile*, 2> look_at_order(const ItemPile& here);
// Whether looking at the name would find a thing, or the closed chest, rather
// than say nothing is there. here may be missing, when no cell is made yet.
// Reads only: nothing is printed, made or drawn.
bool look_at_finds(const MazeCell* here, std::string_view name, bool all);
// Prints one item's description and returns its value.
Extended describe_item(const ItemPile& pile, int position, bool look_in, bool all_mode);

}  // namespace starveling
