// The signals a game at a terminal answers: Ctrl-C, an end asked for, a resize, a stop and a
// continue, and the faults that must leave the terminal as the game found it.
#pragma once

#include <termios.h>

#include <csignal>

namespace starveling {

// Set by the handlers, read by the terminal's reader while the watched signals are blocked.
extern volatile std::sig_atomic_t interrupt_seen;
extern volatile std::sig_atomic_t resize_seen;
extern volatile std::sig_atomic_t redraw_wanted;

// Installs the handlers, over every signal the game was not started to ignore. `original` is
// the terminal's mode as the game found it, which a stop or a fault puts back.
void signals_start(const termios& original);
// Puts back the actions the game found.
void signals_stop();

// The signals whose handlers only leave word for the reader, and SIGTSTP; the reader blocks
// them everywhere but inside its wait, so that none lands between a look and the wait.
const sigset_t& watched_signals();

// The mode a continued game puts on the terminal, which the shell may have changed meanwhile;
// none, and the terminal is left as the shell gave it back.
void continue_in_mode(const termios& mode);
void continue_in_any_mode();

// The terminal in the mode the game found it in; without waiting for output held by the
// terminal once the game must end.
void restore_terminal();

}  // namespace starveling
