// The look view. Its reveal order decides which neighbour every new cell copies,
// and so what the maze looks like: it is behaviour, not presentation.
#include "views/look.h"

#include <array>
#include <string>
#include <string_view>

#include "game/state.h"
#include "items/naming.h"
#include "maze/store.h"
#include "views/panel.h"

namespace starveling {

namespace {

struct Surroundings {
    const MazeCell* here;
    std::array<const MazeCell*, 4> neighbours;  // by direction code
};

// The columns a reveal reaches, from six west of the player to six east, each
// found in the maze once per view instead of once per fetch. While a view
// runs the maze only grows, and a column never moves.
struct RevealColumns {
    std::array<MazeColumn*, 2 * REVEAL_REACH_WE + 3> by_offset{};
};

// Offsets from the player, shifted to start at 0, index the view's small tables.
std::size_t slot(std::int32_t shifted_offset) { return static_cast<std::size_t>(shifted_offset); }

MazeCell& fetch(RevealColumns& columns, std::int32_t x, std::int32_t y, const MazeCell& neighbour,
                std::int32_t direction)
{
    MazeColumn*& column = columns.by_offset[slot(x - pos_x + REVEAL_REACH_WE + 1)];
    if (column == nullptr) column = &column_at(maze, x);
    return cell_in_column(*column, x, y, neighbour, direction);
}

// The four neighbours of (x, y), in the order of their direction codes, each
// generated (if new) from the cell at (x, y).
void fetch_neighbours(RevealColumns& columns, std::int32_t x, std::int32_t y, const MazeCell& base)
{
    for (std::int32_t direction = NORTH; direction <= EAST; ++direction) {
        Offset step = direction_offsets[direction];
        fetch(columns, x + step.dx, y + step.dy, base, direction);
    }
}

// Walks a straight line of sight until rock, revealing the neighbours of each
// open cell on it. The cell tested always exists already.
void walk_line(RevealColumns& columns, const MazeCell& here, std::int32_t direction, int reach)
{
    Offset step = direction_offsets[direction];
    for (int k = 1; k <= reach; ++k) {
        std::int32_t x = pos_x + k * step.dx;
        std::int32_t y = pos_y + k * step.dy;
        if (fetch(columns, x, y, here, NORTH).is_wall != 0) return;
        const MazeCell& base = fetch(columns, x, y, default_cell, NORTH);
        fetch_neighbours(columns, x, y, base);
    }
}

Surroundings reveal()
{
    RevealColumns columns;
    const MazeCell& here = fetch(columns, pos_x, pos_y, default_cell, NORTH);
    Surroundings seen{&here, {}};
    for (std::int32_t direction = NORTH; direction <= EAST; ++direction) {
        Offset step = direction_offsets[direction];
        seen.neighbours[direction] =
            &fetch(columns, pos_x + step.dx, pos_y + step.dy, here, direction);
    }
    walk_line(columns, here, SOUTH, REVEAL_REACH_NS);
    walk_line(columns, here, NORTH, REVEAL_REACH_NS);
    walk_line(columns, here, WEST, REVEAL_REACH_WE);
    walk_line(columns, here, EAST, REVEAL_REACH_WE);
    return seen;
}

char glyph_of(const MazeCell& cell)
{
    if (cell.is_wall != 0) return '#';
    if (cell.chest_strength > 0) return 'c';
    if (!pile_is_empty(cell.contents) && pile_value(cell.contents) != ext_from_int(0)) return 'i';
    return '.';
}

// Reads the column's cells that fall in the map's rows, in row order.
void draw_column(std::vector<std::string>& rows, std::size_t map_column, const MazeColumn& cells)
{
    for (auto cell = cells.lower_bound(pos_y - MAP_RADIUS_NS);
         cell != cells.end() && cell->first <= pos_y + MAP_RADIUS_NS; ++cell) {
        std::size_t row = slot(cell->first - pos_y + MAP_RADIUS_NS);
        rows[row][map_column] = glyph_of(cell->second);
    }
}

// The maze is walked in order, westmost column first, instead of being looked
// up from the top once per glyph. Positions without a cell stay blank; the
// player's own is drawn without a lookup.
SidePanel draw_map()
{
    SidePanel panel;
    panel.rows.assign(2 * MAP_RADIUS_NS + 1, std::string(2 * MAP_RADIUS_WE + 1, ' '));
    for (auto column = maze.lower_bound(pos_x - MAP_RADIUS_WE);
         column != maze.end() && column->first <= pos_x + MAP_RADIUS_WE; ++column)
        draw_column(panel.rows, slot(column->first - pos_x + MAP_RADIUS_WE), column->second);
    panel.rows[MAP_RADIUS_NS][MAP_RADIUS_WE] = '@';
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
        if (seen.neighbours[direction]->is_wall == 0) line += exit_words[direction];
    line += '\n';
    return line;
}

void print_cell_lines(SidePanel& panel, const Surroundings& seen)
{
    const MazeCell& here = *seen.here;
    print_with_panel(panel, tunnel_line(here));
    print_with_panel(panel, exits_line(seen));
    bool has_chest = here.chest_strength > 0;
    if (has_chest || pile_value(here.contents) > ext_from_int(0)) print_with_panel(panel, "\n");
    if (has_chest) print_with_panel(panel, "a chest\n");
    for (const Item& item : here.contents.items)
        print_with_panel(panel, item_full_name(item, true) + "\n");
    for (int kind = 0; kind < COIN_KIND_COUNT; ++kind) {
        std::int32_t count = here.contents.coins[kind];
        if (count == 0) continue;
        print_with_panel(panel, coin_phrase(kind, count) + "\n");
    }
}

}  // namespace

void show_look_view()
{
    Surroundings seen = reveal();
    SidePanel panel = draw_map();
    print_cell_lines(panel, seen);
    finish_panel(panel);
}

}  // namespace starveling
