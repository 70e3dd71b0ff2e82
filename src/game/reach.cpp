// The bounds of a reachable game, and the test of a game read back against them.
#include "game/reach.h"

#include <algorithm>
#include <cstdlib>

#include "game/chest.h"
#include "game/game_over.h"

namespace starveling {

namespace {

// The loop ends the game as soon as it starves, so only a game over has
// starved, and by no more than its last command could cost.
bool life_reachable(std::int32_t life, bool over)
{
    if (life > START_LIFE || life < LIFE_FLOOR) return false;
    return over || !starves(life);
}

std::int64_t distance(std::int32_t x, std::int32_t y)
{
    return std::abs(std::int64_t{x}) + std::abs(std::int64_t{y});
}

// The look view shown at the start and after every step made the player's
// cell and its four neighbours.
bool view_made_here(const GameState& state)
{
    if (find_cell(state.maze, state.pos_x, state.pos_y) == nullptr) return false;
    return std::all_of(direction_offsets.begin(), direction_offsets.end(), [&state](Offset step) {
        return find_cell(state.maze, state.pos_x + step.dx, state.pos_y + step.dy) != nullptr;
    });
}

// A step enters only an open cell; the start may be rock.
bool stands_in_the_open(const GameState& state)
{
    bool at_start = state.pos_x == 0 && state.pos_y == 0;
    return at_start || !cell_is_rock(*find_cell(state.maze, state.pos_x, state.pos_y));
}

// Transfers only move coins, so every pile keeps to the game's totals.
bool coins_within_totals(const GameState& state)
{
    std::array<std::int64_t, COIN_KIND_COUNT> totals{};
    auto add = [&totals](const ItemPile& pile) {
        for (int kind = 0; kind < COIN_KIND_COUNT; ++kind) totals[kind] += pile.coins[kind];
    };
    add(state.inventory);
    // In the store's own order: a sum needs no order, and sorting would cost more than reading.
    for (const auto& [key, chunk] : state.maze.chunks)
        for (std::size_t slot = 0; slot < MAZE_CHUNK_CELLS; ++slot)
            if (cell_is_present(*chunk, slot)) add(chunk->slots[slot].cell.contents);
    for (int kind = 0; kind < COIN_KIND_COUNT; ++kind)
        if (totals[kind] > GAME_COIN_LIMITS[kind]) return false;
    return true;
}

}  // namespace

std::int64_t walk_limit(std::int32_t life_left)
{
    std::int64_t spent = std::int64_t{START_LIFE} - life_left;
    return std::clamp<std::int64_t>(spent, 0, START_LIFE) / STEP_BASE_COST;
}

MazeLimits maze_limits(std::int32_t life_left)
{
    std::int64_t steps = walk_limit(life_left);
    return {static_cast<std::uint32_t>(CHUNKS_PER_VIEW + CHUNKS_PER_STEP * steps),
            steps + VIEW_REACH, static_cast<float>(-(1 + WEAKENING_FLOOR)), NEW_CHEST_STRENGTH,
            PILE_LIMITS};
}

std::string_view unreachable_state(const GameState& state, bool over)
{
    if (!life_reachable(state.life, over))
        return over ? "life is beyond what a game reaches" : "life is below 1 in a game not over";
    if (distance(state.pos_x, state.pos_y) > walk_limit(state.life))
        return "the player stands farther than the life spent can walk";
    if (!view_made_here(state))
        return "the cells around the player are missing: no look view made them";
    if (!stands_in_the_open(state)) return "the player stands in rock";
    if (!coins_within_totals(state)) return "the game holds more coins than its chests can give";
    return {};
}

}  // namespace starveling
