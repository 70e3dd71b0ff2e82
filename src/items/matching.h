// Turning one typed name into a coin kind or an item position in a pile.
#pragma once

#include <array>
#include <string>
#include <string_view>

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

// "all" alone means every thing and leaves the name empty; "all " in front
// means every match of the rest, which keeps any further blanks. Returns
// whether the name asked for all.
bool take_all_prefix(std::string_view& name);

}  // namespace starveling
