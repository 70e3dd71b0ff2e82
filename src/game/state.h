// Everything that can change between two commands: the one game's process-wide state.
#pragma once

#include <cstdint>

#include "items/catalogue.h"
#include "maze/cell.h"

namespace starveling {

inline constexpr std::int32_t START_LIFE = 1000;

// Only drain_life lowers it; nothing raises it, and it may end below zero.
extern std::int32_t life;
// The player's column (east is +1) and row (south is +1).
extern std::int32_t pos_x;
extern std::int32_t pos_y;
extern ItemPile inventory;
// Every field zero; the model for a cell fetched without a real neighbour.
extern const MazeCell default_cell;
extern Maze maze;

// Puts every object back to its starting state, for tests and the fuzzer.
void reset_game_state();

}  // namespace starveling
