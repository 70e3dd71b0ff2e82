// Prying the chest in the player's cell open, and the loot it scatters when it bursts.
#pragma once

#include <cstdint>

#include "maze/cell.h"

namespace starveling {

void pry_chest();
// A chest's strength after one attempt whose weakening draw is r.
float weakened_strength(float strength, std::int32_t r);
void scatter_loot(MazeCell& cell);

}  // namespace starveling
