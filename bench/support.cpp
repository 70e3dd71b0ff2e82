// Shared set-up for the benchmarks.
#include "support.h"

#include <fstream>
#include <stdexcept>

#include "core/console.h"
#include "game/movement.h"
#include "game/state.h"
#include "views/look.h"

namespace starveling::bench {

namespace {

// Filled by load_walk while main reads its options, before the benchmarks run; longest_walk
// returns a reference to this vector, not a copy.
std::vector<Direction> walk;

Direction direction_of(const std::string& command)
{
    if (command == "n") return NORTH;
    if (command == "s") return SOUTH;
    if (command == "w") return WEST;
    if (command == "e") return EAST;
    // An empty line or one ending in a carriage return lands here too, since getline strips only
    // the line feed.
    throw std::runtime_error("a walk holds only n, s, w and e, not: " + command);
}

}  // namespace

void start_quiet_game()
{
    reset_game_state();
    console_capture();
}

void discard_output() { console_take_output(); }

ItemPile varied_pile(int size)
{
    ItemPile pile;
    // 12, 13 and 7 share no factor, so no item repeats within the first 1092; item 13 is material
    // 1, kind 0, condition 6.
    for (int i = 0; i < size; ++i)
        pile.items.push_back({i % MATERIAL_COUNT, i % ITEM_KIND_COUNT, i % CONDITION_COUNT});
    return pile;
}

const std::vector<Direction>& longest_walk() { return walk; }

void load_walk(const std::string& path)
{
    std::ifstream file(path);
    if (!file) throw std::runtime_error("cannot read the walk " + path);
    // A second --walk replaces the first instead of extending it.
    walk.clear();
    for (std::string line; std::getline(file, line);) walk.push_back(direction_of(line));
}

void take_step(Direction direction)
{
    if (move_player(direction)) show_look_view();
}

}  // namespace starveling::bench
