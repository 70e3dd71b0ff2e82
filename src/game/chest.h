// Prying the chest in the player's cell open, and the loot it scatters when it bursts.
#pragma once

#include <cstdint>

#include "maze/cell.h"

namespace starveling {

// Every attempt weakens a chest by u^4 plus this, u a unit draw: by less than 1 + this.
inline constexpr double WEAKENING_FLOOR = 0.1;

void pry_chest();
// A chest's strength after one attempt whose weakening draw is r.
float weakened_strength(float strength, std::int32_t r);
void scatter_loot(MazeCell& cell);

}  // namespace starveling
