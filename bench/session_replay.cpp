// Times a replay played in process through the session, a line at a time, as the page plays it:
// the native figure beside which the page's own replay is judged.
//
//     starveling_session_replay COMMANDS [RUNS]
//
// COMMANDS holds one command per line (bench/replay --script-only writes the long replay). Each
// run starts a fresh game, plays every line and takes the output after each, and is timed from
// the first line to the last. Prints one line: the median milliseconds of the runs, the lines
// played and the bytes the game printed, as "replay: MS ms, LINES lines, BYTES bytes".
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "control/session.h"
#include "core/console.h"

namespace {

// The output taken after each line as the page's glue takes it: copied into a string that keeps
// its room, the console's own room kept as well.
std::size_t take_output(std::string& result)
{
    result.assign(starveling::console_peek_output());
    starveling::console_clear_output();
    return result.size();
}

std::vector<std::string> read_lines(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::vector<std::string> lines;
    // A last line without its line feed is never read by the console, so it is not played.
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

struct Run {
    double milliseconds = 0;
    std::size_t bytes = 0;
};

Run play(const std::vector<std::string>& lines)
{
    starveling::SavedGame fresh;
    starveling::swap_active_game(fresh);
    starveling::session_start();
    std::string result;
    Run run{0, take_output(result)};
    auto start = std::chrono::steady_clock::now();
    for (const std::string& line : lines) {
        if (starveling::session_over()) break;
        starveling::session_play_line(line);
        run.bytes += take_output(result);
    }
    std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    run.milliseconds = spent.count();
    return run;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::puts("usage: starveling_session_replay COMMANDS [RUNS]");
        return 2;
    }
    std::vector<std::string> lines = read_lines(argv[1]);
    int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    starveling::console_capture();
    std::vector<Run> results(static_cast<std::size_t>(runs));
    for (Run& run : results) run = play(lines);
    starveling::console_reset();
    std::sort(results.begin(), results.end(),
              [](const Run& a, const Run& b) { return a.milliseconds < b.milliseconds; });
    const Run& median = results[results.size() / 2];
    std::printf("replay: %.1f ms, %zu lines, %zu bytes\n", median.milliseconds, lines.size(),
                median.bytes);
    return 0;
}
