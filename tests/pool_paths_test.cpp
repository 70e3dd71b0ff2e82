// The pool's quick paths against the plain ones: a slot stepped by the pool against its line
// played by hand, and a map moved from the last observation against one read from nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "control/session.h"
#include "core/console.h"
#include "game/state.h"
#include "learning/episode.h"
#include "learning/observation.h"
#include "learning/pool.h"
#include "learning/slots.h"
#include "maze/store.h"
#include "support/game_fixture.h"

namespace starveling::testing {
namespace {

// Worlds whose start opens onto wide ground and the game's own, whose start is a pocket.
constexpr std::uint32_t WORLDS[] = {0, 1, 2, 4};

void expect_same_observation(const Observation& got, const Observation& want)
{
    EXPECT_EQ(got.map, want.map);
    EXPECT_EQ(got.figures, want.figures);
    for (std::size_t j = 0; j < OBSERVED_THINGS; ++j) {
        EXPECT_EQ(got.here[j].worth, want.here[j].worth) << "here " << j;
        EXPECT_EQ(got.here[j].weight, want.here[j].weight) << "here " << j;
        EXPECT_EQ(got.carried[j].worth, want.carried[j].worth) << "carried " << j;
        EXPECT_EQ(got.carried[j].weight, want.carried[j].weight) << "carried " << j;
    }
    EXPECT_EQ(got.here_filled, want.here_filled);
    EXPECT_EQ(got.carried_filled, want.carried_filled);
}

// A slot the mask holds, at random; quit one time in quit_odds, so that games end by it too.
std::int64_t random_slot(const SlotMask& mask, std::mt19937& random, unsigned quit_odds)
{
    static const std::size_t quit = [] {
        for (std::size_t slot = 0; slot < SLOT_FIXED; ++slot)
            if (slot_name(slot) == "quit") return slot;
        return SLOT_COUNT;
    }();
    std::vector<std::size_t> open;
    for (std::size_t slot = 0; slot < SLOT_COUNT; ++slot)
        if (mask[slot] && (slot != quit || random() % quit_odds == 0)) open.push_back(slot);
    if (open.empty()) return static_cast<std::int64_t>(quit);
    return static_cast<std::int64_t>(open[random() % open.size()]);
}

// Programs keep slots by number: the fixed ones are the table's shortest
// lines, and the things' follow, sixteen lying here and sixteen carried.
TEST(Slots, KeepTheirNumbers)
{
    const std::vector<std::pair<std::size_t, std::string>> named{
        {0, "n"},       {1, "s"},        {2, "w"},        {3, "e"},         {4, "open"},
        {5, "get all"}, {6, "drop all"}, {7, "l"},        {8, "i"},         {9, "quit"},
        {10, "get #0"}, {25, "get #15"}, {26, "drop #0"}, {41, "drop #15"},
    };
    EXPECT_EQ(SLOT_COUNT, 42u);
    for (const auto& [slot, name] : named) EXPECT_EQ(slot_name(slot), name) << slot;
}

using PoolPaths = GameTest;

// Any command between two observations: steps (into new ground too), looks,
// gets, drops and chests; each game is played in place, one command apart.
TEST_F(PoolPaths, AMapMovedFromTheLastObservationIsTheMapReadAfresh)
{
    std::mt19937 random(34);
    for (std::uint32_t world : WORLDS) {
        SCOPED_TRACE(world);
        reset_game_state();
        maze.world = world;
        session_start();
        MapMemory memory;
        Observation kept{};
        Observation afresh{};
        std::size_t moved = 0;
        for (int step = 0; step < 600 && !session_over() && !HasFailure(); ++step) {
            std::int32_t x = pos_x;
            std::int32_t y = pos_y;
            std::size_t cells = cell_count(maze);
            observe_since(kept, memory);
            observe(afresh);
            expect_same_observation(kept, afresh);
            SlotMask mask;
            slot_mask(mask);
            std::optional<std::string> line =
                slot_line(static_cast<std::size_t>(random_slot(mask, random, 1000)));
            ASSERT_TRUE(line.has_value());
            session_play_line(*line);
            console_take_output();
            moved += (pos_x != x || pos_y != y) && cell_count(maze) == cells ? 1 : 0;
        }
        // Most checks above are worth little unless the map was often moved rather than read afresh.
        EXPECT_GT(moved, 50u);
    }
}

// A memory of one game is not taken for another's, even for a copy standing
// where it stood with as many cells, one of them changed since.
TEST_F(PoolPaths, AMemoryOfOneGameIsNotTakenForAnother)
{
    maze.world = 1;
    session_start();
    session_play_line("l");
    MapMemory memory;
    Observation kept{};
    observe_since(kept, memory);
    GameState copy = copy_game_state(active_game);
    swap_game_state(copy);
    std::int32_t dx = 1;
    while (dx <= OBSERVED_RADIUS && find_cell(maze, pos_x + dx, pos_y) == nullptr) ++dx;
    ASSERT_LE(dx, OBSERVED_RADIUS);
    MazeCell& changed = cell_at(maze, pos_x + dx, pos_y, MazeCell{}, NORTH);  // it stands
    // Rock turns to an empty tunnel and anything else to rock: its code changes.
    changed.is_wall = cell_is_rock(changed) ? 0 : ROCK_WALL;
    changed.chest_strength = 0;
    changed.contents = {};
    Observation afresh{};
    observe_since(kept, memory);
    observe(afresh);
    expect_same_observation(kept, afresh);
    swap_game_state(copy);
}

// Where the pool writes: every output it has, texts too.
struct Written {
    explicit Written(std::size_t n)
        : reward(n),
          terminated(std::make_unique<bool[]>(n)),
          truncated(std::make_unique<bool[]>(n)),
          life(n),
          x(n),
          y(n),
          worth(n),
          survived(std::make_unique<bool[]>(n)),
          observations(n),
          masks(n)
    {
    }
    PoolOut out()
    {
        return {
            reward.data(), terminated.get(), truncated.get(),     life.data(),  x.data(), y.data(),
            worth.data(),  survived.get(),   observations.data(), masks.data(), &texts,   {}};
    }
    std::vector<double> reward;
    std::unique_ptr<bool[]> terminated;
    std::unique_ptr<bool[]> truncated;
    std::vector<std::int32_t> life;
    std::vector<std::int32_t> x;
    std::vector<std::int32_t> y;
    std::vector<double> worth;
    std::unique_ptr<bool[]> survived;
    std::vector<Observation> observations;
    std::vector<SlotMask> masks;
    std::vector<std::string> texts;
};

// What a game played by hand shows after a turn, read the plain way.
struct Shown {
    EpisodeStep step{};
    std::string text;
    SlotMask mask{};
    Observation observation{};
};

// A game at its step limit offers nothing, as a Game's own mask says.
Shown shown_after(const Episode& episode, EpisodeStep step)
{
    Shown shown{step, std::string(console_peek_output()), {}, {}};
    console_clear_output();
    episode_mask(episode, shown.mask);
    observe(shown.observation);
    return shown;
}

// The hand's game i afresh, or one step of it by the slot's line.
Shown by_hand(Episode& episode, std::optional<std::size_t> slot)
{
    EpisodeTurn turn(episode);
    if (!slot) {
        SessionStanding standing = episode_restart(episode);
        return shown_after(episode, {standing, 0, false, false});
    }
    std::optional<std::string> line = slot_line(*slot);
    if (!line) ADD_FAILURE() << "slot " << *slot << " stands for no line";
    EpisodeStep step = episode_play(episode, line.value_or("l"));
    return shown_after(episode, step);
}

void expect_same_step(Written& written, std::size_t i, const Shown& hand, const Episode& mine,
                      const Episode& theirs)
{
    const EpisodeStep& step = hand.step;
    EXPECT_EQ(written.reward[i], step.reward);
    EXPECT_EQ(written.terminated[i], step.terminated);
    EXPECT_EQ(written.truncated[i], step.truncated);
    EXPECT_EQ(written.life[i], step.standing.life);
    EXPECT_EQ(written.x[i], step.standing.x);
    EXPECT_EQ(written.y[i], step.standing.y);
    EXPECT_EQ(written.worth[i], step.standing.worth);
    EXPECT_EQ(written.survived[i], step.terminated && step.standing.survives);
    EXPECT_EQ(written.texts[i], hand.text);
    EXPECT_EQ(written.masks[i], hand.mask);
    expect_same_observation(written.observations[i], hand.observation);
    EXPECT_EQ(saved_game_bytes(mine.game), saved_game_bytes(theirs.game));
    EXPECT_EQ(mine.steps, theirs.steps);
}

// Random slots of every kind, through autoresets by quit, hunger and the step limit.
TEST_F(PoolPaths, APoolStepsEachGameAsItsSlotsLinePlayedByHand)
{
    constexpr std::size_t games = 3;
    constexpr std::int64_t limit = 70;
    std::mt19937 random(35);
    for (std::uint32_t world : WORLDS) {
        SCOPED_TRACE(world);
        Pool pool = make_pool(games, limit, world);
        Written written(games);
        pool_reset(pool, written.out());
        std::vector<Episode> hand(games);
        std::vector<bool> ended(games, true);
        for (std::size_t i = 0; i < games; ++i) {
            hand[i].max_steps = limit;
            hand[i].world = world;
            SCOPED_TRACE(i);
            expect_same_step(written, i, by_hand(hand[i], std::nullopt), pool.episodes[i], hand[i]);
            ended[i] = false;
        }
        std::vector<std::int64_t> slots(games);
        for (int step = 0; step < 400 && !HasFailure(); ++step) {
            for (std::size_t i = 0; i < games; ++i)
                slots[i] = random_slot(pool.masks[i], random, 40);
            pool_step(pool, slots.data(), written.out());
            for (std::size_t i = 0; i < games; ++i) {
                SCOPED_TRACE(::testing::Message() << "game " << i << ", step " << step);
                std::optional<std::size_t> slot;
                if (!ended[i]) slot = static_cast<std::size_t>(slots[i]);
                Shown shown = by_hand(hand[i], slot);
                expect_same_step(written, i, shown, pool.episodes[i], hand[i]);
                ended[i] = slot && (shown.step.terminated || shown.step.truncated);
            }
        }
    }
}

// The observations as a program is handed them, each field's rows one after
// another, read back as one game's observation.
struct Stacked {
    explicit Stacked(std::size_t n)
        : map(n * OBSERVED_CELLS),
          figures(n * FIGURE_COUNT),
          here(n * OBSERVED_THINGS),
          carried(n * OBSERVED_THINGS),
          here_filled(std::make_unique<bool[]>(n * OBSERVED_THINGS)),
          carried_filled(std::make_unique<bool[]>(n * OBSERVED_THINGS))
    {
        // What the pool leaves unwritten shows, as it would in a fresh array.
        std::fill(map.begin(), map.end(), std::uint8_t{0xA5});
        std::fill(figures.begin(), figures.end(), -1.0);
        std::fill(here.begin(), here.end(), ThingFigures{-1, -1});
        std::fill(carried.begin(), carried.end(), ThingFigures{-1, -1});
        std::fill_n(here_filled.get(), n * OBSERVED_THINGS, true);
        std::fill_n(carried_filled.get(), n * OBSERVED_THINGS, true);
    }
    PoolOut out()
    {
        PoolOut out;
        out.stacked = {map.data(),     figures.data(),    here.data(),
                       carried.data(), here_filled.get(), carried_filled.get()};
        return out;
    }
    Observation game(std::size_t i) const
    {
        Observation got{};
        std::copy_n(map.begin() + i * OBSERVED_CELLS, OBSERVED_CELLS, got.map.begin());
        std::copy_n(figures.begin() + i * FIGURE_COUNT, FIGURE_COUNT, got.figures.begin());
        std::copy_n(here.begin() + i * OBSERVED_THINGS, OBSERVED_THINGS, got.here.begin());
        std::copy_n(carried.begin() + i * OBSERVED_THINGS, OBSERVED_THINGS, got.carried.begin());
        std::copy_n(here_filled.get() + i * OBSERVED_THINGS, OBSERVED_THINGS,
                    got.here_filled.begin());
        std::copy_n(carried_filled.get() + i * OBSERVED_THINGS, OBSERVED_THINGS,
                    got.carried_filled.begin());
        return got;
    }
    std::vector<std::uint8_t> map;
    std::vector<double> figures;
    std::vector<ThingFigures> here;
    std::vector<ThingFigures> carried;
    std::unique_ptr<bool[]> here_filled;
    std::unique_ptr<bool[]> carried_filled;
};

// Rows written in place are the observations written one by one, row i game
// i's and no other's: after resets, steps, autoresets, and a reset of some
// games that leaves the others showing what they showed, one of them never
// started.
TEST_F(PoolPaths, ObservationsWrittenAsStackedRowsAreTheOnesWrittenOneByOne)
{
    constexpr std::size_t games = 4;
    std::mt19937 random(36);
    Pool one_by_one = make_pool(games, 50, 1);
    Pool in_rows = make_pool(games, 50, 1);
    for (Pool* pool : {&one_by_one, &in_rows})
        for (std::size_t i = 0; i < games; ++i) pool->episodes[i].world = WORLDS[i];
    Written written(games);
    Stacked stacked(games);
    auto expect_same_rows = [&](const char* after) {
        for (std::size_t i = 0; i < games; ++i) {
            SCOPED_TRACE(::testing::Message() << after << ", game " << i);
            expect_same_observation(stacked.game(i), written.observations[i]);
        }
    };
    // Game 3 is left alone by the first reset, and shows an observation of nothing.
    const std::vector<bool> all_but_last{true, true, true, false};
    pool_reset_chosen(one_by_one, all_but_last, nullptr, written.out());
    pool_reset_chosen(in_rows, all_but_last, nullptr, stacked.out());
    expect_same_rows("the first reset");
    pool_reset(one_by_one, written.out());
    pool_reset(in_rows, stacked.out());
    expect_same_rows("a reset");
    std::vector<std::int64_t> slots(games);
    for (int step = 0; step < 200 && !HasFailure(); ++step) {
        for (std::size_t i = 0; i < games; ++i)
            slots[i] = random_slot(one_by_one.masks[i], random, 30);
        pool_step(one_by_one, slots.data(), written.out());
        pool_step(in_rows, slots.data(), stacked.out());
        expect_same_rows("a step");
        if (step % 50 == 49) {
            const std::vector<bool> odd{false, true, false, true};
            pool_reset_chosen(one_by_one, odd, nullptr, written.out());
            pool_reset_chosen(in_rows, odd, nullptr, stacked.out());
            expect_same_rows("a reset of some");
        }
    }
}

}  // namespace
}  // namespace starveling::testing
