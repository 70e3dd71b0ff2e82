// The one path to standard input and output: line reading, buffered writing, flushing and failure.
#pragma once

#include <string>
#include <string_view>

#include "core/line_editor.h"

namespace starveling {

// Text is collected here and reaches the kernel only on console_flush, so an
// ordinary command's output leaves in one write.
void out_text(std::string_view text);
void out_line(std::string_view text);
// Formats with snprintf; never pass player text as the format, print it with out_text.
int out_format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The text a read waits behind. Written like any other output, except while
// lines are edited: then it is the editor's prompt, redrawn with the line.
void out_prompt(std::string_view prompt);

// Returns false once any write to standard output has failed.
bool console_flush();
bool console_failed();

// Reads one line without its line feed. Returns false at end of input, on a
// read error, or when the last line stops at end of input without a line feed.
bool console_read_line(std::string& line);

// From now on lines are read through the line editor, if standard input and
// output are a terminal that can edit; otherwise nothing changes at all.
// Returns whether lines are now edited.
bool console_edit_lines(Completer completer);
// Gives the terminal back as it was; the game's last act before it exits.
void console_stop_editing();

// For tests: output is kept instead of written, and input comes from a string.
void console_capture(std::string input = {});
std::string console_take_output();
void console_reset();

}  // namespace starveling
