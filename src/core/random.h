// The maze's one pseudo-random sequence: reseeded from coordinates, 15-bit draws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace starveling {

inline constexpr int RANDOM_MAX = 32767;

// SplitMix64 with the seed itself hashed first: neighbouring coordinates give
// neighbouring seeds, and without the hash their first draws would correlate.
void random_seed(std::uint32_t seed);
int random_next();

// The raw state, so tests can tell whether an operation drew and how often.
std::uint64_t random_state();

// Test hook, never called by the game: the next draws return these numbers in
// order, leaving the state where it is, and then the generator's own sequence
// resumes. Reseeding keeps the script, so a test can script draws on both
// sides of a reseed. An empty script removes one that is left.
void random_script_for_tests(std::vector<int> draws);
std::size_t random_script_left();

}  // namespace starveling
