// The maze as bytes and back: every cell made so far, where it stands and what it holds.
#pragma once

#include <cstdint>
#include <string>

#include "core/bytes.h"
#include "items/pile_bytes.h"
#include "maze/store.h"

namespace starveling {

// What a maze read back may hold; the game's rules say how much.
struct MazeLimits {
    std::uint32_t chunks;
    // The most |x| + |y| of any cell, reckoned in 64 bits.
    std::int64_t reach;
    float least_strength;
    float most_strength;
    PileLimits pile;
};

// Chunks in order of their keys, so equal mazes give equal bytes.
void put_maze(std::string& out, const Maze& maze);
// Marks the reader failed, saying why, on anything a game could not have
// made and on anything put_maze would not write back the same: more chunks
// than the limit or the bytes left, chunks out of key order, a key no
// position has, an empty chunk, a cell outside its chunk or beyond the reach,
// a wall that is neither open nor rock, a heading or tunnel adjective out of
// range, a chest strength that is no number or beyond its limits, a pile
// read_pile refuses.
Maze read_maze(ByteReader& reader, const MazeLimits& limits);

}  // namespace starveling
