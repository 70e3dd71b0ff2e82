// The maze store and generation: fetching a cell that exists, and drawing a new one.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/random.h"
#include "game/state.h"
#include "maze/generation.h"
#include "maze/store.h"
#include "support.h"

namespace starveling::bench {

namespace {

struct Position {
    std::int32_t x;
    std::int32_t y;
};

// Every position of a side by side square, visited in a scattered order so
// that consecutive lookups do not share a path down the maps.
std::vector<Position> scattered_square(std::int32_t side)
{
    std::vector<Position> positions;
    std::uint32_t count = static_cast<std::uint32_t>(side * side);
    // 40503 is odd and count a power of two, so i * 40503 runs through every index once.
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t index = (i * 40503u) % count;
        positions.push_back({static_cast<std::int32_t>(index % static_cast<std::uint32_t>(side)),
                             static_cast<std::int32_t>(index / static_cast<std::uint32_t>(side))});
    }
    return positions;
}

void BM_CellAtExisting(benchmark::State& state)
{
    start_quiet_game();
    std::vector<Position> positions = scattered_square(static_cast<std::int32_t>(state.range(0)));
    for (Position p : positions) cell_at(maze, p.x, p.y, default_cell, NORTH);
    std::size_t next = 0;
    for (auto _ : state) {
        Position p = positions[next];
        next = next + 1 == positions.size() ? 0 : next + 1;
        benchmark::DoNotOptimize(&cell_at(maze, p.x, p.y, default_cell, NORTH));
    }
    state.counters["cells"] = static_cast<double>(positions.size());
    reset_game_state();
}
BENCHMARK(BM_CellAtExisting)->ArgName("side")->Arg(16)->Arg(64)->Arg(256);

// The neighbour's items are copied into the new cell first, so a neighbour
// with items costs more than an empty one.
void BM_GenerateCell(benchmark::State& state)
{
    MazeCell neighbour;
    neighbour.contents = varied_pile(static_cast<int>(state.range(0)));
    std::int32_t x = 0;
    std::size_t allocations_before = allocation_count();
    for (auto _ : state) {
        MazeCell cell = neighbour;
        random_seed(cell_seed(++x, 0));
        generate_cell(cell, neighbour, EAST);
        benchmark::DoNotOptimize(cell);
    }
    // Without items to copy, only the few cells that draw items of their own
    // may allocate: an empty pile costs nothing.
    state.counters["allocations_per_cell"] =
        benchmark::Counter(static_cast<double>(allocation_count() - allocations_before),
                           benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GenerateCell)->ArgName("neighbour_items")->Arg(0)->Arg(3);

}  // namespace

}  // namespace starveling::bench
