// What the terminal's editor keeps between libedit's calls into it, shared by the files that
// answer those calls: the line's reader, the bound keys and the editor's lifetime.
#pragma once

#include <histedit.h>
#include <termios.h>

#include <cstddef>
#include <cstdio>
#include <deque>
#include <string>
#include <string_view>

#include "control/line_history.h"
#include "control/tab_press.h"

namespace starveling {

constexpr wchar_t CONTROL_C = 3;

struct Editor {
    EditLine* el = nullptr;
    HistoryW* history = nullptr;
    HistorySizes history_sizes;  // of the lines history holds, oldest first
    Completer completer = nullptr;
    std::FILE* silent = nullptr;  // libedit's error stream: nothing may reach stderr
    std::string locale;           // the character type the game had before
    termios original{};
    termios editing{};  // libedit's mode for a line, made to read without waiting
    bool editing_known = false;
    bool utf8 = false;
    std::string prompt;
    // Bytes read from the terminal, a block at a time, that neither reader has taken yet: they
    // stand at the head of what the terminal holds, for the next line whichever reads it.
    std::string read_ahead;
    std::size_t read_ahead_pos = 0;
    bool just_read = false;  // the read-ahead came with the last read, nothing of it handed yet
    std::string held;        // bytes of a character not yet complete
    std::wstring ready;      // characters decoded and not yet handed to libedit
    std::size_t ready_pos = 0;
    bool line_begun = false;    // libedit has set up the terminal for this line
    bool drop_pending = false;  // a Ctrl-C is on its way to the key that drops the line
    bool line_dropped = false;
    bool plain = false;  // the last line was read plain, in the terminal's line mode
    TabMemory tab;
};

extern Editor editor;

// Behind whatever libedit has written, through the one path that gives up on a
// terminal that holds its output once the game must end.
void write_to_terminal(std::string_view text);

// The window is smaller than libedit draws in safely; a size the terminal does not say is
// taken for a large one, as libedit takes it.
bool window_too_small();

// A Ctrl-C throws away what the terminal holds; the bytes read ahead of the line stood before
// it, and go too.
void drop_read_ahead();

// libedit's character reader, in place of its own.
int read_character(EditLine* el, wchar_t* character);
// The keys the game binds, and the rest of libedit's set-up.
void configure_keys(EditLine* el);

}  // namespace starveling
