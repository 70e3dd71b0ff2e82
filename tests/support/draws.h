// Pinning the maze's draws in tests: the state a known number of draws leads to, and scripted draws.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/random.h"

// The test binary's generator (support/scripted_random.cpp) has these besides
// what the game's has; tests read random_state() to tell whether an operation drew and how often.
namespace starveling {

// The next draws return these numbers in order, leaving the state where it is,
// and then the generator's own sequence resumes. Reseeding keeps the script, so
// a test can script draws on both sides of a reseed. An empty script removes
// one that is left.
void random_script_for_tests(std::vector<int> draws);
std::size_t random_script_left();

}  // namespace starveling

namespace starveling::testing {

// Reseeds the generator, so read the state under test before calling this.
inline std::uint64_t state_after_draws(std::uint32_t seed, int draws)
{
    random_seed(seed);
    for (int i = 0; i < draws; ++i) random_next();
    return random_state();
}

// After an operation on scripted draws: every scripted number was drawn, and
// no more, since a further draw would have moved the generator away from where
// the last reseed, with `last_seed`, put it.
inline void expect_script_used_exactly(std::uint32_t last_seed)
{
    EXPECT_EQ(random_script_left(), 0u) << "drew fewer numbers than scripted";
    const std::uint64_t now = random_state();
    EXPECT_EQ(now, state_after_draws(last_seed, 0)) << "drew more numbers than scripted";
}

// Drops a script that a failed check left behind, so it cannot leak into the next test.
struct ScriptGuard {
    ScriptGuard() = default;
    ScriptGuard(const ScriptGuard&) = delete;
    ScriptGuard& operator=(const ScriptGuard&) = delete;
    ~ScriptGuard() { random_script_for_tests({}); }
};

}  // namespace starveling::testing
