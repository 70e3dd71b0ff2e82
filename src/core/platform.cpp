// Standard input and output on POSIX systems and on Windows, and the stop requests of each.
#include "core/platform.h"

#include <algorithm>
#include <cerrno>
#include <climits>

#ifdef _WIN32
#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <csignal>
#include <unistd.h>
#endif

namespace starveling {

#ifdef _WIN32

namespace {

// The C runtime counts in unsigned int. A console read is kept short, as large console
// reads fail on some Windows versions; a typed line that is longer arrives in pieces.
constexpr std::size_t LARGEST_TRANSFER = std::size_t{1} << 30;
constexpr std::size_t LARGEST_CONSOLE_READ = std::size_t{1} << 14;
// Closing the window ends the process as soon as the handler returns; this long the game
// may take to write its report first (Windows itself allows about five seconds).
constexpr DWORD CLOSE_GRACE_MS = 3000;

std::atomic<bool> stop_requested{false};
bool input_is_console = false;
bool output_is_console = false;

bool is_console(DWORD which)
{
    HANDLE handle = GetStdHandle(which);
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           GetFileType(handle) == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode) != 0;
}

// Runs on a thread of its own. Ctrl-C ends the game as the end of input does, so the
// player still gets the report; the blocked console read returns when the key is pressed.
BOOL WINAPI on_console_event(DWORD event)
{
    stop_requested = true;
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) Sleep(CLOSE_GRACE_MS);
    return TRUE;
}

// A standard stream that was closed must make its reads and writes fail, not end the
// process through the runtime's default handler for a bad descriptor.
void ignore_invalid_parameter(const wchar_t*, const wchar_t*, const wchar_t*, unsigned, uintptr_t)
{
}

}  // namespace

void platform_start()
{
    _set_invalid_parameter_handler(ignore_invalid_parameter);
    input_is_console = is_console(STD_INPUT_HANDLE);
    output_is_console = is_console(STD_OUTPUT_HANDLE);
    // Pipes and files carry exactly the bytes they do on Linux: a '\r' stays in the line
    // and a line ends in '\n'. A console stays in text mode: a typed line arrives without
    // its '\r', Ctrl-Z at the start of a line ends the input, and output lines get the
    // '\r' the console needs to start each one at the left edge.
    if (!input_is_console) _setmode(0, _O_BINARY);
    if (!output_is_console) _setmode(1, _O_BINARY);
    SetConsoleCtrlHandler(on_console_event, TRUE);
}

long platform_read(char* data, std::size_t size)
{
    std::size_t limit = input_is_console ? LARGEST_CONSOLE_READ : LARGEST_TRANSFER;
    return _read(0, data, static_cast<unsigned>(std::min(size, limit)));
}

long platform_write(const char* data, std::size_t size)
{
    return _write(1, data, static_cast<unsigned>(std::min(size, LARGEST_TRANSFER)));
}

bool platform_stop_requested() { return stop_requested; }

bool platform_owns_window()
{
    DWORD processes[2];
    return input_is_console && output_is_console && GetConsoleProcessList(processes, 2) == 1;
}

#else

void platform_start()
{
    // A reader that goes away must end the game through a failed write, not kill it
    // silently; the loop stops at the first failed write.
    std::signal(SIGPIPE, SIG_IGN);
}

long platform_read(char* data, std::size_t size)
{
    ssize_t got = 0;
    do {
        got = ::read(STDIN_FILENO, data, std::min<std::size_t>(size, SSIZE_MAX));
    } while (got < 0 && errno == EINTR);
    return got;
}

long platform_write(const char* data, std::size_t size)
{
    ssize_t written = 0;
    do {
        written = ::write(STDOUT_FILENO, data, std::min<std::size_t>(size, SSIZE_MAX));
    } while (written < 0 && errno == EINTR);
    return written;
}

bool platform_stop_requested() { return false; }

bool platform_owns_window() { return false; }

#endif

}  // namespace starveling
