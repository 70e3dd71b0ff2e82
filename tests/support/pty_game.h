// Runs the real game on a pseudo-terminal, as a person at a terminal plays it: keys in, screen bytes out.
#pragma once

#include <termios.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace starveling::testing {

struct PtyOptions {
    // "NAME=value" entries replace those of this process; "NAME" alone removes one.
    std::vector<std::string> environment{"TERM=xterm"};
    unsigned short columns = 80;
    unsigned short rows = 24;
    // Either side may be a pipe instead of the terminal.
    bool input_on_terminal = true;
    bool output_on_terminal = true;
    // The terminal starts without echo or any translation, so what the game
    // writes arrives exactly; otherwise it starts as a new terminal does.
    bool raw = false;
    // The game's standard input is non-blocking, as an event loop may leave it.
    bool nonblocking_input = false;
    // The game runs as a shell's job does: in a process group of its own under
    // a process that stands for the shell, holds the terminal and ends as the
    // game ends. Only such a job can be stopped by SIGTTIN and SIGTTOU.
    bool as_job = false;
    // A job in the background, which ignores SIGTTIN and SIGTTOU, so that reading
    // the terminal fails instead of stopping it.
    bool background = false;
};

class PtyGame {
public:
    explicit PtyGame(const PtyOptions& options = {});
    ~PtyGame();
    PtyGame(const PtyGame&) = delete;
    PtyGame& operator=(const PtyGame&) = delete;

    void type(std::string_view keys);
    // The same for a paste too long for the terminal's buffers: the screen is read meanwhile.
    void paste(std::string_view keys);
    void end_input();
    // Waits until the text shows up in what the game wrote since the last
    // type(); false if the game exits or a few seconds pass first.
    bool wait_for(std::string_view text);
    // The same for any test of what was written since the last type().
    bool wait_until(const std::function<bool(std::string_view)>& done);
    // Waits until the line editor has the terminal in its own mode, reading
    // keys one by one. Keys typed before that meet the terminal's own line
    // discipline, which would take Backspace and Enter for itself, as it does
    // for any program that is busy when keys come.
    bool wait_for_editor();
    // The same, looking at the terminal's mode as often as it can meanwhile.
    bool watch_mode_until(std::string_view text, const std::function<void(const termios&)>& look);
    // Every byte that reached the screen so far.
    const std::string& screen() const { return screen_; }
    bool running();
    void send_signal(int signo);
    // As a terminal window does when it is resized: the game gets SIGWINCH.
    void resize(unsigned short columns, unsigned short rows);
    // Waits until the game is stopped, as by SIGSTOP; false if a few seconds pass first.
    bool wait_stopped();
    // Reads to the end and returns the exit code, or -1 when a signal ended the game.
    int wait_exit();
    // After wait_exit, the signal that ended the game, or 0.
    int exit_signal() const;
    std::string stderr_text();
    // The game itself, for what /proc says of it.
    pid_t pid() const { return game_pid_; }
    // As another reader of the terminal does: takes whatever keys are waiting before the game
    // reads them.
    void steal_input();
    // Nothing of the screen is read until wait_exit or a wait, so the terminal's output fills
    // up; read_a_little then makes room for a few bytes.
    void stop_reading() {}
    void read_a_little(std::size_t bytes);

    // The terminal's mode as the game found it, and as it is now.
    const termios& starting_mode() const { return starting_mode_; }
    termios current_mode() const;
    // What a shell does to its terminal while the game is stopped.
    void set_mode(const termios& mode);

private:
    bool read_some(std::chrono::milliseconds wait);

    int master_ = -1;
    int slave_ = -1;
    int keys_ = -1;    // where type() writes: the terminal or the input pipe
    int output_ = -1;  // where the screen comes from
    int errors_ = -1;
    pid_t pid_ = -1;
    pid_t game_pid_ = -1;  // the game itself, which is pid_ unless it runs as a job
    int status_ = 0;
    bool exited_ = false;
    termios starting_mode_{};
    std::string screen_;
    std::size_t mark_ = 0;
};

// Two terminal modes are the same for every field stty shows.
bool same_mode(const termios& a, const termios& b);

}  // namespace starveling::testing
