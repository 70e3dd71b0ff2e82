// The largest games the saved bounds let in: the sparsest maze read back, the most coins taken
// one at a time. The tests hold the work each does; these are its time.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "control/session.h"
#include "game/reach.h"
#include "game/state.h"
#include "maze/cell.h"
#include "maze/store.h"
#include "support.h"

namespace starveling::bench {

namespace {

void lay_open_cell(Maze& cells, std::int32_t x, std::int32_t y)
{
    cell_at(cells, x, y, MazeCell{}, NORTH) = MazeCell{};
}

// A game over with the most chunks a game can make, one cell in each but those of the start's
// view: the sparsest maze, and the most memory per cell, the bounds let in.
SavedGame sparsest_game(std::uint32_t chunks)
{
    SavedGame game;
    game.state.life = 0;
    game.session.over = true;
    Maze& cells = game.state.maze;
    lay_open_cell(cells, 0, 0);
    for (Offset step : direction_offsets) lay_open_cell(cells, step.dx, step.dy);
    const MazeLimits limits = maze_limits(0);
    const std::int32_t side = MAZE_CHUNK_SIDE;
    const auto span = static_cast<std::int32_t>(limits.reach / side + 1);
    for (std::int32_t cx = -span; cx <= span; ++cx) {
        for (std::int32_t cy = -span; cy <= span && cells.chunks.size() < chunks; ++cy) {
            // The chunk's corner nearest (0, 0).
            std::int32_t x = cx < 0 ? cx * side + side - 1 : cx * side;
            std::int32_t y = cy < 0 ? cy * side + side - 1 : cy * side;
            if (std::abs(x) + std::abs(y) > limits.reach) continue;
            if (!cells.chunks.contains(maze_chunk_key(x, y))) lay_open_cell(cells, x, y);
        }
    }
    return game;
}

// saved_game_from_bytes on the sparsest maze of range(0) sixteenths of the most chunks.
void BM_ReadSparsestMaze(benchmark::State& state)
{
    const auto chunks = static_cast<std::uint32_t>(maze_limits(0).chunks * state.range(0) / 16);
    const std::string bytes = saved_game_bytes(sparsest_game(chunks));
    for (auto _ : state) {
        SavedGameRead read = saved_game_from_bytes(bytes);
        if (!read.game) {
            state.SkipWithError(std::string(read.refusal).c_str());
            break;
        }
        benchmark::DoNotOptimize(read);
    }
    state.counters["chunks"] = chunks;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadSparsestMaze)
    ->ArgName("sixteenths")
    ->Arg(1)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond);

// "ga 1 copper" taking range(0) sixteenths of the most coppers a game holds, one entry each,
// beside the fullest piles of items and every other coin.
void BM_CoinsOneAtATime(benchmark::State& state)
{
    const auto coppers = static_cast<std::int32_t>(GAME_COIN_LIMITS[4] * state.range(0) / 16);
    for (auto _ : state) {
        state.PauseTiming();
        start_quiet_game();
        player_cell().contents = varied_pile(PILE_ITEM_LIMIT);
        player_cell().contents.coins = GAME_COIN_LIMITS;
        player_cell().contents.coins[4] = coppers;
        inventory = varied_pile(PILE_ITEM_LIMIT);
        session_start();
        discard_output();
        state.ResumeTiming();
        session_play_line("ga 1 copper");
    }
    if (inventory.coins[4] != coppers) state.SkipWithError("the coppers were not all taken");
    state.counters["coppers"] = coppers;
    discard_output();
    reset_game_state();
}
BENCHMARK(BM_CoinsOneAtATime)
    ->ArgName("sixteenths")
    ->Arg(1)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace starveling::bench
