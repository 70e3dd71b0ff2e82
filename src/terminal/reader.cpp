// The terminal's wait and its read: pselect, then a read that cannot block.
#include "terminal/reader.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/select.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace starveling {

namespace {

// A read of nothing is the end only when the terminal has hung up; in the editing mode it is
// also what a read finds when the keys it was woken for were thrown away.
bool hung_up()
{
    pollfd polled{STDIN_FILENO, POLLIN, 0};
    return ::poll(&polled, 1, 0) == 1 && (polled.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// In line mode the read waits for a whole line however the mode is set; the descriptor,
// shared with the shell, is non-blocking for this one read. The watched signals are blocked
// meanwhile, so no stop can hand it to the shell like that.
ssize_t read_block(char* block, bool whole_lines)
{
    if (!whole_lines) return ::read(STDIN_FILENO, block, TERMINAL_READ_BLOCK);
    int flags = ::fcntl(STDIN_FILENO, F_GETFL);
    bool was_blocking = flags >= 0 && (flags & O_NONBLOCK) == 0;
    if (was_blocking) ::fcntl(STDIN_FILENO, F_SETFL, flags | O_NONBLOCK);
    ssize_t got = ::read(STDIN_FILENO, block, TERMINAL_READ_BLOCK);
    int error = errno;
    if (was_blocking) ::fcntl(STDIN_FILENO, F_SETFL, flags);
    errno = error;
    return got;
}

bool in_background()
{
    pid_t foreground = ::tcgetpgrp(STDIN_FILENO);
    return foreground != -1 && foreground != ::getpgrp();
}

}  // namespace

TerminalRead read_terminal(std::string& into, const sigset_t& unblocked, bool whole_lines)
{
    std::array<char, TERMINAL_READ_BLOCK> block{};
    ssize_t got = 0;
    if (in_background()) {
        // A background job's read is what stops it (SIGTTIN) or fails (SIGTTIN
        // ignored); the terminal never tells it that there is something to read.
        sigset_t blocked;
        ::sigprocmask(SIG_SETMASK, &unblocked, &blocked);
        got = ::read(STDIN_FILENO, block.data(), block.size());
        int error = errno;
        ::sigprocmask(SIG_SETMASK, &blocked, nullptr);
        errno = error;
    } else {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(STDIN_FILENO, &readable);
        if (::pselect(STDIN_FILENO + 1, &readable, nullptr, nullptr, nullptr, &unblocked) < 0)
            return errno == EINTR ? TerminalRead::NOTHING : TerminalRead::FAILED;
        got = read_block(block.data(), whole_lines);
    }
    if (got > 0) {
        into.append(block.data(), static_cast<std::size_t>(got));
        return TerminalRead::BYTES;
    }
    if (got == 0) return whole_lines || hung_up() ? TerminalRead::END : TerminalRead::NOTHING;
    // A terminal left non-blocking, or one another reader emptied first.
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? TerminalRead::NOTHING
                                                                     : TerminalRead::FAILED;
}

void read_without_waiting(termios& mode)
{
    mode.c_cc[VMIN] = 0;
    mode.c_cc[VTIME] = 0;
}

}  // namespace starveling
