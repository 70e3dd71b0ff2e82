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

// POSIX has the program declare it; no header need.
extern char** environ;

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

void set_nonblocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Runs in the forked child, so it only makes system calls: everything it needs
// was prepared before the fork.
[[noreturn]] void exec_game(const RunOptions& options, char* const* argv, char* const* envp,
                            int in_pipe, int out_pipe, int err_pipe)
{
    redirect(options.stdin_path, STDIN_FILENO, O_RDONLY, in_pipe);
    redirect(options.stdout_path, STDOUT_FILENO, O_WRONLY, out_pipe);
    ::dup2(err_pipe, STDERR_FILENO);
    if (options.nonblocking_pipes) {
        if (options.stdin_path.empty()) set_nonblocking(STDIN_FILENO);
        if (options.stdout_path.empty()) set_nonblocking(STDOUT_FILENO);
    }
    if (options.address_space_limit != 0) {
        const auto limit = static_cast<rlim_t>(options.address_space_limit);
        const rlimit address_space{limit, limit};
        if (::setrlimit(RLIMIT_AS, &address_space) != 0) ::_exit(125);
    }
    // An ignored signal stays ignored across exec: the game must meet SIGPIPE
    // as a shell would start it, not as this process handles it.
    ::signal(SIGPIPE, SIG_DFL);
    ::execve(STARVELING_BINARY, argv, envp);
    ::_exit(127);
}

// Close-on-exec, so that a game started later does not inherit the pipes of
// another and keep them open; the dup2 in the child clears it for the game's
// own three. (pipe2 would do it in one call, but is not in POSIX.)
bool close_on_exec_pipe(int ends[2])
{
    if (::pipe(ends) != 0) return false;
    for (int i = 0; i < 2; ++i) ::fcntl(ends[i], F_SETFD, ::fcntl(ends[i], F_GETFD) | FD_CLOEXEC);
    return true;
}

// A pipe whose reads each return one write: Linux has it as pipe2(O_DIRECT).
bool packet_pipe(int ends[2])
{
#ifdef __linux__
    return ::pipe2(ends, O_DIRECT | O_CLOEXEC) == 0;
#else
    (void)ends;
    return false;
#endif
}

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
    bool write_some(int fd, std::size_t at_most)
    {
        std::size_t offset = written_ % block_.size();
        std::size_t length = std::min(block_.size() - offset, at_most);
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

// Reads what is there, at most `at_most` bytes; returns false at end of file or on an error.
bool drain(int fd, const std::function<void(std::string_view)>& sink,
           std::size_t at_most = std::size_t{1} << 16)
{
    char buffer[1 << 16];
    ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, at_most));
    if (n > 0) sink({buffer, static_cast<std::size_t>(n)});
    return n > 0 || (n < 0 && (errno == EAGAIN || errno == EINTR));
}

// Milliseconds from now until `when`, at least 0.
int ms_until(Clock::time_point when)
{
    auto left = std::chrono::ceil<std::chrono::milliseconds>(when - Clock::now());
    return static_cast<int>(std::max<long>(0, static_cast<long>(left.count())));
}

// The shorter of two poll timeouts, where -1 waits for ever.
int sooner(int a, int b) { return a < 0 ? b : (b < 0 ? a : std::min(a, b)); }

// Feeds the input and drains both outputs together, so a large transcript
// cannot deadlock against a full pipe; kills the game at the deadline.
void pump(const std::string& input, const RunOptions& options, Pipes fds, pid_t pid, GameRun& run)
{
    Feeder feeder(input, options.input_repeat);
    if (feeder.done()) close_fd(fds.in);
    std::size_t out_bytes = 0;
    auto to_out = [&](std::string_view chunk) {
        out_bytes += chunk.size();
        if (options.stdout_packets) run.writes.emplace_back(chunk);
        if (options.on_stdout)
            options.on_stdout(chunk);
        else
            run.out.append(chunk);
    };
    auto to_err = [&](std::string_view chunk) { run.err.append(chunk); };
    Clock::time_point deadline = Clock::now() + options.timeout;
    Clock::time_point next_write = Clock::now() + options.input_delay;
    Clock::time_point next_read = Clock::now();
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
        // A pipe we are not ready for yet is left out of the poll until its time.
        bool may_write = Clock::now() >= next_write;
        bool may_read = Clock::now() >= next_read;
        if (!may_write && fds.in >= 0) wait_ms = sooner(wait_ms, ms_until(next_write));
        if (!may_read && fds.out >= 0) wait_ms = sooner(wait_ms, ms_until(next_read));
        pollfd polled[3] = {{may_write ? fds.in : -1, POLLOUT, 0},
                            {may_read ? fds.out : -1, POLLIN, 0},
                            {fds.err, POLLIN, 0}};
        if (::poll(polled, 3, wait_ms) < 0 && errno != EINTR) return;
        if (fds.in >= 0 && polled[0].revents != 0) {
            if (!feeder.write_some(fds.in, options.input_chunk) || feeder.done()) close_fd(fds.in);
            next_write = Clock::now() + options.input_pause;
        }
        if (fds.out >= 0 && polled[1].revents != 0) {
            if (!drain(fds.out, to_out, options.stdout_chunk) || out_bytes >= options.stdout_limit)
                close_fd(fds.out);
            next_read = Clock::now() + options.stdout_pause;
        }
        if (fds.err >= 0 && polled[2].revents != 0) {
            if (!drain(fds.err, to_err)) close_fd(fds.err);
        }
    }
}

