// What differs between POSIX systems and Windows beneath the console: stream modes, signals, windows.
#pragma once

#include <cstddef>

namespace starveling {

// Sets up the standard streams and signals; runs once, before the game's first read or write.
void platform_start();

// One read from standard input or one write to standard output: the count moved, 0 only at
// the end of input, -1 only on a real failure. Interrupted calls are retried, and a
// descriptor that would block is waited for, as a blocking one would wait. Once a stop is
// requested a write waits for nothing: it moves what the other end takes at once, or fails.
long platform_read(char* data, std::size_t size);
long platform_write(const char* data, std::size_t size);

// True once the player asked the console to stop the game (Ctrl-C, Ctrl-Break, closing
// the window on Windows; SIGTERM or SIGHUP while lines are edited); from then on input
// counts as ended.
bool platform_stop_requested();
// Asks for that stop; safe to call from a signal handler.
void platform_request_stop();

// True when the game has a console window of its own that closes with the process, as
// when it was started by a double-click; false in a terminal that was there before and
// whenever standard input or output is a pipe or a file.
bool platform_owns_window();
// Returns when the player presses Enter at the console, or when that can no longer happen.
void platform_wait_for_enter();

}  // namespace starveling
