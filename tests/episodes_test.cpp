// Episodes and pools: quiet games are the same games, worlds, the step limit and autoreset.
#include <gtest/gtest.h>

#include <algorithm>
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

// Plays whole games through the episode and pool interfaces and checks them against recordings,
// against each other and against life and step counts worked out by hand. An episode has to hold
// the turn while its game is restarted or played: either an EpisodeTurn takes it for one scope, or
// episode_take_turn takes it until another game does. The pool tests turn command names into
// slots, step two games at once and read the results back from plain arrays. A game that has ended
// spends its next pool step on starting afresh, so the slot given for that step is not played.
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
            // Discarding is switched on before the turn opens and off only after the inner scope
            // has closed it, so it covers the taking and giving back of the turn as well as the
            // play itself.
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
            // A script may go on after its game has ended, and an ended episode is not played
            // further.
            if (episode_ended(loud)) break;
            play(loud, false, [&](Episode& e) { episode_play(e, line); });
            play(quiet, true, [&](Episode& e) { episode_play(e, line); });
            EXPECT_EQ(quiet.game.session.output, "");
            EXPECT_NE(loud.game.session.output, "");
            // Emptied after each line, so that what one line printed cannot pass for the output of
            // the next.
            loud.game.session.output.clear();
            EXPECT_EQ(saved_game_bytes(quiet.game), saved_game_bytes(loud.game)) << line;
            EXPECT_EQ(quiet.worth, loud.worth);
        }
    }
}

// The last check rules out a mix that merely XORs each seed with a number drawn from the world:
// that number would cancel between the two cells and leave both sides equal.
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

// The slot whose name is exactly this line, found by a search through them all. A name that no
// slot has gives -1, which lies outside the valid range of 0 to SLOT_COUNT - 1.
std::int64_t slot_of(std::string_view line)
{
    for (std::size_t slot = 0; slot < SLOT_COUNT; ++slot)
        if (slot_name(slot) == line) return static_cast<std::int64_t>(slot);
    return -1;
}

// Receives the results of a pool of at most two games, one element per game. The PoolOut from
// out() only points into these arrays, so the object must stay in place and outlive the call that
// writes to it.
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

// A game keeps its turn until another takes it: two recorded games played a
// line each in turn, never set aside in between, print their recordings, and
// a pool's turn in the middle changes neither.
TEST_F(Episodes, GamesThatKeepTheirTurnUntilAnotherTakesItEachGiveTheirRecording)
{
    const std::array<std::string, 2> names{"first_steps", "chest_loot"};
    std::array<Episode, 2> episodes;
    std::array<std::vector<std::string>, 2> lines{script_of(names[0]), script_of(names[1])};
    std::array<std::string, 2> printed;
    Pool pool = make_pool(1, std::nullopt, 0);
    Stepped stepped;
    for (std::size_t i = 0; i < 2; ++i) {
        episode_take_turn(episodes[i]);
        episode_restart(episodes[i]);
        printed[i] = output();
    }
    for (std::size_t next = 0; next < std::max(lines[0].size(), lines[1].size()); ++next) {
        for (std::size_t i = 0; i < 2; ++i) {
            // The scripts may differ in length, and a game may end before its script does; the
            // other one then plays on alone.
            if (next >= lines[i].size() || episode_ended(episodes[i])) continue;
            episode_take_turn(episodes[i]);
            episode_play(episodes[i], lines[i][next]);
            printed[i] += output();
        }
        if (next % 7 == 3) pool_reset(pool, stepped.out());
    }
    for (std::size_t i = 0; i < 2; ++i) {
        episode_take_turn(episodes[i]);
        // Ending the input can print a last piece of text, which belongs to the recording, so it
        // is collected before the comparison.
        session_end_input();
        printed[i] += output();
        EXPECT_EQ(printed[i], read_file(test_data("games/" + names[i] + ".out"))) << names[i];
        // Set aside, an episode holds its own game, ended, and its turn is no one's.
        episode_set_aside(episodes[i]);
        EXPECT_TRUE(episodes[i].game.session.over);
        EXPECT_TRUE(episode_ended(episodes[i]));
        EXPECT_FALSE(episode_in_turn(episodes[i]));
    }
}

