// Items: finding one typed name in a large pile, and moving a whole large pile.
#include <benchmark/benchmark.h>

#include <array>
#include <string_view>

#include "game/state.h"
#include "game/transfer.h"
#include "items/matching.h"
#include "support.h"

namespace starveling::bench {

namespace {

constexpr int PILE_SIZE = 100;

// From the cheapest search to the dearest: a full name found in the second
// form tried, a count, a bare kind (found only in the last form), and a miss,
// which tries every form on every item.
constexpr std::array<std::string_view, 4> typed_names{"an excellent gold cap", "cap 7", "overalls",
                                                      "unicorn"};

void BM_MatchItem(benchmark::State& state)
{
    ItemPile pile = varied_pile(PILE_SIZE);
    std::string_view name = typed_names[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(std::string(name));
    for (auto _ : state) benchmark::DoNotOptimize(match_item(pile, name, false, 0));
}
BENCHMARK(BM_MatchItem)->DenseRange(0, typed_names.size() - 1);

// What "get all" does with a pile of a hundred items: each item is found at
// the front, named, and moved to the front of the destination.
void BM_TransferAll(benchmark::State& state)
{
    start_quiet_game();
    const ItemPile pile = varied_pile(PILE_SIZE);
    ItemPile source;
    ItemPile destination;
    for (auto _ : state) {
        source = pile;
        destination.items.clear();
        benchmark::DoNotOptimize(transfer_items(source, destination, "", true));
    }
    reset_game_state();
}
BENCHMARK(BM_TransferAll);

}  // namespace

}  // namespace starveling::bench
