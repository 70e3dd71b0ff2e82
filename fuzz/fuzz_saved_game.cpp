// libFuzzer target: arbitrary bytes read as a saved game; a game read back is played a little.
//
// The input is what follows the header: the target puts this version's header and the
// input's own checksum in front, so that the fuzzer reaches the checks behind it. A game
// read back must give back the very bytes it was read from; it then plays a few of its
// valid actions and a few commands that work on whole piles, completes a line, and its
// copy must give the same bytes as it does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "control/completion.h"
#include "control/session.h"
#include "core/bytes.h"
#include "core/checksum.h"
#include "core/console.h"
#include "game/state.h"

namespace {

using namespace starveling;

constexpr std::string_view HEADER = "starveling game 2\n";

void require(bool holds)
{
    if (!holds) std::abort();
}

std::string with_header(std::string_view body)
{
    std::string bytes(HEADER);
    put_u32(bytes, crc32(body));
    bytes += body;
    return bytes;
}

// The commands that go through a whole pile or the whole of a count at once.
constexpr std::string_view SWEEPS[] = {"ga", "da", "ga 1 wood", "ga 1 copper", "pry", "l", "i"};

void play_a_little(std::uint32_t choice)
{
    std::vector<std::string> actions = session_actions();
    for (int turn = 0; turn < 3 && !actions.empty() && !session_over(); ++turn) {
        session_play_line(actions[(choice >> (8 * turn)) % actions.size()]);
        actions = session_actions();
    }
    session_play_line(SWEEPS[choice % std::size(SWEEPS)]);
    complete_command("get ");
    complete_command("drop a");
    session_actions();
}

// Each recorded game played line by line, its saved bytes (what follows the
// header) written out after some of its lines: a seed corpus that follows the
// format wherever it goes, since it is made by the game of the day.
void write_seeds(const std::filesystem::path& games, const std::filesystem::path& seeds)
{
    std::filesystem::create_directories(seeds);
    constexpr std::size_t STOPS = 24;
    for (const auto& entry : std::filesystem::directory_iterator(games)) {
        if (entry.path().extension() != ".in") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        reset_game_state();
        console_capture();
        session_start();
        for (std::size_t i = 0; i <= lines.size() && !session_over(); ++i) {
            if (i % (lines.size() / STOPS + 1) == 0) {
                SavedGame game;
                swap_active_game(game);
                std::string bytes = saved_game_bytes(game);
                swap_active_game(game);
                std::ofstream(seeds / (entry.path().stem().string() + "-" + std::to_string(i)),
                              std::ios::binary)
                    << bytes.substr(HEADER.size() + 4);
            }
            if (i < lines.size()) session_play_line(lines[i]);
            console_clear_output();
        }
        console_reset();
    }
    reset_game_state();
}

}  // namespace

// With FUZZ_SEEDS_FROM (the recorded games) and FUZZ_SEEDS_TO set, writes the
// seed corpus and stops; fuzz/run does this before it fuzzes.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* games = std::getenv("FUZZ_SEEDS_FROM");
    const char* seeds = std::getenv("FUZZ_SEEDS_TO");
    if (games == nullptr || seeds == nullptr) return 0;
    write_seeds(games, seeds);
    std::exit(0);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view body(reinterpret_cast<const char*>(data), size);
    const std::string bytes = with_header(body);
    SavedGameRead read = saved_game_from_bytes(bytes);
    require(read.game.has_value() == read.refusal.empty());
    if (!read.game) return 0;
    SavedGame& game = *read.game;
    require(saved_game_bytes(game) == bytes);

    SavedGame untouched = copy_saved_game(game);
    reset_game_state();
    console_capture();
    swap_active_game(game);
    play_a_little(crc32(body));
    swap_active_game(game);
    console_reset();
    reset_game_state();

    require(saved_game_bytes(copy_saved_game(game)) == saved_game_bytes(game));
    require(saved_game_bytes(untouched) == bytes);
    return 0;
}
