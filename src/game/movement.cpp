// Movement, the weight-driven step cost and the hunger warnings.
#include "game/movement.h"

#include <array>
#include <string_view>

#include "core/console.h"
#include "game/rules.h"
#include "game/state.h"
#include "maze/store.h"

namespace starveling {

namespace {

struct HungerWarning {
    std::int32_t level;
    std::string_view message;
};

constexpr std::array<HungerWarning, 3> hunger_warnings{{
    {HUNGRY_THRESHOLD, "You are so hungry!"},
    {FAMISHED_THRESHOLD, "You are famished!"},
    {COLLAPSE_THRESHOLD, "You are about to collapse any second!"},
}};

}  // namespace

bool move_player(Direction direction)
{
    Offset step = direction_offsets[direction];
    // A position stays within a walk of START_LIFE steps of (0, 0), a saved game's
    // too (game/reach.h), so a step never overflows. The target exists already (the last look view fetched all four
    // neighbours), so the neighbour and direction passed here are never used.
    const MazeCell& target = cell_at(maze, pos_x + step.dx, pos_y + step.dy, default_cell, NORTH);
    if (cell_is_rock(target)) {
        out_line("You cannot go that way.");
        return false;
    }
    pos_x += step.dx;
    pos_y += step.dy;
    drain_life(step_cost());
    return true;
}

std::int32_t step_cost() { return step_cost_carrying(pile_weight(inventory)); }

std::int32_t step_cost_carrying(Extended weight)
{
    return static_cast<std::int32_t>(ext_trunc(weight + ext_from_int(STEP_BASE_COST)));
}

void drain_life(std::int32_t amount)
{
    for (const HungerWarning& warning : hunger_warnings) {
        // Widened so that an enormous charge cannot overflow the comparison.
        if (life >= warning.level && std::int64_t{life} - amount < warning.level)
            out_line(warning.message);
    }
    // Life is at least 1 before a charge, and no charge comes near 2^31: what is
    // carried is bounded (game/reach.h), a saved game's too.
    life -= amount;
}

}  // namespace starveling
