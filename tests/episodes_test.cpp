// Episodes and pools: quiet games are the same games, worlds, the step limit and autoreset.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "control/session.h"
#include "core/console.h"
#include "learning/episode.h"
#include "learning/pool.h"
#include "learning/slots.h"
#include "maze/cell.h"
#include "support/game_fixture.h"
#include "support/run_game.h"

namespace starveling::testing {
namespace {

std::vector<std::string> script_of(const std::string& name)
{
    std::string script = read_file(test_data("games/" + name + ".in"));
    std::vector<std::string> lines;
    for (std::size_t end; (end = script.find('\n')) != std::string::npos;) {
        lines.push_back(script.substr(0, end));
        script.erase(0, end + 1);
    }
    return lines;
}

class Episodes : public GameTest {};

// A game nobody reads skips its views' drawing; what it plays must not change.
TEST_F(Episodes, AQuietGameIsTheSameGameAndPrintsNothing)
{
    for (const char* name : {"first_steps", "chest_loot", "get_drop", "starved"}) {
        SCOPED_TRACE(name);
        Episode loud;
        Episode quiet;
        auto play = [](Episode& episode, bool silent, auto&& act) {
            console_discard(silent);
            {
                EpisodeTurn turn(episode);
                act(episode);
            }
            console_discard(false);
        };
        play(loud, false, [](Episode& e) { episode_restart(e); });
        play(quiet, true, [](Episode& e) { episode_restart(e); });
        std::vector<std::string> lines = script_of(name);
        ASSERT_GT(lines.size(), 3u);
        for (const std::string& line : lines) {
            if (episode_ended(loud)) break;
            play(loud, false, [&](Episode& e) { episode_play(e, line); });
            play(quiet, true, [&](Episode& e) { episode_play(e, line); });
            EXPECT_EQ(quiet.game.session.output, "");
            EXPECT_NE(loud.game.session.output, "");
            loud.game.session.output.clear();
            EXPECT_EQ(saved_game_bytes(quiet.game), saved_game_bytes(loud.game)) << line;
            EXPECT_EQ(quiet.worth, loud.worth);
        }
    }
}

TEST(Worlds, World0LeavesEverySeedAsItIsAndAnotherMixesIt)
{
    for (std::uint32_t seed : {0u, 1u, 4096u ^ 2u, 0xFFFFFFFFu}) {
        EXPECT_EQ(world_seed(seed, 0), seed);
        EXPECT_NE(world_seed(seed, 1), world_seed(seed, 2));
    }
    // Neighbouring cells of another world get unrelated seeds, not shifted ones.
    EXPECT_NE(world_seed(cell_seed(1, 0), 1) ^ world_seed(cell_seed(0, 0), 1),
              cell_seed(1, 0) ^ cell_seed(0, 0));
}

std::int64_t slot_of(std::string_view line)
{
    for (std::size_t slot = 0; slot < SLOT_COUNT; ++slot)
        if (slot_name(slot) == line) return static_cast<std::int64_t>(slot);
    return -1;
}

struct Stepped {
    std::array<double, 2> reward{};
    std::array<bool, 2> terminated{};
    std::array<bool, 2> truncated{};
    std::array<std::int32_t, 2> life{};
    PoolOut out()
    {
        PoolOut out;
        out.reward = reward.data();
        out.terminated = terminated.data();
        out.truncated = truncated.data();
        out.life = life.data();
        return out;
    }
};

TEST_F(Episodes, APoolTruncatesAtItsLimitAndStartsTheGameAfreshOnTheNextStep)
{
    Pool pool = make_pool(2, 3, 0);
    Stepped stepped;
    pool_reset(pool, stepped.out());
    const std::array<std::int64_t, 2> moves{slot_of("n"), slot_of("e")};
    const std::array<std::int64_t, 2> quit{slot_of("l"), slot_of("quit")};
    pool_step(pool, moves.data(), stepped.out());
    EXPECT_EQ(stepped.life, (std::array<std::int32_t, 2>{999, 999}));
    pool_step(pool, quit.data(), stepped.out());
    EXPECT_EQ(stepped.terminated, (std::array<bool, 2>{false, true}));
    EXPECT_EQ(stepped.truncated, (std::array<bool, 2>{false, false}));
    // Game 1 starts afresh whatever its slot; game 0 reaches its limit.
    pool_step(pool, moves.data(), stepped.out());
    EXPECT_EQ(stepped.truncated, (std::array<bool, 2>{true, false}));
    EXPECT_EQ(stepped.terminated, (std::array<bool, 2>{false, false}));
    EXPECT_EQ(stepped.life, (std::array<std::int32_t, 2>{998, 1000}));
    EXPECT_EQ(pool.episodes[1].steps, 0);
    pool_step(pool, moves.data(), stepped.out());
    EXPECT_EQ(stepped.life, (std::array<std::int32_t, 2>{1000, 999}));
    EXPECT_EQ(stepped.reward, (std::array<double, 2>{0, 0}));
    EXPECT_EQ(pool.episodes[0].steps, 0);
}

TEST_F(Episodes, APoolRefusesAMaskedSlotBeforeAnyGameMoves)
{
    Pool pool = make_pool(2, std::nullopt, 0);
    Stepped stepped;
    pool_reset(pool, stepped.out());
    const std::array<std::int64_t, 2> slots{slot_of("n"), slot_of("open")};
    ASSERT_FALSE(pool.masks[1][static_cast<std::size_t>(slots[1])]);
    EXPECT_THROW(pool_step(pool, slots.data(), stepped.out()), std::invalid_argument);
    const std::array<std::int64_t, 2> out_of_range{slot_of("n"), std::int64_t{SLOT_COUNT}};
    EXPECT_THROW(pool_step(pool, out_of_range.data(), stepped.out()), std::invalid_argument);
    EXPECT_EQ(pool.episodes[0].steps, 0);
}

}  // namespace
}  // namespace starveling::testing
