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
    // With RunOptions::stdout_packets, each write of the game as it arrived.
    std::vector<std::string> writes;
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
    // The game's ends of its stdin and stdout pipes are non-blocking, as an
    // event-loop runtime hands them to its children.
    bool nonblocking_pipes = false;
    // A slow writer: nothing is written before input_delay has passed, each
    // write carries at most input_chunk bytes, and input_pause separates writes.
    std::chrono::milliseconds input_delay{0};
    std::size_t input_chunk = std::numeric_limits<std::size_t>::max();
    std::chrono::milliseconds input_pause{0};
    // A slow reader: each read of stdout takes at most stdout_chunk bytes and
    // the next waits stdout_pause.
    std::size_t stdout_chunk = std::size_t{1} << 16;
    std::chrono::milliseconds stdout_pause{0};
    // Standard output is a pipe in packet mode, so that each write of the
    // game (up to 4096 bytes; a longer one arrives in pieces of that size)
    // comes as one read, kept in GameRun::writes. Linux only: see below.
    bool stdout_packets = false;
    // When nonzero, the game's address space is limited to this many bytes
    // (RLIMIT_AS), so that allocations fail as on a machine out of memory.
    std::size_t address_space_limit = 0;
};

GameRun run_game(const std::string& input, const RunOptions& options = {});

// This process's environment with the given "NAME=value" entries replacing
// those of the same name; an entry "NAME" alone removes it.
std::vector<std::string> environment_with(const std::vector<std::string>& entries);

// Whether RunOptions::stdout_packets can be had here.
bool stdout_packets_supported();

struct BotRun {
    GameRun run;
    std::size_t lines_sent = 0;
    // For each line sent, and for the closing of the input, how much output
    // had arrived when the bot acted: it acts only on output that ends in a
    // prompt it has not answered yet.
    std::vector<std::size_t> prompts_before_writes;
};

// Plays the game the way a program on the other end of a pair of pipes does:
// waits for a prompt, writes the next line (with its line feed), and closes
// the input at the prompt after the last, or at once after a last line that
// has no line feed, since the game waits for the rest of that line. A game that waits for input before
// its prompt is out stalls it; after `patience` without output it is killed
// and the run marked timed out.
BotRun run_bot(const std::vector<std::string>& lines, std::chrono::milliseconds patience,
               const RunOptions& options = {});

// Path of a file below tests/data.
std::string test_data(const std::string& name);
std::string read_file(const std::string& path);

}  // namespace starveling::testing
