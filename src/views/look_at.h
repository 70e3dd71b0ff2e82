// Examining single things by name, carried or lying here, and the closed chest.
#pragma once

#include <string_view>

#include "items/catalogue.h"

namespace starveling {

// The name is only read, and may be as long as the line it came from.
void look_at(std::string_view name, bool look_in);
// Prints one item's description and returns its value.
Extended describe_item(const ItemPile& pile, int position, bool look_in, bool all_mode);

}  // namespace starveling
