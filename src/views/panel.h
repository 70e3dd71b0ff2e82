// Printing text lines with one row of a character map set to the left of each.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace starveling {

struct SidePanel {
    std::vector<std::string> rows;
    std::size_t next_row = 0;  // never beyond rows.size()
};

// Prints the next unprinted row and " | " (or a blank field as wide as the
// first row once the rows have run out), then the text. Returns the text's length.
int print_with_panel(SidePanel& panel, std::string_view text);
// Prints the rows no text has used, each on its own line.
void finish_panel(SidePanel& panel);

}  // namespace starveling
