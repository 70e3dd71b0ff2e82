// Prying the chest in the player's cell open, and the loot it scatters when it bursts.
#pragma once

#include <cstdint>

#include "maze/cell.h"

namespace starveling {

inline constexpr std::int32_t PRY_COST = 8;

void pry_chest();
void scatter_loot(MazeCell& cell);

}  // namespace starveling
