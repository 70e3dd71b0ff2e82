// Process plumbing for end-to-end tests: fork, exec, feed stdin, drain stdout and stderr.
#include "support/run_game.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace starveling::testing {

namespace {

void redirect(const std::string& path, int fd, int flags, int pipe_end)
{
    if (path == "-") {
        ::close(fd);
    } else if (!path.empty()) {
        int opened = ::open(path.c_str(), flags, 0644);
        ::dup2(opened, fd);
        ::close(opened);
    } else {
        ::dup2(pipe_end, fd);
    }
}

[[noreturn]] void exec_game(const RunOptions& options, int in_pipe, int out_pipe, int err_pipe)
{
    redirect(options.stdin_path, STDIN_FILENO, O_RDONLY, in_pipe);
    redirect(options.stdout_path, STDOUT_FILENO, O_WRONLY, out_pipe);
    ::dup2(err_pipe, STDERR_FILENO);
    std::vector<char*> argv{const_cast<char*>(STARVELING_BINARY)};
    for (const std::string& argument : options.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(STARVELING_BINARY, argv.data());
    ::_exit(127);
}

void set_nonblocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Feeds the input and drains both outputs together, so a large transcript
// cannot deadlock against a full pipe.
void pump(const std::string& input, int in_fd, int out_fd, int err_fd, GameRun& run)
{
    std::size_t written = 0;
    if (input.empty()) ::close(in_fd), in_fd = -1;
    char buffer[1 << 16];
    while (in_fd >= 0 || out_fd >= 0 || err_fd >= 0) {
        pollfd fds[3] = {{in_fd, POLLOUT, 0}, {out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
        if (::poll(fds, 3, -1) < 0 && errno != EINTR) return;
        if (in_fd >= 0 && (fds[0].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t n = ::write(in_fd, input.data() + written, input.size() - written);
            if (n > 0) written += static_cast<std::size_t>(n);
            if (n < 0 && errno != EAGAIN) written = input.size();
            if (written == input.size()) ::close(in_fd), in_fd = -1;
        }
        int* fd_of[2] = {&out_fd, &err_fd};
        std::string* text_of[2] = {&run.out, &run.err};
        for (int i = 0; i < 2; ++i) {
            if (*fd_of[i] < 0 || !(fds[i + 1].revents & (POLLIN | POLLERR | POLLHUP))) continue;
            ssize_t n = ::read(*fd_of[i], buffer, sizeof buffer);
            if (n > 0) text_of[i]->append(buffer, static_cast<std::size_t>(n));
            if (n == 0 || (n < 0 && errno != EAGAIN)) ::close(*fd_of[i]), *fd_of[i] = -1;
        }
    }
}

}  // namespace

GameRun run_game(const std::string& input, const RunOptions& options)
{
    std::signal(SIGPIPE, SIG_IGN);
    int in[2], out[2], err[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) return {};
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(in[1]), ::close(out[0]), ::close(err[0]);
        exec_game(options, in[0], out[1], err[1]);
    }
    ::close(in[0]), ::close(out[1]), ::close(err[1]);
    set_nonblocking(in[1]);
    GameRun run;
    pump(options.stdin_path.empty() ? input : std::string{}, in[1], out[0], err[0], run);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    return run;
}

std::string test_data(const std::string& name) { return std::string(STARVELING_TEST_DATA) + "/" + name; }

std::string read_file(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace starveling::testing
