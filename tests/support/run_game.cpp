// Process plumbing for end-to-end tests: fork, exec, feed stdin, drain stdout and stderr.
#include "support/run_game.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace starveling::testing {

namespace {

using Clock = std::chrono::steady_clock;

// Points `fd` at `path`, at `pipe_end` when the path is empty, or closes it for "-".
void redirect(const std::string& path, int fd, int flags, int pipe_end)
{
    if (path == "-") {
        ::close(fd);
    } else if (path.empty()) {
        ::dup2(pipe_end, fd);
    } else {
        int opened = ::open(path.c_str(), flags);
        if (opened < 0) ::_exit(126);
        if (opened != fd) ::dup2(opened, fd), ::close(opened);
    }
}

// Runs in the forked child, so it only makes system calls: everything it needs
// was prepared before the fork.
[[noreturn]] void exec_game(const RunOptions& options, char* const* argv, char* const* envp,
                            int in_pipe, int out_pipe, int err_pipe)
{
    redirect(options.stdin_path, STDIN_FILENO, O_RDONLY, in_pipe);
    redirect(options.stdout_path, STDOUT_FILENO, O_WRONLY, out_pipe);
    ::dup2(err_pipe, STDERR_FILENO);
    // An ignored signal stays ignored across exec: the game must meet SIGPIPE
    // as a shell would start it, not as this process handles it.
    ::signal(SIGPIPE, SIG_DFL);
    ::execve(STARVELING_BINARY, argv, envp);
    ::_exit(127);
}

void set_nonblocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

void close_fd(int& fd)
{
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// The input, repeated, as one stream; written from a block of whole copies so
// that a short line repeated a million times does not cost a million writes.
class Feeder {
public:
    Feeder(const std::string& input, std::size_t repeat) : repeat_(repeat)
    {
        if (input.empty()) return;
        std::size_t copies = std::max<std::size_t>(1, (std::size_t{1} << 16) / input.size());
        if (repeat != 0) copies = std::min(copies, repeat);
        for (std::size_t i = 0; i < copies; ++i) block_ += input;
        total_ = repeat == 0 ? 0 : input.size() * repeat;
    }
    bool done() const { return block_.empty() || (repeat_ != 0 && written_ == total_); }
    // Writes what the pipe takes; returns false once the reader has gone.
    bool write_some(int fd)
    {
        std::size_t offset = written_ % block_.size();
        std::size_t length = block_.size() - offset;
        if (repeat_ != 0) length = std::min(length, total_ - written_);
        ssize_t n = ::write(fd, block_.data() + offset, length);
        if (n > 0) written_ += static_cast<std::size_t>(n);
        return n >= 0 || errno == EAGAIN || errno == EINTR;
    }

private:
    std::string block_;
    std::size_t repeat_;
    std::size_t total_ = 0;
    std::size_t written_ = 0;
};

struct Pipes {
    int in;
    int out;
    int err;
};

// Reads what is there; returns false at end of file or on an error.
bool drain(int fd, const std::function<void(std::string_view)>& sink)
{
    char buffer[1 << 16];
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) sink({buffer, static_cast<std::size_t>(n)});
    return n > 0 || (n < 0 && (errno == EAGAIN || errno == EINTR));
}

// Feeds the input and drains both outputs together, so a large transcript
// cannot deadlock against a full pipe; kills the game at the deadline.
void pump(const std::string& input, const RunOptions& options, Pipes fds, pid_t pid, GameRun& run)
{
    Feeder feeder(input, options.input_repeat);
    if (feeder.done()) close_fd(fds.in);
    std::size_t out_bytes = 0;
    auto to_out = [&](std::string_view chunk) {
        out_bytes += chunk.size();
        if (options.on_stdout)
            options.on_stdout(chunk);
        else
            run.out.append(chunk);
    };
    auto to_err = [&](std::string_view chunk) { run.err.append(chunk); };
    Clock::time_point deadline = Clock::now() + options.timeout;
    while (fds.in >= 0 || fds.out >= 0 || fds.err >= 0) {
        int wait_ms = -1;
        if (options.timeout.count() > 0 && !run.timed_out) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) {
                // A game that keeps writing must not outrun the deadline either.
                ::kill(pid, SIGKILL);
                run.timed_out = true;
                close_fd(fds.in);
                continue;
            }
            wait_ms = static_cast<int>(left.count());
        }
        pollfd polled[3] = {{fds.in, POLLOUT, 0}, {fds.out, POLLIN, 0}, {fds.err, POLLIN, 0}};
        if (::poll(polled, 3, wait_ms) < 0 && errno != EINTR) return;
        if (fds.in >= 0 && polled[0].revents != 0) {
            if (!feeder.write_some(fds.in) || feeder.done()) close_fd(fds.in);
        }
        if (fds.out >= 0 && polled[1].revents != 0) {
            if (!drain(fds.out, to_out) || out_bytes >= options.stdout_limit) close_fd(fds.out);
        }
        if (fds.err >= 0 && polled[2].revents != 0) {
            if (!drain(fds.err, to_err)) close_fd(fds.err);
        }
    }
}

}  // namespace

std::vector<std::string> environment_with(const std::vector<std::string>& entries)
{
    auto name_of = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> merged;
    std::copy_if(entries.begin(), entries.end(), std::back_inserter(merged),
                 [](const std::string& e) { return e.find('=') != std::string::npos; });
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string inherited = *entry;
        bool replaced = std::any_of(entries.begin(), entries.end(), [&](const std::string& e) {
            return name_of(e) == name_of(inherited);
        });
        if (!replaced) merged.push_back(inherited);
    }
    return merged;
}

GameRun run_game(const std::string& input, const RunOptions& options)
{
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<char*> argv{const_cast<char*>(STARVELING_BINARY)};
    for (const std::string& argument : options.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> environment = environment_with(options.environment);
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    int in[2], out[2], err[2];
    // Close-on-exec, so a game started meanwhile from another thread cannot
    // hold these pipes open; the dup2 in the child clears it for the game's own three.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
        return {};
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(in[1]), ::close(out[0]), ::close(err[0]);
        exec_game(options, argv.data(), envp.data(), in[0], out[1], err[1]);
    }
    ::close(in[0]), ::close(out[1]), ::close(err[1]);
    for (int fd : {in[1], out[0], err[0]}) set_nonblocking(fd);
    GameRun run;
    static const std::string no_input;
    const std::string& fed = options.stdin_path.empty() ? input : no_input;
    pump(fed, options, {in[1], out[0], err[0]}, pid, run);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    run.peak_rss_kib = usage.ru_maxrss;
    return run;
}

std::string test_data(const std::string& name)
{
    return std::string(STARVELING_TEST_DATA) + "/" + name;
}

std::string read_file(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace starveling::testing
