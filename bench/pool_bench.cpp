// A pool of games stepped in C++ alone, as bench/python_pool steps it from Python without the binding.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "learning/pool.h"
#include "learning/slots.h"

namespace starveling::bench {

namespace {

constexpr std::size_t GAMES = 64;
constexpr std::size_t LOOK_SLOT = 7;

// Where the pool writes, every flag and figure, and the observations when asked.
struct Written {
    std::array<double, GAMES> reward{};
    std::array<bool, GAMES> terminated{};
    std::array<bool, GAMES> truncated{};
    std::array<std::int32_t, GAMES> life{};
    std::array<std::int32_t, GAMES> x{};
    std::array<std::int32_t, GAMES> y{};
    std::array<double, GAMES> worth{};
    std::array<bool, GAMES> survived{};
    std::vector<Observation> observations = std::vector<Observation>(GAMES);
    PoolOut out(bool observe)
    {
        return {reward.data(), terminated.data(), truncated.data(),
                life.data(),   x.data(),          y.data(),
                worth.data(),  survived.data(),   observe ? observations.data() : nullptr,
                nullptr,       nullptr,           {}};
    }
};

// The walk of bench/python_pool: a step through one of the open exits, at
// random, and a look where there is none. A fixed sequence of draws, so every
// run plays the same games.
void walk_slots(const Pool& pool, std::vector<std::int64_t>& slots, std::uint64_t& draw)
{
    for (std::size_t i = 0; i < GAMES; ++i) {
        std::array<std::int64_t, 4> open{};
        std::size_t count = 0;
        for (std::size_t slot = 0; slot < 4; ++slot)
            if (pool.masks[i][slot]) open[count++] = static_cast<std::int64_t>(slot);
        draw = draw * 6364136223846793005u + 1442695040888963407u;
        slots[i] = count == 0 ? std::int64_t{LOOK_SLOT} : open[(draw >> 33) % count];
    }
}

// range(0): without observations, or with every one. Items are game-steps.
void BM_PoolWalk(benchmark::State& state)
{
    const bool observe = state.range(0) != 0;
    Pool pool = make_pool(GAMES, 2000, 0);
    auto written = std::make_unique<Written>();
    const PoolOut out = written->out(observe);
    pool_reset(pool, out);
    std::vector<std::int64_t> slots(GAMES);
    std::uint64_t draw = 1;
    for (auto _ : state) {
        walk_slots(pool, slots, draw);
        pool_step(pool, slots.data(), out);
        benchmark::DoNotOptimize(written->life.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * GAMES));
}
BENCHMARK(BM_PoolWalk)->Arg(0)->Arg(1);

}  // namespace

}  // namespace starveling::bench
