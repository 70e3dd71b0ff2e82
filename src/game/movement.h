// Steps through the maze and the life they cost.
#pragma once

#include <cstdint>

#include "core/extended.h"
#include "maze/cell.h"

namespace starveling {

// Returns whether the step was taken; a step into rock changes nothing.
bool move_player(Direction direction);
std::int32_t step_cost();
// What a step costs carrying this weight: step_cost() for the weight carried.
std::int32_t step_cost_carrying(Extended weight);
// The one way life goes down; warns as each hunger threshold is crossed.
void drain_life(std::int32_t amount);

}  // namespace starveling
