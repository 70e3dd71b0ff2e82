// The lines typed before, as every front that edits lines keeps them: which lines go in, and
// which go when there are too many or they take too much.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace starveling {

// History is bounded by its count of lines and by the memory they take, so that pasted lines
// of a megabyte cannot pile up to gigabytes.
struct HistoryLimit {
    std::size_t lines;
    std::size_t bytes;
};
constexpr HistoryLimit HISTORY_LIMIT{1000, std::size_t{4} << 20};

// A line entered, given the newest line the history holds ("" when none) and the sizes of the
// lines it holds, oldest first, in the memory the front keeps each in. An empty line does not
// go in, nor the newest one again; otherwise it goes in with `size`, and then the oldest lines
// that must go to keep within the limit are forgotten, the new one too if it alone is past the
// limit. The sizes follow; the front does the same to its lines.
struct HistoryEntry {
    bool kept = false;
    std::size_t forget = 0;  // of the oldest lines, after the new one went in
};
// The sizes with their sum, kept as they change, so that a line entered costs the lines it
// forgets and not a pass over all of them: a replay enters millions.
struct HistorySizes {
    std::deque<std::size_t> sizes;  // oldest first
    std::size_t bytes = 0;
};
HistoryEntry enter_in_history(HistorySizes& kept, std::string_view newest, std::string_view line,
                              std::size_t size, HistoryLimit limit = HISTORY_LIMIT);
// Takes back the line just entered, which the front could not keep after all.
void take_back_newest(HistorySizes& kept);

// Given the sizes of the lines kept, oldest first, and their sum, the number of the oldest that
// must go.
std::size_t lines_to_forget(const std::deque<std::size_t>& sizes, std::size_t bytes,
                            HistoryLimit limit);

// A history of lines as bytes, for a front whose editor keeps none of its own (the page).
struct LineHistory {
    std::deque<std::string> lines;  // oldest first
    HistorySizes sizes;
};
void remember_line(LineHistory& history, std::string_view line);

}  // namespace starveling
