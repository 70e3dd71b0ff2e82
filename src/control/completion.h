// Tab completion of commands and of the names of the things a command may name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace starveling {

// What Tab may make of the text before the cursor: each candidate replaces the
// text from `start` on.
struct Completions {
    std::size_t start = 0;
    std::vector<std::string> candidates;
};

// The candidates for the text before the cursor. It reads the game and never
// changes it: no cell is made, no number drawn, no life spent.
Completions complete_command(std::string_view typed);

}  // namespace starveling
