// One command as the session plays it, from the line to its output and the next prompt, for the commands a long replay is made of.
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "control/session.h"
#include "support.h"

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
    session_start();
    discard_output();
    for (auto _ : state) {
        session_play_line(line);
        discard_output();
    }
    reset_game_state();
}
BENCHMARK(BM_Command)->DenseRange(0, replay_commands.size() - 1);

}  // namespace

}  // namespace starveling::bench
