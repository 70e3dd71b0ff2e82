// Handlers that leave word for the reader, stop and continue the game with the terminal's mode
// swapped, and die with the terminal put back.
#include "terminal/signals.h"

#include <unistd.h>

#include <array>
#include <cerrno>

#include "core/platform.h"

namespace starveling {

volatile std::sig_atomic_t interrupt_seen = 0;
volatile std::sig_atomic_t resize_seen = 0;
volatile std::sig_atomic_t redraw_wanted = 0;

namespace {

termios original_mode{};
// What a continued game gets back: the editing mode, as libedit set it up for the line.
termios continue_mode{};
volatile std::sig_atomic_t continue_mode_known = 0;

constexpr std::array<int, 7> HANDLED_SIGNALS{SIGINT,  SIGTERM,  SIGHUP, SIGQUIT,
                                             SIGTSTP, SIGWINCH, SIGCONT};
constexpr std::array<int, 6> WATCHED_SIGNALS{SIGINT, SIGTERM, SIGHUP, SIGTSTP, SIGWINCH, SIGCONT};
constexpr std::array<int, 5> FATAL_SIGNALS{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
std::array<struct sigaction, HANDLED_SIGNALS.size()> previous_actions{};
std::array<struct sigaction, FATAL_SIGNALS.size()> previous_fatal_actions{};
sigset_t watched;

void install_handler(int signo, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a signal must wake the reader from its wait.
    action.sa_flags = 0;
    ::sigaction(signo, &action, nullptr);
}

// Takes the signal's default action with the terminal as the game found it.
void act_by_default(int signo)
{
    restore_terminal();
    std::signal(signo, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signo);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signo);
}

void on_signal(int signo);

// The shell gets its terminal back while the game is stopped, and the game
// gets its editing mode and a redrawn line when it continues.
void suspend()
{
    act_by_default(SIGTSTP);
    install_handler(SIGTSTP, on_signal);
}

// However the game was stopped (Ctrl-Z, SIGSTOP, a read or write from the
// background), the shell may have put its own mode on the terminal meanwhile.
void continued()
{
    if (continue_mode_known) ::tcsetattr(STDIN_FILENO, TCSADRAIN, &continue_mode);
    redraw_wanted = 1;
}

void on_signal(int signo)
{
    int saved_errno = errno;
    switch (signo) {
    case SIGINT: interrupt_seen = 1; break;
    case SIGTERM:
    case SIGHUP: platform_request_stop(); break;
    case SIGWINCH: resize_seen = 1; break;
    case SIGTSTP: suspend(); break;
    case SIGCONT: continued(); break;
    default: act_by_default(signo); break;
    }
    errno = saved_errno;
}

// The game dies as it would have, through the action it had before, but with
// the terminal as it found it. Only tcsetattr and sigaction run here, both safe
// in any handler; the signal stays blocked until this returns, and then the
// action taken is the earlier one.
void on_fatal_signal(int signo)
{
    ::tcsetattr(STDIN_FILENO, TCSANOW, &original_mode);
    for (std::size_t i = 0; i < FATAL_SIGNALS.size(); ++i)
        if (FATAL_SIGNALS[i] == signo) ::sigaction(signo, &previous_fatal_actions[i], nullptr);
    ::raise(signo);
}

}  // namespace

void signals_start(const termios& original)
{
    original_mode = original;
    continue_mode_known = 0;
    sigemptyset(&watched);
    for (int signo : WATCHED_SIGNALS) sigaddset(&watched, signo);
    for (std::size_t i = 0; i < HANDLED_SIGNALS.size(); ++i) {
        ::sigaction(HANDLED_SIGNALS[i], nullptr, &previous_actions[i]);
        // A signal the game was started to ignore (nohup, a background job) stays ignored.
        if (previous_actions[i].sa_handler != SIG_IGN)
            install_handler(HANDLED_SIGNALS[i], on_signal);
    }
    for (std::size_t i = 0; i < FATAL_SIGNALS.size(); ++i) {
        ::sigaction(FATAL_SIGNALS[i], nullptr, &previous_fatal_actions[i]);
        if (previous_fatal_actions[i].sa_handler != SIG_IGN)
            install_handler(FATAL_SIGNALS[i], on_fatal_signal);
    }
}

void signals_stop()
{
    for (std::size_t i = 0; i < HANDLED_SIGNALS.size(); ++i)
        ::sigaction(HANDLED_SIGNALS[i], &previous_actions[i], nullptr);
    for (std::size_t i = 0; i < FATAL_SIGNALS.size(); ++i)
        ::sigaction(FATAL_SIGNALS[i], &previous_fatal_actions[i], nullptr);
    continue_mode_known = 0;
}

const sigset_t& watched_signals() { return watched; }

// The handler reads the mode only while it is known, so it never sees one half written.
void continue_in_mode(const termios& mode)
{
    continue_mode_known = 0;
    continue_mode = mode;
    continue_mode_known = 1;
}

void continue_in_any_mode() { continue_mode_known = 0; }

void restore_terminal()
{
    ::tcsetattr(STDIN_FILENO, platform_stop_requested() ? TCSANOW : TCSADRAIN, &original_mode);
}

}  // namespace starveling
