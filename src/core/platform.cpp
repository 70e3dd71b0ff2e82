// Standard input and output on POSIX systems and on Windows: modes, waiting, stop requests.
#include "core/platform.h"

#include <algorithm>
#include <cerrno>
#include <climits>

#ifdef _WIN32
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <csignal>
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
constexpr int CANCEL_TRIES = 50;
constexpr DWORD CANCEL_PAUSE_MS = 10;

std::atomic<bool> stop_requested{false};
std::atomic<bool> reading{false};
HANDLE main_thread = nullptr;
bool input_is_console = false;
bool output_is_console = false;
bool console_at_line_start = true;

bool is_console(DWORD which)
{
    HANDLE handle = GetStdHandle(which);
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           GetFileType(handle) == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode) != 0;
}

// Runs on a thread of its own. Ctrl-C ends the game as the end of input does, so the
// player still gets the report: the read the game is waiting in is called off, and one
// that had not quite begun when the key came is called off as soon as it has.
BOOL WINAPI on_console_event(DWORD event)
{
    stop_requested = true;
    for (int tries = 0; reading && tries < CANCEL_TRIES; ++tries) {
        CancelSynchronousIo(main_thread);
        Sleep(CANCEL_PAUSE_MS);
    }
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
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &main_thread, 0,
                    FALSE, DUPLICATE_SAME_ACCESS);
    input_is_console = is_console(STD_INPUT_HANDLE);
    output_is_console = is_console(STD_OUTPUT_HANDLE);
    // Pipes and files carry their bytes unchanged, Ctrl-Z and NUL included; the line reader
    // takes the '\r' of a "\r\n" line end away. A console stays in text mode: a typed line
    // arrives without its '\r', Ctrl-Z at the start of a line ends the input, and output
    // lines get the '\r' the console needs to start each one at the left edge.
    if (!input_is_console) _setmode(0, _O_BINARY);
    if (!output_is_console) _setmode(1, _O_BINARY);
    SetConsoleCtrlHandler(on_console_event, TRUE);
}

long platform_read(char* data, std::size_t size)
{
    std::size_t limit = input_is_console ? LARGEST_CONSOLE_READ : LARGEST_TRANSFER;
    // With the handler's loop, a stop request either is seen here or calls off this read.
    reading = true;
    long got = stop_requested ? -1 : _read(0, data, static_cast<unsigned>(std::min(size, limit)));
    reading = false;
    if (got <= 0 || !input_is_console) return got;
    // Ctrl-Z then Enter at the start of a line is how a console says the input has ended;
    // Windows reports it as an empty read, but a runtime may hand the Ctrl-Z on instead.
    if (console_at_line_start && data[0] == '\x1a') return 0;
    console_at_line_start = data[got - 1] == '\n';
    return got;
}

long platform_write(const char* data, std::size_t size)
{
    return _write(1, data, static_cast<unsigned>(std::min(size, LARGEST_TRANSFER)));
}

bool platform_stop_requested() { return stop_requested; }

void platform_request_stop() { stop_requested = true; }

bool platform_owns_window()
{
    DWORD processes[2];
    return input_is_console && output_is_console && GetConsoleProcessList(processes, 2) == 1;
}

void platform_wait_for_enter()
{
    // The Ctrl-C that may have ended the game must not end the wait for its reader too.
    stop_requested = false;
    char typed[256];
    for (long got = 0; (got = platform_read(typed, sizeof typed)) > 0;) {
        if (std::memchr(typed, '\n', static_cast<std::size_t>(got)) != nullptr) return;
    }
}

#else

namespace {

volatile std::sig_atomic_t stop_requested = 0;

// A descriptor its opener made non-blocking (event loops do this for the pipes
// of their children) reports "try again" instead of waiting; the game then
// waits here, since it has nothing else to do until the other end moves.
bool would_block(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

// Returns false only when waiting itself failed; readiness, a hangup and an
// error all mean the next call on the descriptor tells what happened.
bool wait_for(int fd, short events)
{
    pollfd polled{fd, events, 0};
    while (::poll(&polled, 1, -1) < 0) {
        if (errno != EINTR) return false;
        // The caller's next call sees the stop request.
        if (stop_requested) return true;
    }
    return true;
}

// The game is ending and a terminal that holds its output (Ctrl-S, or nobody reading)
// must not keep it alive: what the terminal takes now is written, the rest is given up.
// The descriptor is shared with the shell, so it is non-blocking only for this one write.
long write_without_waiting(const char* data, std::size_t size)
{
    pollfd polled{STDOUT_FILENO, POLLOUT, 0};
    if (::poll(&polled, 1, 0) != 1 || (polled.revents & POLLOUT) == 0) return -1;
    int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
    if (flags < 0) return -1;
    bool was_blocking = (flags & O_NONBLOCK) == 0;
    if (was_blocking && ::fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK) != 0) return -1;
    ssize_t written = ::write(STDOUT_FILENO, data, std::min<std::size_t>(size, SSIZE_MAX));
    int error = errno;
    if (was_blocking) ::fcntl(STDOUT_FILENO, F_SETFL, flags);
    errno = error;
    return written > 0 ? written : -1;
}

}  // namespace

void platform_start()
{
    // A reader that goes away must end the game through a failed write, not kill it
    // silently; the loop stops at the first failed write.
    std::signal(SIGPIPE, SIG_IGN);
}

long platform_read(char* data, std::size_t size)
{
    for (;;) {
        ssize_t got = ::read(STDIN_FILENO, data, std::min<std::size_t>(size, SSIZE_MAX));
        if (got >= 0) return got;
        if (errno == EINTR) continue;
        if (!would_block(errno) || !wait_for(STDIN_FILENO, POLLIN)) return -1;
    }
}

long platform_write(const char* data, std::size_t size)
{
    for (;;) {
        if (stop_requested) return write_without_waiting(data, size);
        ssize_t written = ::write(STDOUT_FILENO, data, std::min<std::size_t>(size, SSIZE_MAX));
        if (written >= 0) return written;
        // An interrupted write is tried again, now without waiting if the signal asked to stop.
        if (errno == EINTR) continue;
        if (!would_block(errno) || !wait_for(STDOUT_FILENO, POLLOUT)) return -1;
    }
}

bool platform_stop_requested() { return stop_requested != 0; }

void platform_request_stop() { stop_requested = 1; }

bool platform_owns_window() { return false; }

void platform_wait_for_enter() {}

#endif

}  // namespace starveling
