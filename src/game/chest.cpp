// Chests: every attempt reseeds from the position, so one chest always draws the
// same numbers; the burst reseeds from the position with the coordinates exchanged.
#include "game/chest.h"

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
int draw_coin_kind()
{
    Extended u = ext_from_double(unit_draw());
    Extended u4 = (u * u) * (u * u);
    return static_cast<int>(ext_trunc(ext_from_int(5) * (ext_from_int(1) - u4)));
}

void add_coin_heap(MazeCell& cell)
{
    int kind = draw_coin_kind();
    cell.contents.coins[kind] += random_next() % heap_limits[kind];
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
    do {
        if (unit_draw() > COIN_HEAP_ODDS)
            add_coin_heap(cell);
        else
            cell.contents.items.insert(cell.contents.items.begin(), draw_item());
    } while (unit_draw() > ANOTHER_PASS_ODDS);
}

}  // namespace starveling
