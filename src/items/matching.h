// Turning one typed name into a coin kind or an item position in a pile.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "items/catalogue.h"

namespace starveling {

inline constexpr int NOT_FOUND = -1;

// The word that asks for every match instead of the first.
inline constexpr std::string_view ALL_WORD = "all";
// The forms of an item's name (item_name_form) in the order a name is tried
// against them; a count counts the matches of one form only.
inline constexpr std::array<int, 4> NAME_FORMS_TRIED{4, 3, 2, 1};

// The first coin kind at or after start that the name denotes and the pile holds.
int match_coin_kind(const ItemPile& pile, std::string_view name, bool match_empty, int start);
// The position of the item the name denotes from start on; a trailing count n
// ("cap 2") asks for the n-th match.
int match_item(const ItemPile& pile, std::string_view name, bool match_empty, int start);

// The positions, in the order of taking, that match_item(pile, name, true, 0)
// gives one after another when each item it gives is taken out of the pile
// before the next call, until it finds nothing: what "all" takes, found in one
// pass per form instead of one search per item.
std::vector<int> match_every_item(const ItemPile& pile, std::string_view name);

// Where each name of each item of a pile leads, worked out once for the pile,
// so that naming every item of a large pile is not a search per item. It
// answers for the pile as it was when it was made.
struct ItemNameIndex {
    // For each form (by its number, 1 to 4), the positions of the items with
    // each name, front first.
    std::array<std::unordered_map<std::string, std::vector<int>>, 5> by_form;
};
ItemNameIndex index_item_names(const ItemPile& pile);
// match_item(pile, name, false, 0) for the pile the index was made from.
int match_item_indexed(const ItemNameIndex& index, std::string_view name);
// The count that picks the item at position p among those of its name in the
// form: 1 for the first of them.
std::int32_t rank_in_form(const ItemNameIndex& index, const ItemPile& pile, std::size_t p,
                          int form);

// "all" alone means every thing and leaves the name empty; "all " in front
// means every match of the rest, which keeps any further blanks. Returns
// whether the name asked for all.
bool take_all_prefix(std::string_view& name);

}  // namespace starveling
