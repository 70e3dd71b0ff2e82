// The look view: the first view of a position nobody has seen, and a view of one already revealed.
#include <benchmark/benchmark.h>

#include "game/state.h"
#include "support.h"
#include "views/look.h"

namespace starveling::bench {

namespace {

// Far enough apart that no two views reveal a common cell.
constexpr std::int32_t FRESH_SPACING = 32;
constexpr int VIEWS_PER_MAZE = 1000;

// Every view is the first at its position: it generates the player's cell and
// everything the reveal reaches. The maze is emptied now and then, untimed, so
// that it stays the size of a real game.
void BM_LookViewNewPosition(benchmark::State& state)
{
    start_quiet_game();
    int views = 0;
    std::size_t generated = 0;
    for (auto _ : state) {
        if (views % VIEWS_PER_MAZE == 0 && views > 0) {
            state.PauseTiming();
            generated += cell_count(maze);
            start_quiet_game();
            state.ResumeTiming();
        }
        pos_x = (views % VIEWS_PER_MAZE) * FRESH_SPACING;
        show_look_view();
        discard_output();
        ++views;
    }
    generated += cell_count(maze);
    state.counters["cells_per_view"] = static_cast<double>(generated) / views;
    reset_game_state();
}
BENCHMARK(BM_LookViewNewPosition);

void BM_LookViewKnownPosition(benchmark::State& state)
{
    start_quiet_game();
    show_look_view();
    discard_output();
    std::size_t allocations_before = allocation_count();
    for (auto _ : state) {
        show_look_view();
        discard_output();
    }
    state.counters["allocations"] =
        benchmark::Counter(static_cast<double>(allocation_count() - allocations_before),
                           benchmark::Counter::kAvgIterations);
    reset_game_state();
}
BENCHMARK(BM_LookViewKnownPosition);

}  // namespace

}  // namespace starveling::bench
