// Observations: the game's own state read through find_cell and the catalogue, never its text.
#include "learning/observation.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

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

void observe_map(std::uint8_t* map)
{
    std::fill_n(map, OBSERVED_CELLS, UNSEEN);
    visit_cells_in(maze, pos_x - OBSERVED_RADIUS, pos_y - OBSERVED_RADIUS, OBSERVED_SIDE,
                   OBSERVED_SIDE,
                   [map](std::size_t i, const MazeCell& cell) { map[i] = code_of(cell); });
}

// Where (x, y) falls in the map centred on the player, or nothing outside it.
std::optional<std::size_t> map_index(std::int32_t x, std::int32_t y)
{
    std::int64_t column = std::int64_t{x} - pos_x + OBSERVED_RADIUS;
    std::int64_t row = std::int64_t{y} - pos_y + OBSERVED_RADIUS;
    constexpr auto side = static_cast<std::int64_t>(OBSERVED_SIDE);
    if (column < 0 || column >= side || row < 0 || row >= side) return std::nullopt;
    return static_cast<std::size_t>(row * side + column);
}

// The map moved by one cell (dx, dy) with the player, in place; the edge
// brought in is looked at, in a strip of the maze one cell wide. Row by row,
// a move by one is one shift of the whole map: what a row's end takes from
// the next row's start (or its start from the row before's end) is the edge.
void move_map(std::array<std::uint8_t, OBSERVED_CELLS>& map, std::int32_t dx, std::int32_t dy)
{
    constexpr auto side = static_cast<std::int32_t>(OBSERVED_SIDE);
    const std::ptrdiff_t shift = std::ptrdiff_t{dy} * side + dx;
    const auto moved = static_cast<std::size_t>(std::abs(shift));
    if (shift > 0)
        std::memmove(map.data(), map.data() + moved, OBSERVED_CELLS - moved);
    else
        std::memmove(map.data() + moved, map.data(), OBSERVED_CELLS - moved);
    const std::int32_t column = dx > 0 ? side - 1 : 0;
    const std::int32_t row = dy > 0 ? side - 1 : 0;
    const std::int32_t width = dx != 0 ? 1 : side;
    const std::int32_t height = dy != 0 ? 1 : side;
    const std::size_t origin =
        static_cast<std::size_t>(row) * OBSERVED_SIDE + static_cast<std::size_t>(column);
    const std::size_t stride = dx != 0 ? OBSERVED_SIDE : 1;
    for (std::size_t i = 0; i < OBSERVED_SIDE; ++i) map[origin + i * stride] = UNSEEN;
    visit_cells_in(
        maze, pos_x - OBSERVED_RADIUS + column, pos_y - OBSERVED_RADIUS + row, width, height,
        [&](std::size_t i, const MazeCell& cell) { map[origin + i * stride] = code_of(cell); });
}

// The cell the player stood in when memory was kept is asked for again: it
// must be the very cell seen then, or this is not the game memory kept. here
// is the player's cell now, if it stands.
void observe_map_since(std::uint8_t* map, MapMemory& memory, const MazeCell* here)
{
    std::int64_t dx = std::int64_t{pos_x} - memory.x;
    std::int64_t dy = std::int64_t{pos_y} - memory.y;
    const MazeCell* stood = find_cell(maze, memory.x, memory.y);
    bool same_game = memory.kept && stood != nullptr && stood == memory.stood &&
                     memory.cells == cell_count(maze);
    if (!same_game || std::abs(dx) + std::abs(dy) > 1) {
        observe_map(memory.map.data());
    } else {
        if (dx != 0 || dy != 0)
            move_map(memory.map, static_cast<std::int32_t>(dx), static_cast<std::int32_t>(dy));
        // Within the map: the player moved by one at most.
        if (std::optional<std::size_t> at = map_index(memory.x, memory.y))
            memory.map[*at] = code_of(*stood);
    }
    memory.kept = true;
    memory.x = pos_x;
    memory.y = pos_y;
    memory.cells = cell_count(maze);
    memory.stood = here;
    std::memcpy(map, memory.map.data(), OBSERVED_CELLS);
}

// A row for each thing of the pile, in the order the slots name them.
std::size_t describe_things(const ItemPile& pile, ThingFigures* things, bool* filled)
{
    std::fill_n(things, OBSERVED_THINGS, ThingFigures{0, 0});
    std::fill_n(filled, OBSERVED_THINGS, false);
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

// Everything but the map.
void observe_rest(const ObservationRows& out, const MazeCell& here)
{
    std::size_t lying = describe_things(here.contents, out.here, out.here_filled);
    std::size_t carried = describe_things(inventory, out.carried, out.carried_filled);
    out.figures[LIFE] = life;
    out.figures[X] = pos_x;
    out.figures[Y] = pos_y;
    out.figures[WORTH_CARRIED] = carried_worth();
    const Extended weight = pile_weight(inventory);
    out.figures[WEIGHT_CARRIED] = ext_to_double(weight);
    out.figures[STEP_COST] = step_cost_carrying(weight);
    out.figures[THINGS_HERE] = static_cast<double>(lying);
    out.figures[THINGS_CARRIED] = static_cast<double>(carried);
}

}  // namespace

ObservationRows rows_of(Observation& observation)
{
    return {observation.map.data(),         observation.figures.data(),
            observation.here.data(),        observation.carried.data(),
            observation.here_filled.data(), observation.carried_filled.data()};
}

ObservationRows row_in(const ObservationRows& stacked, std::size_t i)
{
    return {
        stacked.map + i * OBSERVED_CELLS,          stacked.figures + i * FIGURE_COUNT,
        stacked.here + i * OBSERVED_THINGS,        stacked.carried + i * OBSERVED_THINGS,
        stacked.here_filled + i * OBSERVED_THINGS, stacked.carried_filled + i * OBSERVED_THINGS};
}

void observe(Observation& out) { observe(rows_of(out)); }

void observe(const ObservationRows& out)
{
    observe_map(out.map);
    observe_rest(out, player_cell_as_made());
}

void observe_nothing(const ObservationRows& out)
{
    std::fill_n(out.map, OBSERVED_CELLS, UNSEEN);
    std::fill_n(out.figures, FIGURE_COUNT, 0.0);
    std::fill_n(out.here, OBSERVED_THINGS, ThingFigures{0, 0});
    std::fill_n(out.carried, OBSERVED_THINGS, ThingFigures{0, 0});
    std::fill_n(out.here_filled, OBSERVED_THINGS, false);
    std::fill_n(out.carried_filled, OBSERVED_THINGS, false);
}

void observe_since(Observation& out, MapMemory& memory) { observe_since(rows_of(out), memory); }

void observe_since(const ObservationRows& out, MapMemory& memory)
{
    // Found once, for the map's memory and for what lies here.
    const MazeCell* here = find_cell(maze, pos_x, pos_y);
    observe_map_since(out.map, memory, here);
    observe_rest(out, here != nullptr ? *here : player_cell_as_made());
}

}  // namespace starveling
