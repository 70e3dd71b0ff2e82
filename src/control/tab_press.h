// What Tab does to a line being edited, the one rule for every front that edits lines: a first
// press adds what the candidates share, a second on the line it left lists them. Fronts draw it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "control/completion.h"

namespace starveling {

using Completer = Completions (*)(std::string_view typed);

// The line as the last Tab left it, which a second Tab must find unchanged to list the
// candidates. A new line starts from a fresh one.
struct TabMemory {
    std::string line;
    std::size_t cursor = 0;
    bool listable = false;
};

// What a press asks of the front: text to insert at the cursor, a listing to show below the
// line (every row ends with a line feed) before drawing the line again, the bell. All empty
// when Tab has nothing to do.
struct TabAnswer {
    std::string insert;
    std::string listing;
    bool bell = false;
};

// Tab pressed with the cursor at byte `cursor` of the line, in a window `columns` wide.
TabAnswer press_tab(TabMemory& memory, std::string_view line, std::size_t cursor,
                    std::size_t columns, Completer completer = complete_command);

// What the completer offers for the typed text, or nothing when it cannot finish: Tab runs
// inside a line editor's C code, which no exception may cross.
Completions offer_completions(Completer completer, std::string_view typed) noexcept;

// The longest text every candidate starts with.
std::string common_prefix(const std::vector<std::string>& candidates);
// The candidates in columns that fit the width, filled down each column first,
// as shells list them; every row ends with a line feed.
std::string completion_listing(const std::vector<std::string>& candidates, std::size_t width);
// What a first Tab adds at the cursor: the rest of the candidates' common part
// beyond what is typed already, or nothing.
std::string tab_insertion(const Completions& found, std::string_view typed);
// What a second Tab shows: the candidates as words on the screen ("ga" and "ga "
// are one), sorted, each once, in columns that fit the width.
std::string tab_listing(std::vector<std::string> candidates, std::size_t width);

}  // namespace starveling