TEST_F(Episodes, APoolTruncatesAtItsLimitAndStartsTheGameAfreshOnTheNextStep)
{
    Pool pool = make_pool(2, 3, 0);
    Stepped stepped;
    pool_reset(pool, stepped.out());
    const std::array<std::int64_t, 2> moves{slot_of("n"), slot_of("e")};
    const std::array<std::int64_t, 2> quit{slot_of("l"), slot_of("quit")};
    pool_step(pool, moves.data(), stepped.out());
    // Both games started with 1000 life, and the move cost each of them one.
    EXPECT_EQ(stepped.life, (std::array<std::int32_t, 2>{999, 999}));
    pool_step(pool, quit.data(), stepped.out());
    EXPECT_EQ(stepped.terminated, (std::array<bool, 2>{false, true}));
    EXPECT_EQ(stepped.truncated, (std::array<bool, 2>{false, false}));
    // Game 1 starts afresh whatever its slot; game 0 reaches its limit.
    pool_step(pool, moves.data(), stepped.out());
    EXPECT_EQ(stepped.truncated, (std::array<bool, 2>{true, false}));
    EXPECT_EQ(stepped.terminated, (std::array<bool, 2>{false, false}));
    // Game 0 has moved, looked and moved again: 1000 - 1 - 0 - 1 = 998. Game 1 quit on the step
    // before, so its "e" is passed over and it stands at a full 1000.
    EXPECT_EQ(stepped.life, (std::array<std::int32_t, 2>{998, 1000}));
    EXPECT_EQ(pool.episodes[1].steps, 0);
    pool_step(pool, moves.data(), stepped.out());
    // The roles are now swapped: game 0 was truncated and restarts at 1000, while game 1 makes the
    // first move of its new game.
    EXPECT_EQ(stepped.life, (std::array<std::int32_t, 2>{1000, 999}));
    EXPECT_EQ(stepped.reward, (std::array<double, 2>{0, 0}));
    EXPECT_EQ(pool.episodes[0].steps, 0);
}

// A limit of 3: the third step is truncated, not the second, and ends the episode; a restart,
// after the limit or in the middle of an episode, starts again at step 0 with three to go.
TEST_F(Episodes, ANewEpisodeStartsAtStep0AndTruncatesExactlyAtItsLimit)
{
    Episode episode;
    episode.max_steps = 3;
    // The turn is given back after every line, so the step count has to last in the episode from
    // one call to the next.
    auto play = [&episode](std::string_view line) {
        EpisodeTurn turn(episode);
        return episode_play(episode, line).truncated;
    };
    auto restart = [&episode] {
        EpisodeTurn turn(episode);
        episode_restart(episode);
    };
    // The second round restarts an episode that its limit has ended.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        restart();
        EXPECT_EQ(episode.steps, 0);
        EXPECT_FALSE(episode_ended(episode));
        EXPECT_FALSE(play("l"));
        EXPECT_FALSE(play("l"));
        EXPECT_FALSE(episode_ended(episode));
        EXPECT_TRUE(play("l"));
        EXPECT_EQ(episode.steps, 3);
        EXPECT_TRUE(episode_ended(episode));
    }
    restart();
    EXPECT_FALSE(play("l"));
    // Restarted with one step already played. Were that step still counted, the second of the next
    // three lines would be the third step and come back truncated.
    restart();
    EXPECT_EQ(episode.steps, 0);
    EXPECT_FALSE(play("l"));
    EXPECT_FALSE(play("l"));
    EXPECT_TRUE(play("l"));
}

TEST_F(Episodes, APoolRefusesAMaskedSlotBeforeAnyGameMoves)
{
    Pool pool = make_pool(2, std::nullopt, 0);
    Stepped stepped;
    pool_reset(pool, stepped.out());
    // The refused slot belongs to game 1 while game 0 has a valid move. Checking and playing game
    // by game would move game 0 before the throw, and its step count would no longer be 0.
    const std::array<std::int64_t, 2> slots{slot_of("n"), slot_of("open")};
    ASSERT_FALSE(pool.masks[1][static_cast<std::size_t>(slots[1])]);
    EXPECT_THROW(pool_step(pool, slots.data(), stepped.out()), std::invalid_argument);
    // SLOT_COUNT is one past the last slot, the smallest number that is too large.
    const std::array<std::int64_t, 2> out_of_range{slot_of("n"), std::int64_t{SLOT_COUNT}};
    EXPECT_THROW(pool_step(pool, out_of_range.data(), stepped.out()), std::invalid_argument);
    EXPECT_EQ(pool.episodes[0].steps, 0);
}

