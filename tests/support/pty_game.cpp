// A pseudo-terminal for the game: a new session with the terminal as its controlling one.
#include "support/pty_game.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/run_game.h"

namespace starveling::testing {

namespace {

using Clock = std::chrono::steady_clock;
// Generous for a sanitizer build; a passing test never waits for it.
constexpr auto PATIENCE = std::chrono::seconds(10);

// Resetting the descriptor to -1 makes a second call harmless, which lets the destructor run after
// end_input() has already closed keys_.
void close_fd(int& fd)
{
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Close-on-exec, so that no other game started meanwhile holds these open.
bool close_on_exec(int fd)
{
    // A failed open arrives here as -1 and gives false, so callers can pass its result on
    // unchecked.
    return fd >= 0 && ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC) == 0;
}

bool close_on_exec_pipe(int ends[2])
{
    return ::pipe(ends) == 0 && close_on_exec(ends[0]) && close_on_exec(ends[1]);
}

}  // namespace

// Compares field by field, because a termios may hold padding bytes that differ between two equal
// modes.
bool same_mode(const termios& a, const termios& b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc) &&
           cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

PtyGame::PtyGame(const PtyOptions& options)
{
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (!close_on_exec(master_) || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    std::string slave_name = ::ptsname(master_);
    // The test keeps its own descriptor on the slave side: the mode can be read through it even
    // after the game exits, and O_NOCTTY stops it from becoming this process's controlling
    // terminal.
    slave_ = ::open(slave_name.c_str(), O_RDWR | O_NOCTTY);
    close_on_exec(slave_);
    winsize size{options.rows, options.columns, 0, 0};
    ::ioctl(master_, TIOCSWINSZ, &size);
    if (options.raw) {
        termios mode{};
        ::tcgetattr(slave_, &mode);
        ::cfmakeraw(&mode);
        ::tcsetattr(slave_, TCSANOW, &mode);
    }
    ::tcgetattr(slave_, &starting_mode_);

    int in_pipe[2] = {-1, -1}, out_pipe[2] = {-1, -1}, err_pipe[2] = {-1, -1};
    int job_pipe[2] = {-1, -1};
    if ((options.as_job || options.background) && !close_on_exec_pipe(job_pipe)) return;
    if (!options.input_on_terminal && !close_on_exec_pipe(in_pipe)) return;
    if (!options.output_on_terminal && !close_on_exec_pipe(out_pipe)) return;
    if (!close_on_exec_pipe(err_pipe)) return;

    // Built before the fork, since the child should not allocate memory. envp points into these
    // strings, so the vector must not change until execve.
    std::vector<std::string> environment = environment_with(options.environment);
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(STARVELING_BINARY), nullptr};

    pid_ = ::fork();
    if (pid_ == 0) {
        // Only system calls from here: a new session, whose first terminal
        // opened becomes its controlling one.
        ::setsid();
        int terminal = ::open(slave_name.c_str(), O_RDWR);
        ::ioctl(terminal, TIOCSCTTY, 0);
        ::dup2(options.input_on_terminal ? terminal : in_pipe[0], STDIN_FILENO);
        ::dup2(options.output_on_terminal ? terminal : out_pipe[1], STDOUT_FILENO);
        ::dup2(err_pipe[1], STDERR_FILENO);
        // The flag belongs to the open file, not to the descriptor. With input and output both on
        // the terminal, standard output becomes non-blocking too, while slave_, opened separately,
        // does not.
        if (options.nonblocking_input)
            ::fcntl(STDIN_FILENO, F_SETFL, ::fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
        // As a shell starts a game in the foreground, whatever this process
        // was started with: a job started in the background ignores SIGINT.
        for (int signo : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP})
            ::signal(signo, SIG_DFL);
        // The session leader now plays the shell: it forks the game as a job in a process group of
        // its own and passes on how it ended. Both sides call setpgid, so the group exists
        // whichever runs first.
        if (options.as_job || options.background) {
            pid_t job = ::fork();
            if (job > 0) {
                ::setpgid(job, job);
                int status = 0;
                // Without WUNTRACED a job that is merely stopped does not end this wait, so the
                // leader stays until the job exits or is killed.
                while (::waitpid(job, &status, 0) < 0 && errno == EINTR) {
                }
                // Dies of the same signal as the job, so that waitpid in the test reports it as if
                // the game were the direct child.
                if (WIFSIGNALED(status)) ::kill(::getpid(), WTERMSIG(status));
                ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 127);
            }
            ::setpgid(0, 0);
            pid_t self = ::getpid();
            if (::write(job_pipe[1], &self, sizeof self) != sizeof self) ::_exit(127);
            ::signal(SIGTTOU, SIG_IGN);
            // Taking the foreground from a background group raises SIGTTOU, which would stop the
            // job, so it is ignored during the call. Ignored signals stay ignored across execve,
            // hence the reset afterwards. A background job keeps SIGTTOU and SIGTTIN ignored, so
            // its terminal reads fail instead of stopping it.
            if (!options.background) ::tcsetpgrp(terminal, self);
            if (!options.background) ::signal(SIGTTOU, SIG_DFL);
            if (options.background) ::signal(SIGTTIN, SIG_IGN);
        }
        ::execve(STARVELING_BINARY, argv, envp.data());
        ::_exit(127);
    }
    ::close(err_pipe[1]);
    errors_ = err_pipe[0];
    game_pid_ = pid_;
    if (options.as_job || options.background) {
        ::close(job_pipe[1]);
        pid_t job = -1;
        // Blocks until the job has written its pid, which it does after entering its own group.
        // The write end was closed above, so a child that dies early gives end of file here and
        // game_pid_ stays pid_.
        if (::read(job_pipe[0], &job, sizeof job) == sizeof job) game_pid_ = job;
        ::close(job_pipe[0]);
    }
    if (options.input_on_terminal) {
        keys_ = master_;
    } else {
        ::close(in_pipe[0]);
        keys_ = in_pipe[1];
    }
    if (options.output_on_terminal) {
        output_ = master_;
    } else {
        ::close(out_pipe[1]);
        output_ = out_pipe[0];
    }
    ::fcntl(output_, F_SETFL, ::fcntl(output_, F_GETFL) | O_NONBLOCK);
}

