// Recorded whole games replayed through the real binary: stdout must come out byte for byte the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/run_game.h"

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
