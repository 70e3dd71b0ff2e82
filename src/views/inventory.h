// The inventory view: what the player carries, its worth, its weight and what it would buy.
#pragma once

namespace starveling {

void show_inventory();

}  // namespace starveling
