// The game state's definitions; their order here is their order of creation.
#include "game/state.h"

#include "game/rules.h"
#include "maze/store.h"

namespace starveling {

std::int32_t life = START_LIFE;
std::int32_t pos_x = 0;
std::int32_t pos_y = 0;
ItemPile inventory;
const MazeCell default_cell{};
Maze maze;

MazeCell& player_cell() { return cell_at(maze, pos_x, pos_y, default_cell, NORTH); }

void reset_game_state()
{
    maze = Maze{};
    inventory = ItemPile{};
    life = START_LIFE;
    pos_x = 0;
    pos_y = 0;
}

}  // namespace starveling
