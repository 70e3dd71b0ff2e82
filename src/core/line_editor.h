// Line editing for a person at a terminal: the prompt, keys, history and Tab completion.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace starveling {

// What Tab may make of the text before the cursor: each candidate replaces the
// text from `start` on. The editor knows nothing of the game; the game hands
// it a completer.
struct Completions {
    std::size_t start = 0;
    std::vector<std::string> candidates;
};
using Completer = Completions (*)(std::string_view typed);

// What the completer offers for the typed text, or nothing when it cannot finish:
// Tab runs inside libedit's C code, which no exception may cross.
Completions offer_completions(Completer completer, std::string_view typed) noexcept;

// Standard input and output are both terminals, and TERM names one that can
// edit: set, not empty and not "dumb", as shells read it. Never in a build
// without the line editor.
bool terminal_can_edit();

// Takes over the terminal. Returns false, having changed nothing, when this
// build has no line editor or the editor cannot start.
bool line_editor_start(Completer completer);
// Shows the prompt and reads one line, without its line end. Returns false at
// the end of input: Ctrl-D on an empty line, a hang-up or a request to terminate.
bool line_editor_read(std::string_view prompt, std::string& line);
// Leaves the terminal in the mode it had before line_editor_start.
void line_editor_stop();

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

// History is bounded by its count of lines and by the memory they take, so that
// pasted lines of a megabyte cannot pile up to gigabytes. Given the sizes of the
// lines kept, oldest first, the number of the oldest that must go.
struct HistoryLimit {
    std::size_t lines;
    std::size_t bytes;
};
std::size_t lines_to_forget(const std::deque<std::size_t>& sizes, HistoryLimit limit);

// The line buffer holds characters, and the player's bytes must come back out
// exactly as typed: valid UTF-8 becomes its character, and every other byte
// stands for itself in a range no keyboard produces.
std::wstring wide_from_bytes(std::string_view bytes, bool utf8);
std::string bytes_from_wide(std::wstring_view text);

}  // namespace starveling
