// Tab completion of commands and of the names of the things a command may name.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "items/catalogue.h"
#include "items/matching.h"

namespace starveling {

// What Tab may make of the text before the cursor: each candidate replaces the
// text from `start` on.
struct Completions {
    std::size_t start = 0;
    std::vector<std::string> candidates;
};

// The candidates for the text before the cursor. It reads the game and never
// changes it: no cell is made, no number drawn, no life spent.
Completions complete_command(std::string_view typed);

// The names the game takes for the item at position p, fullest first. Outside
// "all" each carries the count that picks it among the items before it of that
// name ("fur crown 2"), and the first of a name its count of 1 as well.
// The index is that of the pile (index_item_names).
std::vector<std::string> item_names(const ItemPile& pile, const ItemNameIndex& index, std::size_t p,
                                    bool all);
// The names of a heap of one kind of coin, fullest first: the word with "coin"
// or "coins" as one or many are meant, the word alone, and "coins" for the
// heap that word picks. count_text leads each ("5 ").
std::vector<std::string> coin_names(const ItemPile& pile, int kind, std::string_view count_text,
                                    bool one);
// One name for each thing in the pile that the game's matching takes to that
// thing and no other: the items in pile order, then the heaps of coins in the
// order of their kinds.
std::vector<std::string> thing_names(const ItemPile& pile);
// The name of the j-th thing in that order, of the items and then the heaps,
// alone: nothing past the last thing, or for a thing that no name picks.
std::optional<std::string> thing_name(const ItemPile& pile, std::size_t j);

}  // namespace starveling
