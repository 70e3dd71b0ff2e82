// Everything that can change between two commands: the one game's process-wide state.
#pragma once

#include <cstdint>

#include "items/catalogue.h"
#include "maze/store.h"

namespace starveling {

// Only drain_life lowers it; nothing raises it, and it may end below zero.
extern std::int32_t life;
// The player's column (east is +1) and row (south is +1).
extern std::int32_t pos_x;
extern std::int32_t pos_y;
extern ItemPile inventory;
// Every field zero; the model for a cell fetched without a real neighbour.
extern const MazeCell default_cell;
extern Maze maze;

// The cell the player stands in, fetched as any cell is: the fetch reseeds the
// generator from the position, which a chest's draws rely on.
MazeCell& player_cell();

// Puts every object back to its starting state, so that one process can play
// game after game: the fuzzer, the benchmarks and the in-process tests do.
void reset_game_state();

}  // namespace starveling
