// Tab's presses: the common part first, the listing on a second press, the bell otherwise.
#include "control/tab_press.h"

#include <algorithm>
#include <utility>

namespace starveling {

namespace {

// Decides whether a Tab press inserts text, lists the candidates or rings the bell, which is the
// answer built here. press_tab bounds the cursor and catches exceptions, answer_press chooses, and
// the later functions work out the inserted text and the listing. TabMemory links one press to the
// next: a listing needs the line and cursor exactly as the last press left them.
TabAnswer ring() { return {{}, {}, true}; }

TabAnswer answer_press(TabMemory& memory, std::string_view line, std::size_t cursor,
                       std::size_t columns, Completer completer)
{
    std::string_view typed = line.substr(0, cursor);
    Completions found = offer_completions(completer, typed);
    if (found.candidates.empty()) {
        memory.listable = false;
        return ring();
    }
    bool several = found.candidates.size() > 1;
    TabAnswer answer;
    answer.insert = tab_insertion(found, typed);
    if (!answer.insert.empty()) {
        // The line as it will be once the front has inserted the text: "g all" with the cursor at
        // 1 and "et" added is remembered as "get all" with the cursor at 3.
        memory.line = std::string(typed) + answer.insert + std::string(line.substr(cursor));
        memory.cursor = cursor + answer.insert.size();
        memory.listable = several;
        return answer;
    }
    // The one candidate is typed whole already.
    if (!several) return answer;
    // The memory is left as it is, so further presses on the same line list again.
    if (memory.listable && memory.line == line && memory.cursor == cursor) {
        answer.listing = tab_listing(std::move(found.candidates), columns);
        return answer;
    }
    // Several candidates but nothing to add: this press rings, and the next one lists.
    memory.line = line;
    memory.cursor = cursor;
    memory.listable = true;
    return ring();
}

}  // namespace

TabAnswer press_tab(TabMemory& memory, std::string_view line, std::size_t cursor,
                    std::size_t columns, Completer completer)
{
    try {
        // The cursor is held to the line's length because substr throws beyond it.
        return answer_press(memory, line, std::min(cursor, line.size()), columns, completer);
    } catch (...) {
        // Out of memory: Tab does nothing but ring.
        memory.listable = false;
        return ring();
    }
}

Completions offer_completions(Completer completer, std::string_view typed) noexcept
{
    try {
        return completer(typed);
    } catch (...) {
        // No candidates, which answer_press turns into the bell.
        return {};
    }
}

std::string common_prefix(const std::vector<std::string>& candidates)
{
    if (candidates.empty()) return {};
    std::string_view prefix = candidates.front();
    for (std::string_view candidate : candidates) {
        // The four-iterator form stops at the shorter text, so "get all" against "get" leaves
        // "get".
        auto parted =
            std::mismatch(prefix.begin(), prefix.end(), candidate.begin(), candidate.end());
        prefix = prefix.substr(0, static_cast<std::size_t>(parted.first - prefix.begin()));
    }
    return std::string(prefix);
}

std::string completion_listing(const std::vector<std::string>& candidates, std::size_t width)
{
    constexpr std::size_t GAP = 2;
    std::size_t widest = 0;
    for (const std::string& candidate : candidates) widest = std::max(widest, candidate.size());
    // The last column needs no gap, hence GAP added to the width: 16 wide with words of 4 gives 18
    // / 6 = 3 columns. At least one is kept, so the division below holds even for words wider than
    // the window.
    std::size_t columns = std::max<std::size_t>(1, (width + GAP) / (widest + GAP));
    // Rounded up: 7 candidates in 3 columns take 3 rows, and row 0 shows numbers 0, 3 and 6.
    std::size_t rows = (candidates.size() + columns - 1) / columns;
    std::string listing;
    for (std::size_t row = 0; row < rows; ++row) {
        for (std::size_t i = row; i < candidates.size(); i += rows) {
            // Padding is written before an entry, from the length of its left neighbour, so no row
            // ends in padding.
            if (i != row) listing.append(widest + GAP - candidates[i - rows].size(), ' ');
            listing += candidates[i];
        }
        listing += '\n';
    }
    return listing;
}

std::string tab_insertion(const Completions& found, std::string_view typed)
{
    std::string prefix = common_prefix(found.candidates);
    // How much of the word is typed already: "get la" with start 4 has 2 bytes, so the prefix
    // "lamp" adds "mp". The min keeps the subtraction from wrapping.
    std::size_t have = typed.size() - std::min(found.start, typed.size());
    return prefix.size() > have ? prefix.substr(have) : std::string();
}

std::string tab_listing(std::vector<std::string> candidates, std::size_t width)
{
    // Trimming comes before sorting, and sorting before unique, which drops only neighbouring
    // equals.
    for (std::string& candidate : candidates)
        while (candidate.ends_with(' ')) candidate.pop_back();
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    return completion_listing(candidates, width);
}

}  // namespace starveling
