// What the benchmarks share: a quiet fresh game, a large varied pile, and the walk of the longest game.
#pragma once

#include <string>
#include <vector>

#include "game/state.h"
#include "items/catalogue.h"

namespace starveling::bench {

// A fresh game whose output is kept in memory instead of written.
void start_quiet_game();
// Drops what the game printed so far, so a long benchmark does not pile it up.
void discard_output();

// How many times operator new has run in this process so far.
std::size_t allocation_count();

// Item i has material i % 12, kind i % 13 and condition i % 7, so every word of
// the catalogue occurs and neighbouring items differ in every word.
ItemPile varied_pile(int size);

// The steps of the longest game, read from the file named by --walk (one
// command per line: n, s, w or e). Empty when no walk was given.
const std::vector<Direction>& longest_walk();
void load_walk(const std::string& path);

// Plays one step of the walk as the command loop would: the move, then the
// look view after a step taken.
void take_step(Direction direction);

}  // namespace starveling::bench