PtyGame::~PtyGame()
{
    // running() reaps a finished child, so a pid is signalled only while it is still ours. A job
    // is killed separately, because killing its leader with SIGKILL would not take it along.
    if (running()) {
        if (game_pid_ != pid_) ::kill(game_pid_, SIGKILL);
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status_, 0);
    }
    // keys_ and output_ may be the same descriptor as master_, which must be closed just once.
    if (keys_ != master_) close_fd(keys_);
    if (output_ != master_) close_fd(output_);
    close_fd(errors_);
    close_fd(slave_);
    close_fd(master_);
}

void PtyGame::type(std::string_view keys)
{
    // Later waits search from here, so text printed before these keys cannot satisfy them.
    mark_ = screen_.size();
    while (!keys.empty()) {
        ssize_t written = ::write(keys_, keys.data(), keys.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        keys.remove_prefix(static_cast<std::size_t>(written));
    }
}

void PtyGame::paste(std::string_view keys)
{
    std::size_t mark = screen_.size();
    int flags = ::fcntl(keys_, F_GETFL);
    ::fcntl(keys_, F_SETFL, flags | O_NONBLOCK);
    Clock::time_point deadline = Clock::now() + PATIENCE * 6;
    while (!keys.empty() && Clock::now() < deadline) {
        ssize_t written = ::write(keys_, keys.data(), std::min<std::size_t>(keys.size(), 512));
        if (written > 0) keys.remove_prefix(static_cast<std::size_t>(written));
        // Reading between chunks of at most 512 bytes keeps the game from blocking on a full
        // output while this side blocks on its input.
        read_some(std::chrono::milliseconds(written > 0 ? 0 : 1));
    }
    ::fcntl(keys_, F_SETFL, flags);
    // The mark from before the first chunk, so output read during the paste still counts for the
    // next wait.
    mark_ = mark;
}

void PtyGame::end_input()
{
    if (keys_ != master_) close_fd(keys_);
}

// The terminal's other end reads nothing once the game has gone, as long as
// the slave stays open here; so the game's exit is what ends the screen.
bool PtyGame::read_some(std::chrono::milliseconds wait)
{
    pollfd polled{output_, POLLIN, 0};
    if (::poll(&polled, 1, static_cast<int>(wait.count())) <= 0) return false;
    char buffer[4096];
    ssize_t got = ::read(output_, buffer, sizeof buffer);
    if (got <= 0) return false;
    screen_.append(buffer, static_cast<std::size_t>(got));
    return true;
}

bool PtyGame::wait_for(std::string_view text)
{
    return wait_until([&](std::string_view written) { return written.find(text) != written.npos; });
}

bool PtyGame::wait_until(const std::function<bool(std::string_view)>& done)
{
    // Taken afresh at each check, because appending to screen_ can move its storage.
    auto since_mark = [&] { return std::string_view(screen_).substr(mark_); };
    Clock::time_point deadline = Clock::now() + PATIENCE;
    while (!done(since_mark())) {
        if (Clock::now() > deadline) return false;
        if (!read_some(std::chrono::milliseconds(20)) && !running()) {
            // The game may have written its last output just before exiting, so what is left is
            // drained before the final check.
            while (read_some(std::chrono::milliseconds(0))) {
            }
            return done(since_mark());
        }
    }
    return true;
}

bool PtyGame::watch_mode_until(std::string_view text,
                               const std::function<void(const termios&)>& look)
{
    Clock::time_point deadline = Clock::now() + PATIENCE;
    while (std::string_view(screen_).substr(mark_).find(text) == std::string_view::npos) {
        if (Clock::now() > deadline) return false;
        look(current_mode());
        if (!read_some(std::chrono::milliseconds(0)) && !running()) return false;
    }
    return true;
}

bool PtyGame::wait_for_editor()
{
    Clock::time_point deadline = Clock::now() + PATIENCE;
    // Leaving canonical mode is the sign that the editor has the terminal. With options.raw it is
    // already off, so this returns at once.
    while ((current_mode().c_lflag & ICANON) != 0) {
        if (Clock::now() > deadline || !running()) return false;
        read_some(std::chrono::milliseconds(1));
    }
    return true;
}

bool PtyGame::running()
{
    if (pid_ <= 0 || exited_) return false;
    // A child can be reaped once, so exited_ remembers it and status_ keeps the result for
    // wait_exit() and exit_signal().
    exited_ = ::waitpid(pid_, &status_, WNOHANG) == pid_;
    return !exited_;
}

void PtyGame::send_signal(int signo)
{
    if (running()) ::kill(game_pid_, signo);
}

void PtyGame::resize(unsigned short columns, unsigned short rows)
{
    winsize size{rows, columns, 0, 0};
    ::ioctl(master_, TIOCSWINSZ, &size);
}

bool PtyGame::wait_stopped()
{
    std::string stat_path = "/proc/" + std::to_string(game_pid_) + "/stat";
    Clock::time_point deadline = Clock::now() + PATIENCE;
    while (Clock::now() < deadline && running()) {
        // The state follows the name, which ends at the last parenthesis.
        std::string stat = read_file(stat_path);
        // The name may itself contain parentheses: in "12 (a) b) T 1" the last one is followed by
        // " T", the stopped state.
        std::size_t name_end = stat.rfind(')');
        if (name_end != std::string::npos && stat.compare(name_end, 3, ") T") == 0) return true;
        read_some(std::chrono::milliseconds(5));
    }
    return false;
}

int PtyGame::exit_signal() const { return exited_ && WIFSIGNALED(status_) ? WTERMSIG(status_) : 0; }

// Gives the exit code, -1 if a signal ended the process, or -2 if it still runs after PATIENCE.
int PtyGame::wait_exit()
{
    Clock::time_point deadline = Clock::now() + PATIENCE;
    while (running() && Clock::now() < deadline) read_some(std::chrono::milliseconds(20));
    if (running()) return -2;
    while (read_some(std::chrono::milliseconds(0))) {
    }
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

std::string PtyGame::stderr_text()
{
    std::string text;
    char buffer[4096];
    ::fcntl(errors_, F_SETFL, ::fcntl(errors_, F_GETFL) | O_NONBLOCK);
    // Stops at end of file or when nothing is waiting, so a running game does not block it. What
    // is returned is consumed.
    for (ssize_t got; (got = ::read(errors_, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    return text;
}

void PtyGame::steal_input()
{
    pollfd polled{slave_, POLLIN, 0};
    if (::poll(&polled, 1, 20) != 1) return;
    char buffer[256];
    ::fcntl(slave_, F_SETFL, ::fcntl(slave_, F_GETFL) | O_NONBLOCK);
    // Takes the pending input through the slave side, so a game that saw it ready finds it gone.
    // Non-blocking mode lasts just for this drain.
    while (::read(slave_, buffer, sizeof buffer) > 0) {
    }
    ::fcntl(slave_, F_SETFL, ::fcntl(slave_, F_GETFL) & ~O_NONBLOCK);
}

void PtyGame::read_a_little(std::size_t bytes)
{
    std::string buffer(bytes, '\0');
    // One read of at most this many bytes leaves the rest queued, so the game's output can stay
    // backed up.
    ssize_t got = ::read(output_, buffer.data(), buffer.size());
    if (got > 0) screen_.append(buffer.data(), static_cast<std::size_t>(got));
}

void PtyGame::set_mode(const termios& mode) { ::tcsetattr(slave_, TCSANOW, &mode); }

termios PtyGame::current_mode() const
{
    termios mode{};
    ::tcgetattr(slave_, &mode);
    return mode;
}

}  // namespace starveling::testing
