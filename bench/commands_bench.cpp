// One command as the loop runs it, from the line to its output, for the commands a long replay is made of.
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "control/commands.h"
#include "game/state.h"
#include "support.h"
#include "views/look.h"

namespace starveling::bench {

namespace {

// At the start of a game west is rock, so "w" is a step refused.
constexpr std::array<const char*, 7> replay_commands{"l", "i",    "la cap", "look at all",
                                                     "w", "help", "what?!"};

void BM_Command(benchmark::State& state)
{
    const std::string line = replay_commands[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(line);
    start_quiet_game();
    show_look_view();
    discard_output();
    for (auto _ : state) {
        dispatch_command(line);
        discard_output();
    }
    reset_game_state();
}
BENCHMARK(BM_Command)->DenseRange(0, replay_commands.size() - 1);

}  // namespace

}  // namespace starveling::bench
