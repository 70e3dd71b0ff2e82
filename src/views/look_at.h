// Examining single things by name, carried or lying here, and the closed chest.
#pragma once

#include <string>

#include "items/catalogue.h"

namespace starveling {

void look_at(std::string name, bool look_in);
// Prints one item's description and returns its value.
Extended describe_item(const ItemPile& pile, int position, bool look_in, bool all_mode);

}  // namespace starveling
