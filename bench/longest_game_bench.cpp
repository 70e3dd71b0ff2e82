// The longest game, replayed in-process: what the maze costs as it grows, and
// whether a view late in the game is slower than one early on.
#include <benchmark/benchmark.h>

#include <chrono>
#include <malloc.h>
#include <vector>

#include "game/state.h"
#include "support.h"
#include "views/look.h"

namespace starveling::bench {

namespace {

// How many steps count as early, and as late.
constexpr std::size_t WINDOW = 100;

struct Position {
    std::int32_t x;
    std::int32_t y;
};

bool have_walk(benchmark::State& state)
{
    if (longest_walk().size() >= 2 * WINDOW) return true;
    state.SkipWithError("needs --walk=FILE with the longest game's steps; bench/replay writes one");
    return false;
}

std::size_t heap_in_use() { return mallinfo2().uordblks; }

// The mean time of one step from steps from to to, over every game played.
double mean_microseconds(const std::vector<double>& seconds, std::size_t from, std::size_t to,
                         const benchmark::State& state)
{
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += seconds[i];
    return sum / static_cast<double>(to - from) / static_cast<double>(state.iterations()) * 1e6;
}

// Each iteration plays the whole walk from the start-up view to the last step.
// The step times are the move and the view of new territory it triggers.
void BM_LongestGame(benchmark::State& state)
{
    if (!have_walk(state)) return;
    const std::vector<Direction>& walk = longest_walk();
    std::vector<double> step_seconds(walk.size());  // summed over the games played
    std::size_t cells = 0;
    std::size_t heap = 0;
    for (auto _ : state) {
        start_quiet_game();
        std::size_t heap_before = heap_in_use();
        show_look_view();
        for (std::size_t i = 0; i < walk.size(); ++i) {
            auto start = std::chrono::steady_clock::now();
            take_step(walk[i]);
            step_seconds[i] +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            discard_output();
        }
        cells = cell_count(maze);
        heap = heap_in_use() - heap_before;
    }
    state.counters["steps"] = static_cast<double>(walk.size());
    state.counters["cells"] = static_cast<double>(cells);
    state.counters["heap_bytes_per_cell"] = static_cast<double>(heap) / static_cast<double>(cells);
    state.counters["early_step_us"] = mean_microseconds(step_seconds, 0, WINDOW, state);
    state.counters["late_step_us"] =
        mean_microseconds(step_seconds, walk.size() - WINDOW, walk.size(), state);
    reset_game_state();
}
BENCHMARK(BM_LongestGame)->Unit(benchmark::kMillisecond);

// A game stopped early or at its end: its maze, and the positions of the
// last steps before the stop.
struct PlayedGame {
    Maze maze;
    std::vector<Position> window;
};

PlayedGame play_to(std::size_t end)
{
    const std::vector<Direction>& walk = longest_walk();
    start_quiet_game();
    show_look_view();
    PlayedGame game;
    for (std::size_t i = 0; i < end; ++i) {
        take_step(walk[i]);
        discard_output();
        if (i + WINDOW >= end) game.window.push_back({pos_x, pos_y});
    }
    std::swap(game.maze, maze);
    return game;
}

double view_seconds(PlayedGame& game, std::size_t i)
{
    std::swap(game.maze, maze);
    pos_x = game.window[i].x;
    pos_y = game.window[i].y;
    auto start = std::chrono::steady_clock::now();
    show_look_view();
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    discard_output();
    std::swap(game.maze, maze);
    return seconds;
}

// Views of positions already revealed, in the maze of the first steps and in
// the maze at the end of the game, taken in turn so that both see the same
// load on the machine.
void BM_KnownViewsOfLongestGame(benchmark::State& state)
{
    if (!have_walk(state)) return;
    PlayedGame early = play_to(WINDOW);
    PlayedGame late = play_to(longest_walk().size());
    double early_seconds = 0;
    double late_seconds = 0;
    std::size_t next = 0;
    for (auto _ : state) {
        early_seconds += view_seconds(early, next);
        late_seconds += view_seconds(late, next);
        next = next + 1 == WINDOW ? 0 : next + 1;
    }
    double views = static_cast<double>(state.iterations());
    state.counters["early_cells"] = static_cast<double>(cell_count(early.maze));
    state.counters["late_cells"] = static_cast<double>(cell_count(late.maze));
    state.counters["early_view_ns"] = early_seconds / views * 1e9;
    state.counters["late_view_ns"] = late_seconds / views * 1e9;
    state.counters["late_to_early"] = late_seconds / early_seconds;
    reset_game_state();
}
BENCHMARK(BM_KnownViewsOfLongestGame);

}  // namespace

}  // namespace starveling::bench
