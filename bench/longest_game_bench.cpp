// The longest game, replayed in-process: what the maze costs as it grows, and
// whether a view late in the game is slower than one early on.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <malloc.h>
#include <vector>

#include "control/state.h"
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

double mean_microseconds(const std::vector<double>& seconds, std::size_t from, std::size_t to)
{
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += seconds[i];
    return sum / static_cast<double>(to - from) * 1e6;
}

// Each iteration plays the whole walk from the start-up view to the last step.
// The step times are the move and the view of new territory it triggers.
void BM_LongestGame(benchmark::State& state)
{
    if (!have_walk(state)) return;
    const std::vector<Direction>& walk = longest_walk();
    std::vector<double> step_seconds(walk.size());
    std::size_t cells = 0;
    std::size_t heap = 0;
    for (auto _ : state) {
        start_quiet_game();
        std::size_t heap_before = heap_in_use();
        show_look_view();
        for (std::size_t i = 0; i < walk.size(); ++i) {
            auto start = std::chrono::steady_clock::now();
            take_step(walk[i]);
            step_seconds[i] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            discard_output();
        }
        cells = cell_count();
        heap = heap_in_use() - heap_before;
    }
    state.counters["steps"] = static_cast<double>(walk.size());
    state.counters["cells"] = static_cast<double>(cells);
    state.counters["heap_bytes_per_cell"] = static_cast<double>(heap) / static_cast<double>(cells);
    state.counters["early_step_us"] = mean_microseconds(step_seconds, 0, WINDOW);
    state.counters["late_step_us"] = mean_microseconds(step_seconds, walk.size() - WINDOW, walk.size());
    reset_game_state();
}
BENCHMARK(BM_LongestGame)->Unit(benchmark::kMillisecond);

// Plays the walk up to its end (late) or only its first steps (early), and
// returns the positions of the window of steps just played.
std::vector<Position> play_to(bool late)
{
    const std::vector<Direction>& walk = longest_walk();
    std::size_t end = late ? walk.size() : WINDOW;
    start_quiet_game();
    show_look_view();
    std::vector<Position> visited;
    for (std::size_t i = 0; i < end; ++i) {
        take_step(walk[i]);
        discard_output();
        if (i + WINDOW >= end) visited.push_back({pos_x, pos_y});
    }
    return visited;
}

// Views of positions already revealed, early in the game or at its end: the
// same work on a maze ten times the size.
void BM_KnownViewsOfLongestGame(benchmark::State& state)
{
    if (!have_walk(state)) return;
    bool late = state.range(0) != 0;
    state.SetLabel(late ? "late" : "early");
    std::vector<Position> visited = play_to(late);
    state.counters["cells"] = static_cast<double>(cell_count());
    std::size_t next = 0;
    for (auto _ : state) {
        pos_x = visited[next].x;
        pos_y = visited[next].y;
        next = next + 1 == visited.size() ? 0 : next + 1;
        show_look_view();
        discard_output();
    }
    reset_game_state();
}
BENCHMARK(BM_KnownViewsOfLongestGame)->ArgName("late")->Arg(0)->Arg(1);

}  // namespace

}  // namespace starveling::bench
