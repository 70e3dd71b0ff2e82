// The maze's generator: its fixed sequences, its range, and reseeding as a restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "core/random.h"
#include "support/draws.h"

namespace starveling::testing {
namespace {

struct SeedVector {
    std::uint32_t seed;
    std::array<int, 6> draws;
};

// The first six draws after seeding; the maze every game is played in hangs on these.
constexpr std::array<SeedVector, 4> seed_vectors{{
    {0, {21379, 22977, 12685, 21509, 25818, 4791}},
    {1, {12064, 30918, 1482, 25475, 7179, 25375}},
    {4098, {13203, 2791, 6240, 32200, 10622, 12870}},
    {4294963200, {13074, 5031, 1833, 30260, 14732, 19435}},
}};

TEST(Random, EachSeedGivesItsFixedSequence)
{
    for (const SeedVector& vector : seed_vectors) {
        random_seed(vector.seed);
        for (std::size_t i = 0; i < vector.draws.size(); ++i)
            EXPECT_EQ(random_next(), vector.draws[i]) << "seed " << vector.seed << ", draw " << i;
    }
}

TEST(Random, ReseedingRestartsTheSequence)
{
    const SeedVector& vector = seed_vectors[2];
    random_seed(vector.seed);
    const std::uint64_t fresh = random_state();
    random_next();
    random_next();
    random_next();
    random_seed(seed_vectors[1].seed);  // another seed in between changes nothing
    random_next();
    random_seed(vector.seed);
    EXPECT_EQ(random_state(), fresh);
    for (int expected : vector.draws) EXPECT_EQ(random_next(), expected);
}

TEST(Random, EveryDrawMovesTheStateOnceAndOnlyDrawsDo)
{
    random_seed(1);
    const std::uint64_t fresh = random_state();
    EXPECT_EQ(random_state(), fresh);  // reading the state is not a draw
    random_next();
    const std::uint64_t once = random_state();
    EXPECT_NE(once, fresh);
    random_next();
    EXPECT_EQ(random_state() - once, once - fresh);  // one fixed step per draw
}

// A million draws reach both ends of 0..32767 and never leave it: a result
// shifted one bit too far or too little would halve or double the range.
TEST(Random, DrawsCoverExactlyZeroTo32767)
{
    EXPECT_EQ(RANDOM_MAX, 32767);
    int lowest = RANDOM_MAX;
    int highest = 0;
    for (std::uint32_t seed : {0u, 4098u, 4294967295u}) {
        random_seed(seed);
        for (int i = 0; i < (1 << 18); ++i) {
            int draw = random_next();
            lowest = std::min(lowest, draw);
            highest = std::max(highest, draw);
        }
    }
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, 32767);
}

TEST(Random, ScriptedDrawsComeFirstAndSurviveAReseed)
{
    random_seed(0);
    const std::uint64_t fresh = random_state();
    random_script_for_tests({7, 32767});
    EXPECT_EQ(random_next(), 7);
    random_seed(0);
    EXPECT_EQ(random_next(), 32767);
    EXPECT_EQ(random_script_left(), 0u);
    EXPECT_EQ(random_state(), fresh);  // scripted draws leave the state alone
    EXPECT_EQ(random_next(), seed_vectors[0].draws[0]);
    random_script_for_tests({});
}

}  // namespace
}  // namespace starveling::testing
