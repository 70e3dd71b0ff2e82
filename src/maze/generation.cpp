// Cell generation: every draw here is part of the maze, so none is skipped or added.
#include "maze/generation.h"

#include <array>

#include "core/random.h"

namespace starveling {

namespace {

constexpr double CHEST_ODDS = 0.7;
constexpr double TURN_ODDS = 0.9;
constexpr double NEW_ADJECTIVE_ODDS = 0.9;
constexpr double ALONG_HEADING_KEEPS = 0.9;
constexpr double SIDEWAYS_KEEPS = 0.2;
constexpr double OPEN_ODDS = 0.9;
// The count was defined as trunc(u^90 * 2.5); that leaves two steps, stated
// here as the largest draw that still gives 0 and 1 items, so that no C
// library's pow can move them.
constexpr std::array<std::int32_t, 2> ITEM_COUNT_STEPS{32436, 32686};
constexpr double WIDE_RANGE_ODDS = 0.4;
constexpr double RARE_CONDITION_ODDS = 0.8;

void draw_heading(MazeCell& cell, std::int32_t direction)
{
    if (unit_draw() > TURN_ODDS)
        cell.heading = (random_next() + direction) & 3;
    else
        cell.heading = direction & 3;
}

void draw_adjective(MazeCell& cell)
{
    if (unit_draw() > NEW_ADJECTIVE_ODDS) cell.adjective = random_next() % TUNNEL_ADJECTIVE_COUNT;
}

// Along the neighbour's heading the tunnel mostly runs on; sideways the cell is
// mostly decided afresh, and then mostly as rock.
void draw_wall(MazeCell& cell, const MazeCell& neighbour, std::int32_t direction)
{
    double keep_limit = neighbour.heading == direction ? ALONG_HEADING_KEEPS : SIDEWAYS_KEEPS;
    if (unit_draw() > keep_limit) cell.is_wall = unit_draw() > OPEN_ODDS ? 0 : ROCK_WALL;
}

// The neighbour's first items stay; copies of the drawn item fill the rest.
void fit_items(std::vector<Item>& items, std::size_t count, const Item& item)
{
    if (items.size() > count) items.resize(count);
    while (items.size() < count) items.push_back(item);
}

}  // namespace

double unit_draw() { return random_next() * 0x1p-15; }

double draw_to_the_fourth(std::int32_t r)
{
    // r < 2^15, so r^4 < 2^60 is exact in 64 bits; the conversion is the one
    // rounding, and scaling by a power of two is exact.
    const auto square = static_cast<std::uint64_t>(r) * static_cast<std::uint64_t>(r);
    return static_cast<double>(square * square) * 0x1p-60;
}

std::size_t item_count_for(std::int32_t r)
{
    std::size_t count = 0;
    for (std::int32_t step : ITEM_COUNT_STEPS) count += r > step ? 1 : 0;
    return count;
}

// Each field draws a value and then a second number deciding whether the value
// keeps its full range or is squeezed towards the first rows of its table.
Item draw_item()
{
    Item item;
    int a = random_next();
    item.material = unit_draw() > WIDE_RANGE_ODDS ? a % MATERIAL_COUNT : a & 1;
    int c = random_next();
    item.kind = unit_draw() > WIDE_RANGE_ODDS ? c % ITEM_KIND_COUNT : c & 3;
    int e = random_next();
    item.condition = unit_draw() > RARE_CONDITION_ODDS ? e % CONDITION_COUNT : e % 3;
    return item;
}

void generate_cell(MazeCell& cell, const MazeCell& neighbour, std::int32_t direction)
{
    cell.chest_strength = unit_draw() > CHEST_ODDS ? NEW_CHEST_STRENGTH : 0.0f;
    draw_heading(cell, direction);
    draw_adjective(cell);
    draw_wall(cell, neighbour, direction);
    std::size_t count = item_count_for(random_next());
    Item item = draw_item();
    fit_items(cell.contents.items, count, item);
    cell.contents.coins.fill(0);
}

}  // namespace starveling
