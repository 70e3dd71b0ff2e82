// The maze's cell record, direction codes and coordinate seeds.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/random.h"
#include "items/catalogue.h"

namespace starveling {

// Generation adds to these codes and keeps the low two bits, so the numbers matter.
enum Direction : std::int32_t { NORTH = 0, SOUTH = 1, WEST = 2, EAST = 3 };

struct Offset {
    std::int32_t dx;
    std::int32_t dy;
};

// Indexed by direction code: the step from a cell to its neighbour that way.
inline constexpr std::array<Offset, 4> direction_offsets{{{0, -1}, {0, 1}, {-1, 0}, {1, 0}}};

// What generation stores in is_wall for rock; every reader tests for nonzero.
inline constexpr std::int32_t ROCK_WALL = 2;
// A chest as generation makes it; each attempt weakens it, and at 0 or below it is gone.
inline constexpr float NEW_CHEST_STRENGTH = 1.0f;

struct MazeCell {
    std::int32_t is_wall = 0;  // 0 open, ROCK_WALL for rock
    std::int32_t adjective = 0;
    float chest_strength = 0.0f;  // above 0: a closed chest
    std::int32_t heading = NORTH;
    ItemPile contents;
};

// Rock is the one rule for where nobody walks and nobody sees past: steps,
// the lines of sight, the map and the exits all ask this.
inline bool cell_is_rock(const MazeCell& cell) { return cell.is_wall != 0; }

// The one rule for the chest: closed while its strength is above 0, and then
// the name "chest" denotes it, for looking at and for the refusal to take it.
inline constexpr std::string_view CHEST_NAME = "chest";
inline bool has_closed_chest(const MazeCell& cell) { return cell.chest_strength > 0; }
inline bool names_closed_chest(const MazeCell& cell, std::string_view name)
{
    return name == CHEST_NAME && has_closed_chest(cell);
}

// The shift and XOR act on the bit patterns; the top 12 bits of x fall off.
constexpr std::uint32_t cell_seed(std::int32_t x, std::int32_t y)
{
    return (static_cast<std::uint32_t>(x) << 12) ^ static_cast<std::uint32_t>(y);
}

// A maze's world is mixed into every seed taken from coordinates, so each
// world is another maze with the same rules. World 0 leaves the seed as it
// is: it is the game's own maze.
constexpr std::uint32_t world_seed(std::uint32_t seed, std::uint32_t world)
{
    if (world == 0) return seed;
    return static_cast<std::uint32_t>(random_mix(std::uint64_t{world} << 32 | seed) >> 32);
}

}  // namespace starveling
