// The get and drop commands: moving things between the player's cell and the inventory.
#pragma once

#include <string_view>

namespace starveling {

// The text is only read, and may be as long as the line it came from.
void cmd_get(std::string_view argument);
void cmd_drop(std::string_view argument);
// What cmd_get does with "all " followed by names, without building that text.
void cmd_get_all(std::string_view names);

}  // namespace starveling