TEST_F(Episodes, APoolStepsOnlyOnceEveryGameIsStarted)
{
    Pool pool = make_pool(2, std::nullopt, 0);
    Stepped stepped;
    const std::array<std::int64_t, 2> moves{slot_of("n"), slot_of("e")};
    EXPECT_THROW(pool_step(pool, moves.data(), stepped.out()), std::runtime_error);
    pool_reset_chosen(pool, {true, false}, nullptr, stepped.out());
    // Game 1 has not been started and shows a life of 0.
    EXPECT_EQ(stepped.life, (std::array<std::int32_t, 2>{1000, 0}));
    EXPECT_THROW(pool_step(pool, moves.data(), stepped.out()), std::runtime_error);
    EXPECT_EQ(pool.episodes[0].steps, 0);
    // Starting game 1 leaves game 0 as it was, and with both started the same moves are now
    // accepted.
    pool_reset_chosen(pool, {false, true}, nullptr, stepped.out());
    pool_step(pool, moves.data(), stepped.out());
    EXPECT_EQ(stepped.life, (std::array<std::int32_t, 2>{999, 999}));
}

TEST_F(Episodes, APartialResetStartsTheChosenGamesInTheirNewWorldsAndLeavesTheRest)
{
    Pool pool = make_pool(2, std::nullopt, 0);
    Stepped stepped;
    pool_reset(pool, stepped.out());
    const std::array<std::int64_t, 2> moves{slot_of("n"), slot_of("e")};
    pool_step(pool, moves.data(), stepped.out());
    // There is a world for each game, chosen or not. The 5 stands at game 0, which is not chosen
    // and so stays in world 0.
    const std::array<std::uint32_t, 2> worlds{5, 7};
    pool_reset_chosen(pool, {false, true}, worlds.data(), stepped.out());
    EXPECT_EQ(stepped.life, (std::array<std::int32_t, 2>{999, 1000}));
    EXPECT_EQ(pool.episodes[0].steps, 1);
    EXPECT_EQ(pool.episodes[0].world, 0u);
    EXPECT_EQ(pool.episodes[1].steps, 0);
    EXPECT_EQ(pool.episodes[1].world, 7u);
}

TEST_F(Episodes, AGamePutInGoesOnAndOneThatIsOverStartsAfreshOnTheNextStep)
{
    Pool pool = make_pool(2, std::nullopt, 0);
    Stepped stepped;
    pool_reset(pool, stepped.out());
    Episode walked;
    Episode over;
    for (Episode* episode : {&walked, &over}) {
        // The turn closes at the end of each pass, so both episodes hold their own games again
        // before they are moved into the pool.
        EpisodeTurn turn(*episode);
        episode_restart(*episode);
        episode_play(*episode, episode == &over ? "quit" : "n");
        console_clear_output();
    }
    pool_put(pool, 0, std::move(walked));
    pool_put(pool, 1, std::move(over));
    EXPECT_FALSE(pool.ended[0]);
    EXPECT_TRUE(pool.ended[1]);
    const std::array<std::int64_t, 2> moves{slot_of("s"), slot_of("e")};
    pool_step(pool, moves.data(), stepped.out());
    // The walked game had 999 life after its "n" and pays one more for the "s", its second step.
    // The one that quit restarts instead of playing "e", hence 1000 life and step 0.
    EXPECT_EQ(stepped.life, (std::array<std::int32_t, 2>{998, 1000}));
    EXPECT_EQ(pool.episodes[0].steps, 2);
    EXPECT_EQ(pool.episodes[1].steps, 0);
}

}  // namespace
}  // namespace starveling::testing
