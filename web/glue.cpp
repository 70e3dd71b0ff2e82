// The page's way into the game: a line in, the game's bytes out, what Tab makes of a line, and
// the lines typed before.
// The page writes a line's UTF-8 bytes into the line buffer and passes their count to the
// function that reads them; what the game printed, or what Tab found, waits in the result until
// the next call.
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "control/line_history.h"
#include "control/session.h"
#include "control/tab_press.h"
#include "core/checksum.h"
#include "core/console.h"

namespace starveling {

namespace {

std::string line_buffer;
std::string result;
// What the page's editor carries between keys, by the rules the terminal's editor follows too.
TabMemory tab;
LineHistory history;
// Copies of the game as it stood at some of its turns, which a game watched turn by turn steps
// back to instead of playing again from its start.
std::vector<SavedGame> checkpoints;

// Copied into the result, which keeps its room, and the console's own room kept as well: a line
// at a time, the game's output then costs no allocation. Output ends a line, so the next Tab
// starts afresh.
void take_output()
{
    result.assign(console_peek_output());
    console_clear_output();
    tab = TabMemory{};
}

}  // namespace

extern "C" {

// Room for a line of up to this many bytes; the page writes the line there. The room is kept,
// so that a line at a time costs no allocation. Null when the memory for it cannot be had: the
// room goes back, and the page ends the input, as the console does with a line too long for it.
char* web_line_buffer(std::size_t capacity)
{
    if (line_buffer.size() < capacity) {
        try {
            line_buffer.resize(capacity);
        } catch (const std::bad_alloc&) {
            std::string{}.swap(line_buffer);
            return nullptr;
        }
    }
    return line_buffer.data();
}

const char* web_result() { return result.data(); }
std::size_t web_result_size() { return result.size(); }

// A game as a fresh process starts it: the greeting, the help, the view and the first prompt.
void web_new_game()
{
    console_capture();
    SavedGame fresh;
    swap_active_game(fresh);
    history = LineHistory{};
    session_start();
    take_output();
}

// The first `size` bytes of the line buffer played as one command line: the reply and the next
// prompt, or the report.
void web_play_line(std::size_t size)
{
    session_play_line(std::string_view(line_buffer.data(), size));
    take_output();
}

// Ctrl-D on an empty line: the input has ended, and the report follows.
void web_end_input()
{
    session_end_input();
    take_output();
}

int web_over() { return session_over() ? 1 : 0; }

// Tab on the line in the first `size` bytes of the line buffer, the cursor at byte `cursor`, in
// a terminal `columns` wide. The result is the text to insert at the cursor, a line feed, and
// the listing to show below the line (empty for none); returns 1 when the bell rings.
int web_tab(std::size_t size, std::size_t cursor, std::size_t columns)
{
    TabAnswer answer = press_tab(tab, std::string_view(line_buffer.data(), size), cursor, columns);
    result.assign(answer.insert);
    result += '\n';
    result += answer.listing;
    return answer.bell ? 1 : 0;
}

// The line was dropped (Ctrl-C): a new one starts, for Tab too.
void web_forget_tab() { tab = TabMemory{}; }

// The first `size` bytes of the line buffer, a line just entered, into this game's history.
void web_remember_line(std::size_t size)
{
    remember_line(history, std::string_view(line_buffer.data(), size));
}

std::size_t web_history_count() { return history.lines.size(); }

// The result is the history's line at `index`, oldest first.
void web_history_line(std::size_t index)
{
    if (index < history.lines.size())
        result.assign(history.lines[index]);
    else
        result.clear();
}

// The CRC-32 of the first `size` bytes of the line buffer: the page's links carry it, so that
// one spoilt or changed is told from one made.
std::uint32_t web_checksum(std::size_t size)
{
    return crc32(std::string_view(line_buffer.data(), size));
}

// The active game copied among the checkpoints, as it stands. Returns 0, or -1 when the memory
// for the copy cannot be had, which leaves the game as it was.
int web_keep_checkpoint()
{
    SavedGame held;
    swap_active_game(held);
    int kept = 0;
    try {
        checkpoints.push_back(copy_saved_game(held));
    } catch (const std::bad_alloc&) {
        kept = -1;
    }
    swap_active_game(held);
    return kept;
}

// A copy of checkpoint `index` becomes the active game, which goes on from it exactly as the game
// copied went on. Returns 0, or -1 when there is no such checkpoint or no memory for the copy,
// which leaves the active game as it was.
int web_restore_checkpoint(std::size_t index)
{
    if (index >= checkpoints.size()) return -1;
    try {
        SavedGame copy = copy_saved_game(checkpoints[index]);
        swap_active_game(copy);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return 0;
}

void web_forget_checkpoints() { std::vector<SavedGame>{}.swap(checkpoints); }

}  // extern "C"

}  // namespace starveling
