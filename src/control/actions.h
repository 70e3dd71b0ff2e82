// The lines a program may play now, one for each distinct thing the player can do.
#pragma once

#include <string>
#include <vector>

#include "game/state.h"
#include "maze/cell.h"
#include "maze/store.h"

namespace starveling {

// A step through each open exit, "open" before a closed chest, "get" for each
// thing lying here and "drop" for each thing carried (each named so that it
// moves that thing alone), "get all" and "drop all" when there is something to
// move, "la" for each thing here or carried and for a closed chest, then "l",
// "i" and "quit". The game refuses none of them. Nothing once the game is
// over. It reads the game and changes nothing: no cell made, no number drawn.
std::vector<std::string> valid_actions();

// Whether a step that way leads into a tunnel already made. The look view has
// made the four neighbours (a saved game without them is refused, and its
// player stands near enough to (0, 0) for a step's arithmetic); a neighbour
// not made yet cannot be known without making it, and is left out. Inline, as
// a program's mask asks it four times a step.
inline bool step_is_open(Direction direction)
{
    Offset step = direction_offsets[direction];
    const MazeCell* next = find_cell(maze, pos_x + step.dx, pos_y + step.dy);
    return next != nullptr && !cell_is_rock(*next);
}

}  // namespace starveling
