// The valid actions of one state, for a program that asks for them before every step.
#include <benchmark/benchmark.h>

#include "control/actions.h"
#include "control/completion.h"
#include "game/reach.h"
#include "game/state.h"
#include "maze/store.h"
#include "support.h"
#include "views/look.h"

namespace starveling::bench {

namespace {

// The start cell after its view, with range(0) things lying there and range(1) carried.
void BM_ValidActions(benchmark::State& state)
{
    start_quiet_game();
    show_look_view();
    discard_output();
    player_cell().contents = varied_pile(static_cast<int>(state.range(0)));
    inventory = varied_pile(static_cast<int>(state.range(1)));
    for (auto _ : state) benchmark::DoNotOptimize(valid_actions());
    reset_game_state();
}
BENCHMARK(BM_ValidActions)->Args({0, 0})->Args({3, 5})->Args({5, 20});

// The fullest piles, here and carried, of range(0) items each and the most coins: at the
// limit a saved game is held to, and far past it (a stranger's 20,000 items). valid_actions,
// then a completion of a name, per iteration; the tests hold the names they form per item.
void BM_LargestPiles(benchmark::State& state)
{
    start_quiet_game();
    show_look_view();
    discard_output();
    player_cell().contents = varied_pile(static_cast<int>(state.range(0)));
    player_cell().contents.coins = GAME_COIN_LIMITS;
    inventory = varied_pile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(valid_actions());
        benchmark::DoNotOptimize(complete_command("get "));
    }
    reset_game_state();
}
BENCHMARK(BM_LargestPiles)->Arg(PILE_ITEM_LIMIT)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace starveling::bench
