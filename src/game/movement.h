// Steps through the maze and the life they cost.
#pragma once

#include <cstdint>

#include "maze/cell.h"

namespace starveling {

// Returns whether the step was taken; a step into rock changes nothing.
bool move_player(Direction direction);
std::int32_t step_cost();
// The one way life goes down; warns as each hunger threshold is crossed.
void drain_life(std::int32_t amount);

}  // namespace starveling
