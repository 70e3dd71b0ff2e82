// The get and drop commands: moving things between the player's cell and the inventory.
#pragma once

#include <string>

namespace starveling {

void cmd_get(std::string argument);
void cmd_drop(std::string argument);

}  // namespace starveling
