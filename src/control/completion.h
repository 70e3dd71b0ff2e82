// Tab completion of commands and of the names of the things a command may name.
#pragma once

#include <string_view>

#include "core/line_editor.h"

namespace starveling {

// The candidates for the text before the cursor. It reads the game and never
// changes it: no cell is made, no number drawn, no life spent.
Completions complete_command(std::string_view typed);

}  // namespace starveling
