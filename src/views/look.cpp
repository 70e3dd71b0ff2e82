// The look view. Its reveal order decides which neighbour every new cell copies,
// and so what the maze looks like: it is behaviour, not presentation.
#include "views/look.h"

#include <array>
#include <string>
#include <string_view>

#include "core/console.h"
#include "game/reach.h"
#include "game/state.h"
#include "items/naming.h"
#include "items/things.h"
#include "maze/cell.h"
#include "maze/store.h"
#include "views/panel.h"

namespace starveling {

namespace {

// A saved game's cells are held to the view's reach: a line of sight and the
// neighbours of its last cell.
static_assert(VIEW_REACH >= REVEAL_REACH_WE + 1 && VIEW_REACH >= REVEAL_REACH_NS + 1);

struct Surroundings {
    const MazeCell* here;
    std::array<const MazeCell*, 4> neighbours;  // by direction code
};

// The opposite way: the codes go in pairs, north and south, west and east.
constexpr std::int32_t behind(std::int32_t direction) { return direction ^ 1; }

// One neighbour of a cell on a line of sight, fetched in its turn: the one
// behind is the cell before on the line, which stands already, and its call
// needs no lookup.
template <std::int32_t direction>
void fetch_neighbour(CellRun& run, std::int32_t x, std::int32_t y, const CellPlace& base,
                     std::int32_t along, CellPlace& ahead)
{
    if (direction == behind(along)) {
        constexpr Offset step = direction_offsets[direction];
        run_touch(run, x + step.dx, y + step.dy);
        return;
    }
    CellPlace cell = run_neighbour_at<direction>(run, base, x, y);
    if (direction == along) ahead = cell;
}

// The four neighbours of (x, y), in the order of their direction codes, each
// generated (if new) from the cell at (x, y); returns the one ahead.
CellPlace fetch_neighbours(CellRun& run, std::int32_t x, std::int32_t y, const CellPlace& base,
                           std::int32_t along)
{
    CellPlace ahead = base;
    fetch_neighbour<NORTH>(run, x, y, base, along, ahead);
    fetch_neighbour<SOUTH>(run, x, y, base, along, ahead);
    fetch_neighbour<WEST>(run, x, y, base, along, ahead);
    fetch_neighbour<EAST>(run, x, y, base, along, ahead);
    return ahead;
}

// Walks a straight line of sight until rock, revealing the neighbours of each
// open cell on it. Each cell tested exists already, the first as a neighbour
// of the player's and each next one as the neighbour ahead of the one before:
// its call (twice, once to test it and once to fetch its neighbours from it)
// looks nothing up.
// Positions near the player's never overflow: the player stays within a walk
// of START_LIFE steps of (0, 0), a saved game's player too (game/reach.h).
void walk_line(CellRun& run, const CellPlace& first, std::int32_t direction, int reach)
{
    Offset step = direction_offsets[direction];
    CellPlace cell = first;
    for (int k = 1; k <= reach; ++k) {
        std::int32_t x = pos_x + k * step.dx;
        std::int32_t y = pos_y + k * step.dy;
        run_touch(run, x, y);
        if (cell_is_rock(*cell.cell)) return;
        cell = fetch_neighbours(run, x, y, cell, direction);
    }
}

// Every cell is fetched in the order cell_at's calls always made them, so
// each new cell copies the neighbour it always copied and draws what it
// always drew; the generator ends as the last of those calls left it.
Surroundings reveal()
{
    const MazeCell& here = player_cell();
    Surroundings seen{&here, {}};
    CellRun run{maze};
    // The player's cell stands: this finds where, and repeats its reseed.
    const CellPlace at = run_place_at(run, pos_x, pos_y, here, NORTH);
    const std::array<CellPlace, 4> first{
        run_neighbour_at<NORTH>(run, at, pos_x, pos_y),
        run_neighbour_at<SOUTH>(run, at, pos_x, pos_y),
        run_neighbour_at<WEST>(run, at, pos_x, pos_y),
        run_neighbour_at<EAST>(run, at, pos_x, pos_y),
    };
    for (std::int32_t direction = NORTH; direction <= EAST; ++direction)
        seen.neighbours[direction] = first[direction].cell;
    for (std::int32_t direction : {SOUTH, NORTH, WEST, EAST})
        walk_line(run, first[direction], direction,
                  direction == NORTH || direction == SOUTH ? REVEAL_REACH_NS : REVEAL_REACH_WE);
    settle_cells(run);
    return seen;
}

// Positions without a cell stay blank; the player's own shows '@' whatever lies there.
SidePanel draw_map()
{
    constexpr std::size_t width = 2 * MAP_RADIUS_WE + 1;
    constexpr std::size_t height = 2 * MAP_RADIUS_NS + 1;
    std::array<char, width * height> glyphs;
    glyphs.fill(' ');
    visit_cells_in(maze, pos_x - MAP_RADIUS_WE, pos_y - MAP_RADIUS_NS, width, height,
                   [&glyphs](std::size_t i, const MazeCell& cell) { glyphs[i] = map_glyph(cell); });
    glyphs[glyphs.size() / 2] = '@';
    SidePanel panel;
    panel.rows.reserve(height);
    for (std::size_t row = 0; row < height; ++row)
        panel.rows.emplace_back(glyphs.data() + row * width, width);
    return panel;
}

// What "%+3ld" prints: the sign always, right-aligned in at least three characters.
std::string signed_field(long value)
{
    std::string text = std::to_string(value < 0 ? -value : value);
    text.insert(text.begin(), value < 0 ? '-' : '+');
    if (text.size() < 3) text.insert(0, 3 - text.size(), ' ');
    return text;
}

// Rows grow to the south, but the second coordinate is shown growing to the north.
std::string tunnel_line(const MazeCell& here)
{
    std::string line;
    line.reserve(48);  // room for the longest adjective and any position a game reaches
    line += "In a ";
    line += tunnel_adjectives[here.adjective].name;
    line += " tunnel at ";
    line += signed_field(pos_x);
    line += ',';
    line += signed_field(-long{pos_y});
    line += '\n';
    return line;
}

std::string exits_line(const Surroundings& seen)
{
    static constexpr std::array<std::string_view, 4> exit_words{" north", " south", " west",
                                                                " east"};
    std::string line = "Exits:";
    for (std::int32_t direction = NORTH; direction <= EAST; ++direction)
        if (!cell_is_rock(*seen.neighbours[direction])) line += exit_words[direction];
    line += '\n';
    return line;
}

void print_cell_lines(SidePanel& panel, const Surroundings& seen)
{
    const MazeCell& here = *seen.here;
    print_with_panel(panel, tunnel_line(here));
    print_with_panel(panel, exits_line(seen));
    bool has_chest = has_closed_chest(here);
    if (has_chest || pile_value(here.contents) > ext_from_int(0)) print_with_panel(panel, "\n");
    if (has_chest) print_with_panel(panel, "a chest\n");
    const ItemPile& pile = here.contents;
    visit_things(pile, [&](PileThing thing) {
        std::string line = thing.is_item
                               ? item_full_name(pile.items[thing.item], true)
                               : coin_phrase(thing.coin_kind, pile.coins[thing.coin_kind]);
        line += '\n';
        print_with_panel(panel, line);
    });
}

}  // namespace

void show_look_view()
{
    Surroundings seen = reveal();
    // Revealing makes cells, and so the maze; the rest only prints.
    if (console_discarding()) return;
    SidePanel panel = draw_map();
    print_cell_lines(panel, seen);
    finish_panel(panel);
}

}  // namespace starveling
