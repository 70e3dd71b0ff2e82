// Bytes from the terminal as they come, a block at a time: a wait that lets the watched signals
// through, and a read after it that never blocks, so that a signal is never left waiting behind
// a key.
#pragma once

#include <termios.h>

#include <csignal>
#include <cstddef>
#include <string>

namespace starveling {

// As much as one read takes of a long paste: a read per block rather than per key.
constexpr std::size_t TERMINAL_READ_BLOCK = 4096;

enum class TerminalRead {
    BYTES,
    // A signal came, or the terminal had nothing after all (a Ctrl-C threw the typed keys
    // away, another reader took them): look at what the signals asked for and read again.
    NOTHING,
    END,
    FAILED,
};

// Appends what the terminal has, up to a block, to `into`. Called with the watched signals
// blocked; they get through only inside the wait, with the mask `unblocked`. `whole_lines` is
// for a terminal in its own line mode, whose reads the terminal's mode cannot make return at
// once.
TerminalRead read_terminal(std::string& into, const sigset_t& unblocked, bool whole_lines);

// The editing mode made to return from a read at once when nothing is there.
void read_without_waiting(termios& mode);

}  // namespace starveling
