// The maze's one pseudo-random sequence: reseeded from coordinates, 15-bit draws.
#pragma once

#include <cstdint>

namespace starveling {

inline constexpr int RANDOM_MAX = 32767;

// SplitMix64 with the seed itself hashed first: neighbouring coordinates give
// neighbouring seeds, and without the hash their first draws would correlate.
void random_seed(std::uint32_t seed);
int random_next();

// The raw state, so tests can tell whether an operation drew and how often.
std::uint64_t random_state();

}  // namespace starveling
