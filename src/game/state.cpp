// The game state's definitions; their order here is their order of creation.
#include "game/state.h"

#include <utility>

#include "core/random.h"
#include "game/reach.h"
#include "game/rules.h"
#include "items/pile_bytes.h"
#include "maze/store.h"
#include "maze/store_bytes.h"

namespace starveling {

std::int32_t life = START_LIFE;
std::int32_t pos_x = 0;
std::int32_t pos_y = 0;
ItemPile inventory;
const MazeCell default_cell{};
Maze maze;

MazeCell& player_cell() { return cell_at(maze, pos_x, pos_y, default_cell, NORTH); }

// A fresh saved game is the starting state, said once; the old game leaves with it.
void reset_game_state()
{
    SavedState fresh;
    swap_game_state(fresh);
}

void swap_game_state(SavedState& saved)
{
    std::swap(life, saved.life);
    std::swap(pos_x, saved.pos_x);
    std::swap(pos_y, saved.pos_y);
    std::swap(inventory, saved.inventory);
    std::swap(maze, saved.maze);
    std::uint64_t random = random_state();
    random_restore(saved.random);
    saved.random = random;
}

SavedState copy_game_state(const SavedState& saved)
{
    return {saved.life,      saved.pos_x,           saved.pos_y,
            saved.inventory, copy_maze(saved.maze), saved.random};
}

void put_game_state(std::string& out, const SavedState& saved)
{
    put_i32(out, saved.life);
    put_i32(out, saved.pos_x);
    put_i32(out, saved.pos_y);
    put_u64(out, saved.random);
    put_pile(out, saved.inventory);
    put_maze(out, saved.maze);
}

SavedState read_game_state(ByteReader& reader)
{
    SavedState saved;
    saved.life = read_i32(reader);
    saved.pos_x = read_i32(reader);
    saved.pos_y = read_i32(reader);
    saved.random = read_u64(reader);
    // The maze's limits are reckoned from life, so life is bounded first.
    if (saved.life > START_LIFE || saved.life < LIFE_FLOOR)
        refuse(reader, "life is beyond what a game reaches");
    saved.inventory = read_pile(reader, PILE_LIMITS);
    saved.maze = read_maze(reader, maze_limits(saved.life));
    return saved;
}

}  // namespace starveling
