// Runs the real game binary with scripted standard input and collects what it wrote.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace starveling::testing {

struct GameRun {
    std::string out;
    std::string err;
    int exit_code = -1;      // -1 when the process did not exit normally
    int signal = 0;          // the signal that ended it, if any
    bool timed_out = false;  // killed because it outran RunOptions::timeout
    // The child's peak resident set in KiB (ru_maxrss). A forked child starts
    // with its parent's resident pages, so this is only the game's own peak
    // when the test holds no large buffers at the moment it starts the game.
    long peak_rss_kib = 0;
};

struct RunOptions {
    std::vector<std::string> arguments;
    // Where the game's standard output goes: empty for a pipe we read, or a
    // path such as "/dev/full"; "-" closes it.
    std::string stdout_path;
    // "-" closes standard input; a path (a directory too) redirects it from
    // there instead of `input`.
    std::string stdin_path;
    // The input is written this many times in a row, so a million lines need
    // not sit in memory; 0 repeats it until the game stops reading.
    std::size_t input_repeat = 1;
    // After this many bytes of standard output our end of the pipe is closed,
    // like a reader that goes away.
    std::size_t stdout_limit = std::numeric_limits<std::size_t>::max();
    // When set, standard output is handed over chunk by chunk instead of
    // being kept in GameRun::out.
    std::function<void(std::string_view)> on_stdout;
    // The game is killed once it has run this long; zero waits for ever.
    std::chrono::milliseconds timeout{0};
    // "NAME=value" entries that replace or join this process's environment for the game.
    std::vector<std::string> environment;
};

GameRun run_game(const std::string& input, const RunOptions& options = {});

// This process's environment with the given "NAME=value" entries replacing
// those of the same name; an entry "NAME" alone removes it.
std::vector<std::string> environment_with(const std::vector<std::string>& entries);

// Path of a file below tests/data.
std::string test_data(const std::string& name);
std::string read_file(const std::string& path);

}  // namespace starveling::testing
