// Line editing for a person at a terminal: the prompt, keys, history and Tab completion, with
// plain lines in a window too narrow to edit in.
#pragma once

#include <string>
#include <string_view>

#include "control/tab_press.h"

namespace starveling {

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

// The smallest window libedit draws in safely, with a margin: a search under AddressSanitizer
// with wide, combining and unshowable characters, the editing keys and resizes met libedit
// writing outside its buffers at 12 columns and less, and at 16 columns with 4 rows or fewer.
// In a smaller window the terminal's own line mode reads plain lines, until the window is
// large enough again when a line begins.
constexpr int NARROWEST_EDITED_WIDTH = 20;
constexpr int LOWEST_EDITED_HEIGHT = 8;

}  // namespace starveling
