// The maze as bytes and back: every cell made so far, where it stands and what it holds.
#pragma once

#include <string>

#include "core/bytes.h"
#include "maze/store.h"

namespace starveling {

// Chunks in order of their keys, so equal mazes give equal bytes.
void put_maze(std::string& out, const Maze& maze);
// Marks the reader failed on anything a game could not have made: a chunk
// twice, a heading or tunnel adjective out of range, a chest strength that is
// not a number, a pile read_pile refuses.
Maze read_maze(ByteReader& reader);

}  // namespace starveling
