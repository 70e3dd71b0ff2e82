// Bytes from the terminal one at a time: a wait that lets the watched signals through, and a
// read after it that never blocks, so that a signal is never left waiting behind a key.
#pragma once

#include <termios.h>

#include <csignal>

namespace starveling {

enum class TerminalRead {
    BYTE,
    // A signal came, or the terminal had nothing after all (a Ctrl-C threw the typed keys
    // away, another reader took them): look at what the signals asked for and read again.
    NOTHING,
    END,
    FAILED,
};

// Called with the watched signals blocked; they get through only inside the wait, with the
// mask `unblocked`. `whole_lines` is for a terminal in its own line mode, whose reads the
// terminal's mode cannot make return at once.
TerminalRead read_terminal_byte(char& byte, const sigset_t& unblocked, bool whole_lines);

// The editing mode made to return from a read at once when nothing is there.
void read_without_waiting(termios& mode);

}  // namespace starveling
