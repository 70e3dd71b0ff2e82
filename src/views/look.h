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
char map_glyph(const MazeCell& cell);

}  // namespace starveling
