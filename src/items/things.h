// The things of a pile, in the one order every listing, name, slot and observation keeps: the
// items front first, then a heap for each kind of coin the pile holds; and the names that pick each.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "items/catalogue.h"
#include "items/matching.h"

namespace starveling {

// One thing of a pile: the item at a position, or the heap of one kind of coin.
struct PileThing {
    bool is_item;
    std::size_t item;  // the item's position, when is_item
    int coin_kind;     // the heap's kind, otherwise
};

// Calls visit(thing) for each thing of the pile, in their order.
template <class Visit>
void visit_things(const ItemPile& pile, Visit&& visit)
{
    for (std::size_t p = 0; p < pile.items.size(); ++p) visit(PileThing{true, p, 0});
    for (int kind = 0; kind < COIN_KIND_COUNT; ++kind)
        if (pile.coins[kind] > 0) visit(PileThing{false, 0, kind});
}

// How many things visit_things visits, and the j-th of them, or nothing past
// the last; both in the same order, without visiting the items.
std::size_t thing_count(const ItemPile& pile);
std::optional<PileThing> pile_thing(const ItemPile& pile, std::size_t j);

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
// One name for each thing of the pile, in their order, that the game's
// matching takes to that thing and no other; a thing no name picks has none.
std::vector<std::string> thing_names(const ItemPile& pile);
// The name of the j-th thing alone: nothing past the last thing, or for a
// thing that no name picks.
std::optional<std::string> thing_name(const ItemPile& pile, std::size_t j);

}  // namespace starveling
