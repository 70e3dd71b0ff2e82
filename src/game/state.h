// Everything that can change between two commands: the one game's process-wide state.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>

#include "core/bytes.h"
#include "game/rules.h"
#include "items/catalogue.h"
#include "maze/store.h"

namespace starveling {

// One game, whether it is being played or held apart. The members are created
// in the order they stand here and destroyed in reverse: the inventory, the
// default cell, then the maze, which goes first.
struct GameState {
    // Only drain_life lowers it; nothing raises it, and it may end below zero.
    std::int32_t life = START_LIFE;
    // The player's column (east is +1) and row (south is +1).
    std::int32_t pos_x = 0;
    std::int32_t pos_y = 0;
    ItemPile inventory;
    // Every field zero and never changed: the model for a cell fetched without
    // a real neighbour. The same in every game, so a game's bytes leave it out.
    MazeCell default_cell;
    Maze maze;
    // The generator's state (core/random.h draws from the active game's).
    std::uint64_t random = 0;
};

// The game being played: the only one the commands and views reach. Its
// members go by their own names everywhere, through the references below,
// which refer to the same objects for the whole process.
extern GameState active_game;
inline std::int32_t& life = active_game.life;
inline std::int32_t& pos_x = active_game.pos_x;
inline std::int32_t& pos_y = active_game.pos_y;
inline ItemPile& inventory = active_game.inventory;
inline const MazeCell& default_cell = active_game.default_cell;
inline Maze& maze = active_game.maze;

// The fields that tell one game from another, in the order of the game's
// bytes; the default cell is not among them. The binding names every member,
// so a member added to the record fails to compile here until it is placed:
// copying a game and its bytes both go through this list.
template <class State>
auto game_fields(State& state)
{
    [[maybe_unused]] auto& [hp, column, row, carried, model_cell, cells, generator] = state;
    return std::tie(hp, column, row, generator, carried, cells);
}

// The cell the player stands in, fetched as any cell is: the fetch reseeds the
// generator from the position, which a chest's draws rely on.
MazeCell& player_cell();
// The same cell read without making it, for what only looks and must not touch
// the generator; an empty cell stands in where none was made yet.
const MazeCell& player_cell_as_made();

// Puts every object back to its starting state, the generator's included, so
// that one process can play game after game: the fuzzer, the benchmarks and
// the in-process tests do.
void reset_game_state();

// Trades the held game for the one being played, in constant time: the maze
// and the piles change hands, nothing is copied or allocated, so it cannot
// fail, and references to cells stay good in whichever game now holds them.
void swap_game_state(GameState& saved) noexcept;
// A copy that shares nothing with the original.
GameState copy_game_state(const GameState& saved);
// A held game as bytes and back, so that it can leave the process and return.
// The reader refuses what no game reaches, as game/reach.h bounds it, and says why.
void put_game_state(std::string& out, const GameState& saved);
GameState read_game_state(ByteReader& reader);

}  // namespace starveling
