// The maze's one pseudo-random sequence: reseeded from coordinates, 15-bit draws.
#pragma once

#include <cstdint>

namespace starveling {

inline constexpr int RANDOM_MAX = 32767;

// Where the state the draws move lives. The game's record (game/state.h) hands
// over its own field at start, so that a game set aside takes its sequence
// with it; until then the draws move a state of core's own, and core links and
// runs alone. The draws and their arithmetic stay here, below everything that draws.
void random_keep_state_in(std::uint64_t& state);

void random_seed(std::uint32_t seed);
int random_next();
std::uint64_t random_state();
void random_restore(std::uint64_t saved);

// SplitMix64 with the seed itself hashed first: neighbouring coordinates give
// neighbouring seeds, and without the hash their first draws would correlate.
// The arithmetic stands here, apart from the one state it runs on, so that
// whoever holds a state draws the game's numbers from it.
inline constexpr std::uint64_t RANDOM_GAMMA = 0x9E3779B97F4A7C15ULL;

constexpr std::uint64_t random_mix(std::uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

constexpr std::uint64_t random_seeded_state(std::uint32_t seed)
{
    return random_mix(std::uint64_t{seed} + RANDOM_GAMMA);
}

// The draw is the top 15 bits of the mixed state.
constexpr int random_advance(std::uint64_t& state)
{
    state += RANDOM_GAMMA;
    return static_cast<int>(random_mix(state) >> 49);
}

}  // namespace starveling
