// Many episodes stepped in one call, each started afresh on the step after it ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "learning/episode.h"
#include "learning/observation.h"
#include "learning/slots.h"

namespace starveling {

struct Pool {
    std::vector<Episode> episodes;
    // Each game's mask after its last step: what the next step's slot is checked against.
    std::vector<SlotMask> masks;
    // Ended on the last step: the next step starts it afresh and plays nothing.
    std::vector<bool> ended;
    // Started by a reset, or put in: a pool steps only when all its games are.
    std::vector<bool> started;
    // What each game's last observation saw of its map. Whatever puts another
    // game into an episode than the one the pool last stepped must reset its
    // memory to a new one.
    std::vector<MapMemory> maps;
};

// Where a reset or a step writes, n of each (observations and masks by game);
// a null pointer is not written.
struct PoolOut {
    double* reward = nullptr;
    bool* terminated = nullptr;
    bool* truncated = nullptr;
    std::int32_t* life = nullptr;
    std::int32_t* x = nullptr;
    std::int32_t* y = nullptr;
    double* worth = nullptr;
    bool* survived = nullptr;
    Observation* observations = nullptr;
    SlotMask* masks = nullptr;
    std::vector<std::string>* texts = nullptr;
    // The observations as n rows of each field instead, where observations is
    // null and stacked.map is not: the arrays a program is handed, written in place.
    ObservationRows stacked;
};

Pool make_pool(std::size_t n, std::optional<std::int64_t> max_steps, std::uint32_t world);
// Every game afresh.
void pool_reset(Pool& pool, const PoolOut& out);
// The slot of a game that goes on must be one its mask holds; otherwise this
// throws std::invalid_argument, naming the game, before any game is played.
// A game that ended on the last step is started afresh instead: its slot is
// not looked at, and its reward is 0. A pool with a game never started throws
// std::runtime_error, naming it, and plays nothing.
void pool_step(Pool& pool, const std::int64_t* slots, const PoolOut& out);
// The chosen games afresh, in worlds[i] where worlds is not null; the others
// write what they show now (their standing and observation, no text, and
// nothing at all for a game never started), and survived is false for all.
void pool_reset_chosen(Pool& pool, const std::vector<bool>& chosen, const std::uint32_t* worlds,
                       const PoolOut& out);
// Game i becomes the episode given, which goes on from where it is: ended if
// it is over or at its limit, so that the next step starts it afresh.
void pool_put(Pool& pool, std::size_t i, Episode episode);
// The game a reset would start as game i: what a game never started stands
// for, since it is none a console plays.
Episode pool_fresh_game(const Pool& pool, std::size_t i);

}  // namespace starveling
