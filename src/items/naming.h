// The phrases that name an item to the player and that the player may type back.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "items/catalogue.h"

namespace starveling {

// "iron shirt"
std::string item_short_name(const Item& item);
// "an awesome iron shirt", "an iron shirt", "silk leggings"
std::string item_full_name(const Item& item, bool with_condition);
// 1 "shirt", 2 "iron shirt", 3 "good iron shirt", anything else "good shirt"
std::string item_name_form(const Item& item, int form);
// The words of item_name_form in their order, for comparing without joining
// them; the slots after the last word are empty.
using NameWords = std::array<std::string_view, 3>;
NameWords item_name_words(const Item& item, int form);
// "5 gold coins", "1 wood coin": every listing words coins this way.
std::string coin_phrase(int kind, std::int32_t count);

}  // namespace starveling
