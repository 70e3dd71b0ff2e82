// The game as arrays for a learning program: the map around the player, the figures, the things.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "maze/cell.h"

namespace starveling {

// A square of the map centred on the player, north up, row by row.
inline constexpr int OBSERVED_RADIUS = 5;
inline constexpr std::size_t OBSERVED_SIDE = 2 * OBSERVED_RADIUS + 1;
inline constexpr std::size_t OBSERVED_CELLS = OBSERVED_SIDE * OBSERVED_SIDE;
// The things lying here and carried that are described, in the order valid_actions() names them.
inline constexpr std::size_t OBSERVED_THINGS = 16;

// The map's codes: what the look view's map shows, with no cell made yet as 0.
enum MapCode : std::uint8_t { UNSEEN = 0, ROCK = 1, TUNNEL = 2, CHEST = 3, THINGS = 4 };

// The figures, in this order.
enum Figure : std::size_t {
    LIFE,
    X,
    Y,
    WORTH_CARRIED,
    WEIGHT_CARRIED,
    STEP_COST,
    THINGS_HERE,
    THINGS_CARRIED,
    FIGURE_COUNT
};

// A thing's worth in gold, as the final report values it, and its weight.
struct ThingFigures {
    double worth;
    double weight;
};

struct Observation {
    std::array<std::uint8_t, OBSERVED_CELLS> map;
    std::array<double, FIGURE_COUNT> figures;
    std::array<ThingFigures, OBSERVED_THINGS> here;
    std::array<ThingFigures, OBSERVED_THINGS> carried;
    std::array<bool, OBSERVED_THINGS> here_filled;
    std::array<bool, OBSERVED_THINGS> carried_filled;
};

// Where an observation is written: each field of Observation, as long, in
// memory of the caller's (a row of arrays handed to a program, say).
struct ObservationRows {
    std::uint8_t* map = nullptr;
    double* figures = nullptr;
    ThingFigures* here = nullptr;
    ThingFigures* carried = nullptr;
    bool* here_filled = nullptr;
    bool* carried_filled = nullptr;
};
static_assert(sizeof(ThingFigures) == 2 * sizeof(double), "a thing's row is two doubles");

ObservationRows rows_of(Observation& observation);
// Row i of n stacked observations, each field's rows one after another.
ObservationRows row_in(const ObservationRows& stacked, std::size_t i);

// Reads the game being played and changes nothing: no cell made, no number drawn.
void observe(Observation& out);
void observe(const ObservationRows& out);
// An observation of nothing: every field zero.
void observe_nothing(const ObservationRows& out);

// What a game's last observation saw of its map. Cells are only ever added,
// and a command changes no cell but the one the player stands in while it
// runs: so while the maze holds as many cells as then, the map is the one
// seen then, moved with the player, with the cell the player stood in looked
// at again and the edge the move brings in looked at for the first time.
struct MapMemory {
    bool kept = false;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::size_t cells = 0;
    // The cell the player stood in, which a cell of another game never is
    // while this game lives.
    const MazeCell* stood = nullptr;
    std::array<std::uint8_t, OBSERVED_CELLS> map{};
};

// observe(), the same values, with the map worked out from what memory kept
// of the same game one command before, and memory brought up to date. A game
// that is not that one (another, or the same started afresh) needs a memory
// that has kept nothing: a new one.
void observe_since(Observation& out, MapMemory& memory);
void observe_since(const ObservationRows& out, MapMemory& memory);

}  // namespace starveling
