// Runs the real game binary with scripted standard input and collects what it wrote.
#pragma once

#include <string>
#include <vector>

namespace starveling::testing {

struct GameRun {
    std::string out;
    std::string err;
    int exit_code = -1;   // -1 when the process did not exit normally
    int signal = 0;       // the signal that ended it, if any
};

struct RunOptions {
    std::vector<std::string> arguments;
    // Where the game's standard output goes: empty for a pipe we read, or a
    // path such as "/dev/full"; "-" closes it.
    std::string stdout_path;
    // "-" closes standard input; a path redirects it from that file instead of `input`.
    std::string stdin_path;
};

GameRun run_game(const std::string& input, const RunOptions& options = {});

// Path of a file below tests/data.
std::string test_data(const std::string& name);
std::string read_file(const std::string& path);

}  // namespace starveling::testing
