// What a game can reach from its start, as its rules bound it: the limits a saved game read back is held to.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "game/rules.h"
#include "game/state.h"
#include "items/catalogue.h"
#include "items/pile_bytes.h"
#include "maze/store.h"
#include "maze/store_bytes.h"

namespace starveling {

// Every chest attempt costs PRY_COST and is made with life left, so a game
// makes at most this many, and no more chests than that burst.
inline constexpr std::int32_t CHEST_ATTEMPT_LIMIT = (START_LIFE + PRY_COST - 1) / PRY_COST;

// The most one burst gives, in any world. Every world's bursts reseed the
// generator with one of its 2^32 seeds, and of them all (richest_loot over the
// whole range; a test runs it under the label "slow") the richest makes 62
// passes, and none gives more coins of a kind than these.
inline constexpr std::int32_t LOOT_PASS_LIMIT = 62;
inline constexpr std::array<std::int32_t, COIN_KIND_COUNT> BURST_COIN_LIMITS = {165,  1730,  3276,
                                                                                5607, 14990, 32766};

// The most coins of each kind in a whole game. Coins come only out of chests,
// and a game bursts at most CHEST_ATTEMPT_LIMIT of them, each at its own
// position and so from its own seed: at most that many of the richest bursts.
constexpr std::array<std::int32_t, COIN_KIND_COUNT> game_coin_limits()
{
    std::array<std::int32_t, COIN_KIND_COUNT> limits{};
    for (int kind = 0; kind < COIN_KIND_COUNT; ++kind)
        limits[kind] = CHEST_ATTEMPT_LIMIT * BURST_COIN_LIMITS[kind];
    return limits;
}
inline constexpr std::array<std::int32_t, COIN_KIND_COUNT> GAME_COIN_LIMITS = game_coin_limits();
// Every pile, and its sum with another, stays inside 32 bits. The iterator form,
// since the page's libc++ has no std::ranges::all_of.
static_assert(std::all_of(GAME_COIN_LIMITS.begin(), GAME_COIN_LIMITS.end(),
                          [](std::int32_t coins) { return std::int64_t{2} * coins <= INT32_MAX; }));

// A new cell holds at most two items (copies of its neighbour's first ones
// or of its drawn one).
inline constexpr std::uint32_t GENERATED_ITEM_LIMIT = 2;
// A pile holds what its own cell made and its chest burst, and what was
// brought there: every item taken costs GET_COST_PER_THING, so everything
// taken before the last command is at most START_LIFE / GET_COST_PER_THING
// items, and the last command brings at most one other such pile (whose own
// share is then already counted among what was taken).
inline constexpr std::uint32_t PILE_ITEM_LIMIT =
    START_LIFE / GET_COST_PER_THING + GENERATED_ITEM_LIMIT + LOOT_PASS_LIMIT;

inline constexpr PileLimits PILE_LIMITS{GAME_COIN_LIMITS, PILE_ITEM_LIMIT};

// The most life one command costs: a get that takes every item of a pile and
// every coin of the game one at a time. A game over can have no less life
// than 1 minus this.
constexpr std::int64_t largest_charge()
{
    std::int64_t things = PILE_ITEM_LIMIT;
    for (std::int32_t coins : GAME_COIN_LIMITS) things += coins;
    return GET_COST_PER_THING * things;
}
static_assert(largest_charge() < INT32_MAX);
inline constexpr std::int32_t LIFE_FLOOR = static_cast<std::int32_t>(1 - largest_charge());

// The look view makes cells no farther than this from the player, counted as
// |dx| + |dy|: a neighbour of the last cell on the longest line of sight.
inline constexpr std::int32_t VIEW_REACH = 6;
// So that everything one view makes fits in 2 x 2 chunks, and a step, which
// moves the view by one cell, reaches at most two chunks more.
static_assert(2 * VIEW_REACH + 1 <= MAZE_CHUNK_SIDE);
inline constexpr std::uint32_t CHUNKS_PER_VIEW = 4;
inline constexpr std::uint32_t CHUNKS_PER_STEP = 2;

// The most steps a game with this much life has taken: each costs at least
// STEP_BASE_COST, and each is taken with life left.
std::int64_t walk_limit(std::int32_t life_left);
// What the maze of a game with this much life can hold: cells within its
// walk and a view's reach, chunks its views can have touched.
MazeLimits maze_limits(std::int32_t life_left);

// Why a game read back is not one that a started game reaches, or nothing
// when it is: life, position, the cells the last view made, coins in all.
std::string_view unreachable_state(const GameState& state, bool over);

}  // namespace starveling
