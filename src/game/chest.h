// Prying the chest in the player's cell open, and the loot it scatters when it bursts.
#pragma once

#include "maze/cell.h"

namespace starveling {

void pry_chest();
void scatter_loot(MazeCell& cell);

}  // namespace starveling
