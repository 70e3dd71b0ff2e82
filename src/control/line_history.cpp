// The history's rule: no empty line, no repeat of the newest, the oldest out past the limits.
#include "control/line_history.h"

namespace starveling {

// Keeps the history's sizes and lines in step: enter_in_history books a line's size and asks
// lines_to_forget how many old ones go, and remember_line then does the same to the strings.
HistoryEntry enter_in_history(HistorySizes& kept, std::string_view newest, std::string_view line,
                              std::size_t size, HistoryLimit limit)
{
    if (line.empty() || (!kept.sizes.empty() && line == newest)) return {};
    kept.sizes.push_back(size);
    kept.bytes += size;
    std::size_t forget = lines_to_forget(kept.sizes, kept.bytes, limit);
    // Subtracted before the erase, while the sizes are still there to read.
    for (std::size_t i = 0; i < forget; ++i) kept.bytes -= kept.sizes[i];
    kept.sizes.erase(kept.sizes.begin(), kept.sizes.begin() + static_cast<std::ptrdiff_t>(forget));
    return {true, forget};
}

// Needs at least one size held; lines already forgotten for the new one do not come back.
void take_back_newest(HistorySizes& kept)
{
    kept.bytes -= kept.sizes.back();
    kept.sizes.pop_back();
}

std::size_t lines_to_forget(const std::deque<std::size_t>& sizes, std::size_t bytes,
                            HistoryLimit limit)
{
    std::size_t kept = sizes.size();
    std::size_t forget = 0;
    // Sizes 5, 3, 4 (sum 12) under a limit of 2 lines and 6 bytes: dropping 5 leaves 7 bytes,
    // dropping 3 leaves 4, so 2 go.
    while (forget < sizes.size() && (kept > limit.lines || bytes > limit.bytes)) {
        bytes -= sizes[forget++];
        --kept;
    }
    return forget;
}

void remember_line(LineHistory& history, std::string_view line)
{
    std::string_view newest;
    if (!history.lines.empty()) newest = history.lines.back();
    HistoryEntry entry = enter_in_history(history.sizes, newest, line, line.size());
    if (!entry.kept) return;
    history.lines.emplace_back(line);
    // Erased after the append because forget counts the new line too.
    history.lines.erase(history.lines.begin(),
                        history.lines.begin() + static_cast<std::ptrdiff_t>(entry.forget));
}

}  // namespace starveling
