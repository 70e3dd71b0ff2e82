// The look view: reveal the tunnels around the player, draw the map, describe the cell.
#pragma once

#include "maze/cell.h"

namespace starveling {

inline constexpr int REVEAL_REACH_NS = 4;
inline constexpr int REVEAL_REACH_WE = 5;
inline constexpr int MAP_RADIUS_NS = 4;
inline constexpr int MAP_RADIUS_WE = 5;

void show_look_view();

// What the map shows for a cell: '#' rock, 'c' a closed chest, 'i' things of
// some worth lying there, '.' an open tunnel.
// Inline, since an observation asks it of every cell of its map at every step.
inline char map_glyph(const MazeCell& cell)
{
    if (cell_is_rock(cell)) return '#';
    if (has_closed_chest(cell)) return 'c';
    if (pile_is_empty(cell.contents) || pile_value(cell.contents) == ext_from_int(0)) return '.';
    return 'i';
}

}  // namespace starveling
