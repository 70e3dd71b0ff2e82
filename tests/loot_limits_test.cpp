// The loot of a burst counted apart from the game, seed by seed, and the most that any chest of
// any world gives: the figures the saved game's limits are made of.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <ostream>
#include <thread>
#include <vector>

#include "core/random.h"
#include "game/chest.h"
#include "game/reach.h"
#include "game/state.h"
#include "maze/cell.h"
#include "support/draws.h"
#include "support/game_fixture.h"

namespace starveling {

void PrintTo(const LootTally& tally, std::ostream* out)
{
    *out << tally.passes << " passes, " << tally.items << " items, coins";
    for (std::int32_t coins : tally.coins) *out << ' ' << coins;
}

}  // namespace starveling

namespace starveling::testing {
namespace {

LootTally most_of(LootTally a, const LootTally& b)
{
    a.passes = std::max(a.passes, b.passes);
    a.items = std::max(a.items, b.items);
    for (int kind = 0; kind < COIN_KIND_COUNT; ++kind)
        a.coins[kind] = std::max(a.coins[kind], b.coins[kind]);
    return a;
}

// Worked from the rules with the generator's arithmetic alone (SplitMix64 of the seed plus
// the gamma, then of each step; a draw is the top 15 bits), apart from the game's code: a
// pass is a heap when its draw is 31458 or more, the kind 5 (2^60 - r^4) / 2^60 truncated,
// another pass follows a draw of 9831 or more, and an item takes six draws.
TEST(LootTally, SeedsWorkedFromTheRules)
{
    struct Case {
        std::uint32_t seed;
        LootTally tally;
    };
    const std::vector<Case> cases{
        {0, {1, 1, {}}},
        {4096, {3, 3, {}}},
        {4294967295u, {2, 2, {}}},
        {363, {6, 4, {0, 0, 0, 202, 1407, 0}}},
        {565, {13, 11, {6, 0, 0, 0, 2313, 0}}},
        {814, {16, 14, {0, 427, 0, 901, 0, 0}}},
        {3820, {21, 18, {0, 71, 400, 0, 470, 0}}},
        {84987, {6, 2, {0, 419, 907, 62, 869, 0}}},
        // The one draw of 0 that gives wood, and 811 of it.
        {530713, {1, 0, {0, 0, 0, 0, 0, 811}}},
    };
    for (const Case& c : cases) EXPECT_EQ(loot_from_seed(c.seed), c.tally) << "seed " << c.seed;
}

// Over the first 2^16 and 2^20 seeds, worked the same way.
TEST(LootTally, TheRichestOfTheFirstSeedsWorkedFromTheRules)
{
    EXPECT_EQ(richest_loot(0, 1 << 16), (LootTally{36, 36, {64, 1041, 1494, 2517, 9654, 0}}));
    EXPECT_EQ(richest_loot(0, 1 << 20), (LootTally{43, 43, {114, 1222, 1956, 2846, 9654, 30837}}));
    EXPECT_EQ(richest_loot(530713, 530714), loot_from_seed(530713));
    EXPECT_EQ(richest_loot(7, 7), LootTally{});
}

// The tally is the burst the game scatters: the same items and coins, from the seed of the
// chest's position in its world, and the generator left where the burst's draws leave it.
TEST_F(GameTest, TheTallyOfEachSeedIsWhatTheBurstScatters)
{
    for (std::uint32_t world : {0u, 1u, 977u}) {
        maze.world = world;
        for (std::int32_t x = -200; x < 20000; ++x) {
            // The loot seed of (x, 0) is x itself, before the world is mixed in.
            std::uint32_t seed = world_seed(static_cast<std::uint32_t>(x), world);
            pos_x = x;
            pos_y = 0;
            MazeCell cell;
            scatter_loot(cell);
            LootTally tally = loot_from_seed(seed);
            ASSERT_EQ(cell.contents.items.size(), static_cast<std::size_t>(tally.items))
                << "seed " << seed;
            ASSERT_EQ(cell.contents.coins, tally.coins) << "seed " << seed;
            // Two draws a pass and six more an item, or two more a heap: the passes too.
            const int draws = 2 * tally.passes + 6 * tally.items + 2 * (tally.passes - tally.items);
            ASSERT_EQ(random_state(), state_after_draws(seed, draws)) << "seed " << seed;
        }
    }
}

// Every seed there is, on threads: the figures the limits are made of, the most of every
// chest of every world. Runs under the label "slow": some twenty seconds on eight cores.
TEST(LootTallySlow, EverySeedGivesAtMostTheLimitsAndSomeSeedReachesEach)
{
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    constexpr std::uint64_t seeds = std::uint64_t{1} << 32;
    std::vector<LootTally> found(threads);
    std::vector<std::thread> running;
    for (unsigned t = 0; t < threads; ++t)
        running.emplace_back([&found, t, threads] {
            found[t] = richest_loot(seeds * t / threads, seeds * (t + 1) / threads);
        });
    for (std::thread& thread : running) thread.join();
    LootTally most;
    for (const LootTally& part : found) most = most_of(most, part);
    EXPECT_EQ(most.passes, LOOT_PASS_LIMIT);
    EXPECT_EQ(most.coins, BURST_COIN_LIMITS);
    EXPECT_LE(most.items, LOOT_PASS_LIMIT);
    RecordProperty("most_items", most.items);
}

// The game's limits are those of CHEST_ATTEMPT_LIMIT richest bursts, 125 of them, and a pile
// holds what 500 gets bring, two made with its cell and one burst.
TEST(LootLimits, TheGamesLimitsAreThoseOfTheRichestBursts)
{
    EXPECT_EQ(CHEST_ATTEMPT_LIMIT, 125);
    EXPECT_EQ(GAME_COIN_LIMITS, (std::array<std::int32_t, COIN_KIND_COUNT>{
                                    20625, 216250, 409500, 700875, 1873750, 4095750}));
    EXPECT_EQ(PILE_ITEM_LIMIT, 500u + 2u + 62u);
    // The limits of the saved games made before only widen: those had 8192, 131072, 262144,
    // 524288, 1048576 and 131072.
    const std::array<std::int32_t, COIN_KIND_COUNT> before{8192,   131072,  262144,
                                                           524288, 1048576, 131072};
    for (int kind = 0; kind < COIN_KIND_COUNT; ++kind)
        EXPECT_GE(GAME_COIN_LIMITS[kind], before[kind]) << coin_kinds[kind].name;
}

}  // namespace
}  // namespace starveling::testing