// Starts the game on three pipes, ours the ends in `Pipes`, set non-blocking.
pid_t start_game(const RunOptions& options, Pipes& fds)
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
    bool out_made = options.stdout_packets ? packet_pipe(out) : close_on_exec_pipe(out);
    if (!close_on_exec_pipe(in) || !out_made || !close_on_exec_pipe(err)) return -1;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(in[1]), ::close(out[0]), ::close(err[0]);
        exec_game(options, argv.data(), envp.data(), in[0], out[1], err[1]);
    }
    ::close(in[0]), ::close(out[1]), ::close(err[1]);
    for (int fd : {in[1], out[0], err[0]}) set_nonblocking(fd);
    fds = {in[1], out[0], err[0]};
    return pid;
}

void wait_for_end(pid_t pid, GameRun& run)
{
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
#ifdef __APPLE__
    run.peak_rss_kib = usage.ru_maxrss / 1024;  // in bytes there, in KiB elsewhere
#else
    run.peak_rss_kib = usage.ru_maxrss;
#endif
}

// True when the output stops right behind a prompt: "[life:", digits, "]> ".
bool ends_in_prompt(std::string_view out)
{
    if (!out.ends_with("]> ")) return false;
    std::size_t open = out.rfind("[life:");
    if (open == std::string_view::npos) return false;
    std::string_view digits = out.substr(open + 6, out.size() - 3 - open - 6);
    return !digits.empty() &&
           std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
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
    Pipes fds{};
    pid_t pid = start_game(options, fds);
    if (pid < 0) return {};
    GameRun run;
    static const std::string no_input;
    const std::string& fed = options.stdin_path.empty() ? input : no_input;
    pump(fed, options, fds, pid, run);
    wait_for_end(pid, run);
    return run;
}

BotRun run_bot(const std::vector<std::string>& lines, std::chrono::milliseconds patience,
               const RunOptions& options)
{
    Pipes fds{};
    pid_t pid = start_game(options, fds);
    BotRun bot;
    if (pid < 0) return bot;
    auto to_out = [&](std::string_view chunk) {
        bot.run.out.append(chunk);
        if (options.stdout_packets) bot.run.writes.emplace_back(chunk);
    };
    auto to_err = [&](std::string_view chunk) { bot.run.err.append(chunk); };
    while (fds.out >= 0 || fds.err >= 0) {
        bool new_prompt =
            ends_in_prompt(bot.run.out) && (bot.prompts_before_writes.empty() ||
                                            bot.run.out.size() > bot.prompts_before_writes.back());
        if (fds.out >= 0 && new_prompt) {
            if (bot.lines_sent == lines.size()) {
                close_fd(fds.in);
                bot.prompts_before_writes.push_back(bot.run.out.size());
            } else if (fds.in >= 0) {
                // One short line always fits an empty pipe; the game has read
                // everything we wrote before, or it would not have prompted.
                const std::string& line = lines[bot.lines_sent++];
                if (::write(fds.in, line.data(), line.size()) !=
                        static_cast<ssize_t>(line.size()) ||
                    !line.ends_with('\n'))
                    close_fd(fds.in);
                bot.prompts_before_writes.push_back(bot.run.out.size());
            }
        }
        pollfd polled[2] = {{fds.out, POLLIN, 0}, {fds.err, POLLIN, 0}};
        int ready = ::poll(polled, 2, static_cast<int>(patience.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            // The game waits for us while we wait for its prompt.
            ::kill(pid, SIGKILL);
            bot.run.timed_out = true;
            close_fd(fds.out), close_fd(fds.err);
            break;
        }
        if (fds.out >= 0 && polled[0].revents != 0 && !drain(fds.out, to_out)) close_fd(fds.out);
        if (fds.err >= 0 && polled[1].revents != 0 && !drain(fds.err, to_err)) close_fd(fds.err);
    }
    close_fd(fds.in);
    wait_for_end(pid, bot.run);
    return bot;
}

bool stdout_packets_supported()
{
#ifdef __linux__
    return true;
#else
    return false;
#endif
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
