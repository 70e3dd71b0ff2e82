// Prying the chest in the player's cell open, and the loot it scatters when it bursts.
#pragma once

#include <array>
#include <cstdint>

#include "items/catalogue.h"
#include "maze/cell.h"

namespace starveling {

// Every attempt weakens a chest by u^4 plus this, u a unit draw: by less than 1 + this.
inline constexpr double WEAKENING_FLOOR = 0.1;

void pry_chest();
// A chest's strength after one attempt whose weakening draw is r.
float weakened_strength(float strength, std::int32_t r);
void scatter_loot(MazeCell& cell);

// What bursts gave: their passes (an item or a heap of coins each), their items and their
// coins of each kind; for a range of bursts, the most that any one of them gave of each.
struct LootTally {
    std::int32_t passes = 0;
    std::int32_t items = 0;
    std::array<std::int32_t, COIN_KIND_COUNT> coins{};
    friend bool operator==(const LootTally&, const LootTally&) = default;
};
// The burst that follows a reseed with this seed, as scatter_loot draws it.
LootTally loot_from_seed(std::uint32_t seed);
// The most of each over the seeds from first to before end, each burst on its own. Every burst
// of every world reseeds with one of the 2^32 seeds, so over all of them this is what any
// chest anywhere can give; the runs over parts of the range can go on threads of their own.
LootTally richest_loot(std::uint64_t first_seed, std::uint64_t end_seed);

}  // namespace starveling
