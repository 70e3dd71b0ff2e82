// Everything that can change between two commands: the one game's process-wide state.
#pragma once

#include <cstdint>
#include <string>

#include "core/bytes.h"
#include "game/rules.h"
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

// Puts every object back to its starting state, the generator's included, so
// that one process can play game after game: the fuzzer, the benchmarks and
// the in-process tests do.
void reset_game_state();

// Everything above that a command reads or changes, and the generator's state,
// held apart from the process-wide objects: a game not being played. A new
// one is a game as a fresh process starts it.
struct SavedState {
    std::int32_t life = START_LIFE;
    std::int32_t pos_x = 0;
    std::int32_t pos_y = 0;
    ItemPile inventory;
    Maze maze;
    std::uint64_t random = 0;
};

// Trades the held game for the one being played, in constant time: the maze
// and the piles change hands, nothing is copied, and references to cells stay
// good in whichever game now holds them.
void swap_game_state(SavedState& saved);
// A copy that shares nothing with the original.
SavedState copy_game_state(const SavedState& saved);
// A held game as bytes and back, so that it can leave the process and return.
// The reader refuses what no game reaches, as game/reach.h bounds it, and says why.
void put_game_state(std::string& out, const SavedState& saved);
SavedState read_game_state(ByteReader& reader);

}  // namespace starveling
