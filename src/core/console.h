// The one path to standard input and output: line reading, buffered writing, flushing and failure.
#pragma once

#include <string>
#include <string_view>

namespace starveling {

// Text is collected here and reaches the kernel in three places only:
//  - console_flush_before_read, when the next command is not already waiting
//    whole in the input buffer: at a terminal or behind a pipe that brings one
//    line per read, a command's output and the next prompt leave in exactly
//    one write, before the game waits;
//  - when 1 MiB is pending, so that a huge reply is not held without bound;
//  - console_flush, which game over calls.
// From a file, or a pipe written ahead, many commands therefore share a write.
void out_text(std::string_view text);
void out_line(std::string_view text);
// Formats with snprintf; never pass player text as the format, print it with out_text.
int out_format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The text a read waits behind. Written like any other output, except while a
// front reads the lines: then it is that reader's prompt (an editor redraws it with the line).
void out_prompt(std::string_view prompt);

// Returns false once any write to standard output has failed.
bool console_flush();
// Called before reading a command. Flushes only when console_read_line might
// block: nobody can be waiting for output the game writes while it still has
// a whole line, or the end of input, to act on. Returns false once any write
// has failed, flushed now or earlier.
bool console_flush_before_read();
bool console_failed();

// Reads one line without its line end, as a view into the input buffer that
// holds until the next read. Returns false at end of input, on a read error,
// when the memory for the line cannot be had, or when the last line stops at
// end of input without a line feed. A line ends in '\n', on Windows in "\r\n"
// as well.
bool console_read_line(std::string_view& line);

// A front that reads lines itself (the terminal's line editor): given the prompt, it shows it,
// reads one line without its line end and returns true, or returns false at the end of input.
// From console_read_lines_with on, console_read_line reads through it, after writing out
// everything before; nullptr gives the console its own reading back.
using LineReader = bool (*)(std::string_view prompt, std::string& line);
void console_read_lines_with(LineReader reader);

// A console window that closes with the game would take the report with it before anyone
// could read it: there, waits for Enter. Elsewhere returns at once.
void console_hold_window();

// For games played in process (the fuzzer, the benchmarks, the tests): output
// is kept instead of written, and input comes from a string. Kept output goes
// straight where it is kept, nothing of it waits in the console: a game can be
// traded for another at any moment without a flush, which could fail.
//
// The output kept belongs to the game being played: the session
// (control/session.cpp) hands over its own string at start, so that a game set
// aside takes what it printed with it. Until then the console keeps a string
// of its own, and links and runs alone.
void console_keep_output_in(std::string& output);
void console_capture(std::string input = {});
std::string console_take_output();
// The output kept so far without taking it, valid until the next output or
// console_clear_output, which forgets it: a caller that only reads it, once per
// command, costs no copy and no allocation.
std::string_view console_peek_output();
void console_clear_output();
void console_reset();
// While discarding, output goes nowhere, and the views that only print
// return as soon as they have done what changes the game: for a program that
// plays many games and reads none of their text.
void console_discard(bool discard);
bool console_discarding();
// Discarding (or not) for the length of a scope, and then as it was before.
class ConsoleDiscarding {
public:
    explicit ConsoleDiscarding(bool discard) : was_(console_discarding())
    {
        console_discard(discard);
    }
    ConsoleDiscarding(const ConsoleDiscarding&) = delete;
    ConsoleDiscarding& operator=(const ConsoleDiscarding&) = delete;
    ~ConsoleDiscarding() { console_discard(was_); }

private:
    bool was_;
};

}  // namespace starveling
