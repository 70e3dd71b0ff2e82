// Recorded whole games replayed through the real binary: stdout must come out byte for byte the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/run_game.h"
#include "support/transcript.h"

namespace starveling::testing {
namespace {

namespace fs = std::filesystem;

fs::path games_dir() { return test_data("games"); }

// The stems of every file in the games directory with the given extension.
std::set<std::string> stems_with(const std::string& extension)
{
    std::set<std::string> stems;
    for (const fs::directory_entry& entry : fs::directory_iterator(games_dir()))
        if (entry.path().extension() == extension) stems.insert(entry.path().stem().string());
    return stems;
}

std::vector<std::string> game_names()
{
    std::set<std::string> names = stems_with(".in");
    return {names.begin(), names.end()};
}

class Transcript : public ::testing::TestWithParam<std::string> {};

TEST_P(Transcript, ReplaysToTheRecordedBytes)
{
    std::string base = (games_dir() / GetParam()).string();
    GameRun run = run_game(read_file(base + ".in"));
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, read_file(base + ".out"));
}

// A program on the other end of a pair of pipes writes one command, then waits
// for the prompt before writing the next. The game has nothing more to act on
// at each of those reads, so it must have written everything first; if it
// waited with the prompt still held back, both sides would wait for ever.
TEST_P(Transcript, ABotThatWaitsForEachPromptGetsTheSameBytes)
{
    using namespace std::chrono_literals;
    std::string base = (games_dir() / GetParam()).string();
    std::string script = read_file(base + ".in");
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; start < script.size(); start = end) {
        end = std::min(script.find('\n', start), script.size() - 1) + 1;
        lines.push_back(script.substr(start, end - start));
    }
    std::string recorded = read_file(base + ".out");

    BotRun bot = run_bot(lines, 10s);

    EXPECT_FALSE(bot.run.timed_out) << "stalled after " << bot.lines_sent << " lines";
    EXPECT_EQ(bot.run.exit_code, 0);
    EXPECT_EQ(bot.run.err, "");
    EXPECT_EQ(bot.run.out, recorded);
    // Each prompt of the recording was answered on its own.
    EXPECT_EQ(bot.prompts_before_writes.size(), split_transcript(recorded).turns.size());
}

INSTANTIATE_TEST_SUITE_P(Games, Transcript, ::testing::ValuesIn(game_names()),
                         [](const ::testing::TestParamInfo<std::string>& game) {
                             return game.param;
                         });

// A script without its transcript, or a transcript without its script, would
// silently drop out of the replay above.
TEST(TranscriptFiles, EveryScriptHasItsTranscript)
{
    std::set<std::string> scripts = stems_with(".in");
    EXPECT_FALSE(scripts.empty());
    EXPECT_EQ(scripts, stems_with(".out"));
}

}  // namespace
}  // namespace starveling::testing
