// Chests: every attempt reseeds from the position, so one chest always draws the
// same numbers; the burst reseeds from the position with the coordinates exchanged.
#include "game/chest.h"

#include <algorithm>
#include <array>

#include "core/console.h"
#include "core/random.h"
#include "game/movement.h"
#include "game/rules.h"
#include "game/state.h"
#include "maze/generation.h"

namespace starveling {

namespace {

constexpr double COIN_HEAP_ODDS = 0.96;
constexpr double ANOTHER_PASS_ODDS = 0.3;

// 600 gold's worth of each kind, 600 / value truncated with the value in
// single precision: hence 999 and not 1000 for silver.
constexpr std::array<int, COIN_KIND_COUNT> heap_limits{60, 600, 999, 1499, 2999, 60000};

constexpr std::uint32_t loot_seed(std::int32_t x, std::int32_t y) { return cell_seed(y, x); }

void weaken(MazeCell& cell)
{
    cell.chest_strength = weakened_strength(cell.chest_strength, random_next());
}

void maybe_sprain()
{
    if (!(unit_draw() > SPRAIN_ODDS)) return;
    const BodyPart& part = body_parts[static_cast<std::size_t>(random_next() & 3)];
    drain_life(static_cast<std::int32_t>(part.number));
    out_text("You sprain your ");
    out_text(part.name);
    out_text("!\n");
}

// 5 * (1 - u^4) with u = r / 2^15 is exact at 64 bits, so only r = 0 reaches 5 (wood).
int coin_kind_for(double u)
{
    Extended x = ext_from_double(u);
    Extended x4 = (x * x) * (x * x);
    return static_cast<int>(ext_trunc(ext_from_int(5) * (ext_from_int(1) - x4)));
}

// The passes of one burst, whatever the draws come from: `unit` gives a unit draw and `next` a
// whole one, `kind_for` reads a unit draw as a coin kind, `item` makes an item and `coins`
// lays down a heap.
template <typename Unit, typename Next, typename Kind, typename AddItem, typename AddCoins>
void loot_passes(Unit unit, Next next, Kind kind_for, AddItem item, AddCoins coins)
{
    do {
        if (unit() > COIN_HEAP_ODDS) {
            int kind = kind_for(unit());
            coins(kind, next() % heap_limits[kind]);
        } else {
            item();
        }
    } while (unit() > ANOTHER_PASS_ODDS);
}

// draw_item's draws: three pairs, a value and how it is reduced.
constexpr int ITEM_DRAWS = 6;

// The coin kind of each whole draw, worked out once by the rule above.
const std::array<std::int8_t, RANDOM_MAX + 1>& coin_kinds_by_draw()
{
    static const std::array<std::int8_t, RANDOM_MAX + 1> kinds = [] {
        std::array<std::int8_t, RANDOM_MAX + 1> table{};
        for (int r = 0; r <= RANDOM_MAX; ++r)
            table[static_cast<std::size_t>(r)] =
                static_cast<std::int8_t>(coin_kind_for(r * 0x1p-15));
        return table;
    }();
    return kinds;
}

// On a generator state of its own, so that many can run at once; a draw is the same
// arithmetic the game's generator makes.
LootTally tally_loot(std::uint32_t seed, const std::array<std::int8_t, RANDOM_MAX + 1>& kinds)
{
    std::uint64_t state = random_seeded_state(seed);
    LootTally tally;
    loot_passes(
        [&] { return random_advance(state) * 0x1p-15; }, [&] { return random_advance(state); },
        [&](double u) { return static_cast<int>(kinds[static_cast<std::size_t>(u * 0x1p15)]); },
        [&] {
            ++tally.passes, ++tally.items;
            for (int i = 0; i < ITEM_DRAWS; ++i) random_advance(state);
        },
        [&](int kind, int count) { ++tally.passes, tally.coins[kind] += count; });
    return tally;
}

}  // namespace

// The blow is a double sum; the difference is formed at extended precision
// and stored in single precision.
float weakened_strength(float strength, std::int32_t r)
{
    double blow = draw_to_the_fourth(r) + WEAKENING_FLOOR;
    return ext_to_float(ext_from_float(strength) - ext_from_double(blow));
}

void pry_chest()
{
    MazeCell& cell = player_cell();
    if (!has_closed_chest(cell)) {
        out_line("Open what? There's nothing openable here.");
        return;
    }
    out_line("You try to pry the chest open.");
    drain_life(PRY_COST);
    weaken(cell);
    maybe_sprain();
    if (has_closed_chest(cell)) {
        out_line("The chest resists your meddling! Try harder.");
        return;
    }
    out_line("The chest bursts into pieces!\nEverything it contained is scattered on the ground.");
    scatter_loot(cell);
}

void scatter_loot(MazeCell& cell)
{
    random_seed(world_seed(loot_seed(pos_x, pos_y), maze.world));
    loot_passes(
        unit_draw, random_next, coin_kind_for,
        [&cell] { cell.contents.items.insert(cell.contents.items.begin(), draw_item()); },
        [&cell](int kind, int count) { cell.contents.coins[kind] += count; });
}

LootTally loot_from_seed(std::uint32_t seed) { return tally_loot(seed, coin_kinds_by_draw()); }

LootTally richest_loot(std::uint64_t first_seed, std::uint64_t end_seed)
{
    const auto& kinds = coin_kinds_by_draw();
    LootTally most;
    for (std::uint64_t seed = first_seed; seed < end_seed; ++seed) {
        LootTally one = tally_loot(static_cast<std::uint32_t>(seed), kinds);
        most.passes = std::max(most.passes, one.passes);
        most.items = std::max(most.items, one.items);
        for (int kind = 0; kind < COIN_KIND_COUNT; ++kind)
            most.coins[kind] = std::max(most.coins[kind], one.coins[kind]);
    }
    return most;
}

}  // namespace starveling
