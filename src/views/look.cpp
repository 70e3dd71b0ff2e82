// The look view. Its reveal order decides which neighbour every new cell copies,
// and so what the maze looks like: it is behaviour, not presentation.
#include "views/look.h"

#include <array>
#include <cstdio>
#include <string>

#include "control/state.h"
#include "items/naming.h"
#include "maze/store.h"
#include "views/panel.h"

namespace starveling {

namespace {

struct Offset {
    std::int32_t dx;
    std::int32_t dy;
};

// Indexed by direction code: the step from a cell to its neighbour that way.
constexpr std::array<Offset, 4> direction_offsets{{{0, -1}, {0, 1}, {-1, 0}, {1, 0}}};

struct Surroundings {
    const MazeCell* here;
    std::array<const MazeCell*, 4> neighbours;  // by direction code
};

MazeCell& fetch(std::int32_t x, std::int32_t y, const MazeCell& neighbour, std::int32_t direction)
{
    return cell_at(maze, x, y, neighbour, direction);
}

// The four neighbours of (x, y), in the order of their direction codes, each
// generated (if new) from the cell at (x, y).
void fetch_neighbours(std::int32_t x, std::int32_t y, const MazeCell& base)
{
    for (std::int32_t direction = NORTH; direction <= EAST; ++direction) {
        Offset step = direction_offsets[direction];
        fetch(x + step.dx, y + step.dy, base, direction);
    }
}

// Walks a straight line of sight until rock, revealing the neighbours of each
// open cell on it. The cell tested always exists already.
void walk_line(const MazeCell& here, std::int32_t direction, int reach)
{
    Offset step = direction_offsets[direction];
    for (int k = 1; k <= reach; ++k) {
        std::int32_t x = pos_x + k * step.dx;
        std::int32_t y = pos_y + k * step.dy;
        if (fetch(x, y, here, NORTH).is_wall != 0) return;
        const MazeCell& base = fetch(x, y, default_cell, NORTH);
        fetch_neighbours(x, y, base);
    }
}

Surroundings reveal()
{
    const MazeCell& here = fetch(pos_x, pos_y, default_cell, NORTH);
    Surroundings seen{&here, {}};
    for (std::int32_t direction = NORTH; direction <= EAST; ++direction) {
        Offset step = direction_offsets[direction];
        seen.neighbours[direction] = &fetch(pos_x + step.dx, pos_y + step.dy, here, direction);
    }
    walk_line(here, SOUTH, REVEAL_REACH_NS);
    walk_line(here, NORTH, REVEAL_REACH_NS);
    walk_line(here, WEST, REVEAL_REACH_WE);
    walk_line(here, EAST, REVEAL_REACH_WE);
    return seen;
}

char glyph_at(std::int32_t dx, std::int32_t dy)
{
    if (dx == 0 && dy == 0) return '@';
    const MazeCell* cell = find_cell(maze, pos_x + dx, pos_y + dy);
    if (cell == nullptr) return ' ';
    if (cell->is_wall != 0) return '#';
    if (cell->chest_strength > 0) return 'c';
    if (!pile_is_empty(cell->contents) && pile_value(cell->contents) != ext_from_int(0)) return 'i';
    return '.';
}

SidePanel draw_map()
{
    SidePanel panel;
    for (std::int32_t dy = -MAP_RADIUS_NS; dy <= MAP_RADIUS_NS; ++dy) {
        std::string row;
        for (std::int32_t dx = -MAP_RADIUS_WE; dx <= MAP_RADIUS_WE; ++dx) row += glyph_at(dx, dy);
        panel.rows.push_back(std::move(row));
    }
    return panel;
}

std::string formatted_position(std::int32_t x, std::int32_t y)
{
    char text[32];
    std::snprintf(text, sizeof text, "%+3ld,%+3ld", long{x}, -long{y});
    return text;
}

void print_cell_lines(SidePanel& panel, const Surroundings& seen)
{
    const MazeCell& here = *seen.here;
    print_with_panel(panel, "In a " + std::string(tunnel_adjectives[here.adjective].name) +
                                " tunnel at " + formatted_position(pos_x, pos_y) + "\n");
    static constexpr std::array<const char*, 4> exit_words{" north", " south", " west", " east"};
    std::string exits = "Exits:";
    for (std::int32_t direction = NORTH; direction <= EAST; ++direction)
        if (seen.neighbours[direction]->is_wall == 0) exits += exit_words[direction];
    print_with_panel(panel, exits + "\n");
    bool has_chest = here.chest_strength > 0;
    if (has_chest || pile_value(here.contents) > ext_from_int(0)) print_with_panel(panel, "\n");
    if (has_chest) print_with_panel(panel, "a chest\n");
    for (const Item& item : here.contents.items) print_with_panel(panel, item_full_name(item, true) + "\n");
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
