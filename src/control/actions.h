// The lines a program may play now, one for each distinct thing the player can do.
#pragma once

#include <string>
#include <vector>

#include "maze/cell.h"

namespace starveling {

// A step through each open exit, "open" before a closed chest, "get" for each
// thing lying here and "drop" for each thing carried (each named so that it
// moves that thing alone), "get all" and "drop all" when there is something to
// move, "la" for each thing here or carried and for a closed chest, then "l",
// "i" and "quit". The game refuses none of them. Nothing once the game is
// over. It reads the game and changes nothing: no cell made, no number drawn.
std::vector<std::string> valid_actions();

// Whether a step that way leads into a tunnel already made.
bool step_is_open(Direction direction);

}  // namespace starveling
