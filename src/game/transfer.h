// Moving named things between two piles, all of them or none.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "items/catalogue.h"

namespace starveling {

// One description per thing moved: an item, or one batch of coins of one kind.
using MovedList = std::vector<std::string>;

// Splits names at commas unless all is set. When anything fails, both piles are
// put back exactly as they were, "Nothing moved!" is printed and the list is empty.
MovedList transfer_items(ItemPile& source, ItemPile& destination, std::string_view names, bool all);
// Moves what one name denotes; leaves partial moves in place even when it fails.
bool move_one(ItemPile& source, ItemPile& destination, std::string_view name, MovedList& moved,
              bool all);

}  // namespace starveling
