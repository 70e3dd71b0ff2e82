// The page's way into the game: a line in, the game's bytes out, and what Tab makes of a line.
// The page writes a line's UTF-8 bytes into the line buffer and passes their count to the
// function that reads them; what the game printed, or what Tab found, waits in the result until
// the next call.
#include <cstddef>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "control/completion.h"
#include "control/session.h"
#include "core/console.h"
#include "core/line_editor.h"

namespace starveling {

namespace {

std::string line_buffer;
std::string result;

// Copied into the result, which keeps its room, and the console's own room kept as well: a line
// at a time, the game's output then costs no allocation.
void take_output()
{
    result.assign(console_peek_output());
    console_clear_output();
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

// Tab on the first `size` bytes of the line buffer, the text before the cursor. Returns how
// many candidates there are; the result is the text Tab inserts (empty when the common part is
// typed already), a line feed, and the candidates listed in the terminal's columns.
std::size_t web_complete(std::size_t size, std::size_t columns)
{
    std::string_view typed(line_buffer.data(), size);
    Completions found = complete_command(typed);
    const std::size_t count = found.candidates.size();
    result = tab_insertion(found, typed);
    result += '\n';
    if (count > 1) result += tab_listing(std::move(found.candidates), columns);
    return count;
}

}  // extern "C"

}  // namespace starveling
