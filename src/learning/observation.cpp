// Observations: the game's own state read through find_cell and the catalogue, never its text.
#include "learning/observation.h"

#include "core/extended.h"
#include "game/game_over.h"
#include "game/movement.h"
#include "game/state.h"
#include "items/catalogue.h"
#include "items/things.h"
#include "maze/store.h"
#include "views/look.h"

namespace starveling {

namespace {

std::uint8_t code_of(const MazeCell& cell)
{
    switch (map_glyph(cell)) {
    case '#': return ROCK;
    case 'c': return CHEST;
    case 'i': return THINGS;
    default: return TUNNEL;
    }
}

ThingFigures thing_figures(const ItemPile& pile, PileThing thing)
{
    if (thing.is_item) {
        const Item& item = pile.items[thing.item];
        return {ext_to_double(item_value(item)), static_cast<double>(item_weight(item))};
    }
    ItemPile heap;
    heap.coins[thing.coin_kind] = pile.coins[thing.coin_kind];
    return {ext_to_double(coin_value(thing.coin_kind, heap.coins[thing.coin_kind])),
            ext_to_double(pile_weight(heap))};
}

void observe_map(Observation& out)
{
    out.map.fill(UNSEEN);
    visit_cells_in(maze, pos_x - OBSERVED_RADIUS, pos_y - OBSERVED_RADIUS, OBSERVED_SIDE,
                   OBSERVED_SIDE,
                   [&out](std::size_t i, const MazeCell& cell) { out.map[i] = code_of(cell); });
}

// A row for each thing of the pile, in the order the slots name them.
std::size_t describe_things(const ItemPile& pile, std::array<ThingFigures, OBSERVED_THINGS>& things,
                            std::array<bool, OBSERVED_THINGS>& filled)
{
    things.fill({0, 0});
    filled.fill(false);
    std::size_t count = 0;
    visit_things(pile, [&](PileThing thing) {
        if (count < OBSERVED_THINGS) {
            things[count] = thing_figures(pile, thing);
            filled[count] = true;
        }
        ++count;
    });
    return count;
}

}  // namespace

void observe(Observation& out)
{
    observe_map(out);
    const MazeCell& here = player_cell_as_made();
    std::size_t lying = describe_things(here.contents, out.here, out.here_filled);
    std::size_t carried = describe_things(inventory, out.carried, out.carried_filled);
    out.figures[LIFE] = life;
    out.figures[X] = pos_x;
    out.figures[Y] = pos_y;
    out.figures[WORTH_CARRIED] = carried_worth();
    out.figures[WEIGHT_CARRIED] = ext_to_double(pile_weight(inventory));
    out.figures[STEP_COST] = step_cost();
    out.figures[THINGS_HERE] = static_cast<double>(lying);
    out.figures[THINGS_CARRIED] = static_cast<double>(carried);
}

}  // namespace starveling
