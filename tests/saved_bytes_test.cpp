// A held game as bytes: read back it goes on as the original would, and bytes no game wrote are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "control/session.h"
#include "core/bytes.h"
#include "core/console.h"
#include "game/state.h"
#include "maze/store.h"
#include "support/run_game.h"

namespace starveling::testing {
namespace {

std::vector<std::string> recorded_lines(const std::string& name)
{
    std::string script = read_file(test_data("games/" + name + ".in"));
    std::vector<std::string> lines;
    for (std::size_t end; (end = script.find('\n')) != std::string::npos; script.erase(0, end + 1))
        lines.push_back(script.substr(0, end));
    return lines;
}

class SavedBytes : public ::testing::Test {
protected:
    void SetUp() override
    {
        reset_game_state();
        console_capture();
    }
    void TearDown() override { console_reset(); }

    // Plays lines [from, to) of the script on the active game, then the end of
    // input when the script is done; returns what was printed.
    static std::string play(const std::vector<std::string>& lines, std::size_t from, std::size_t to)
    {
        for (std::size_t i = from; i < to && !session_over(); ++i) session_play_line(lines[i]);
        if (to == lines.size()) session_end_input();
        return console_take_output();
    }
};

// Stopped after any line, written out and read back, chest_loot still prints
// its recording to the end; so does every other game stopped halfway.
TEST_F(SavedBytes, AGameReadBackGoesOnAsItsRecording)
{
    for (const char* name :
         {"chest_loot", "first_steps", "get_drop", "starved", "starved_to_zero"}) {
        const std::vector<std::string> lines = recorded_lines(name);
        const std::string recording = read_file(test_data(std::string("games/") + name + ".out"));
        std::vector<std::size_t> stops{lines.size() / 2};
        if (std::string_view(name) == "chest_loot")
            for (std::size_t stop = 0; stop <= lines.size(); ++stop) stops.push_back(stop);
        for (std::size_t stop : stops) {
            SCOPED_TRACE(std::string(name) + " stopped after line " + std::to_string(stop));
            SavedGame game;
            swap_active_game(game);
            session_start();
            std::string printed = console_take_output() + play(lines, 0, stop);
            swap_active_game(game);

            std::optional<SavedGame> back = saved_game_from_bytes(saved_game_bytes(game));
            ASSERT_TRUE(back.has_value());
            game = SavedGame{};  // nothing of the original is left to lean on
            swap_active_game(*back);
            printed += play(lines, stop, lines.size());
            swap_active_game(*back);
            EXPECT_EQ(printed, recording);
        }
    }
}

// Equal games give equal bytes however their tables are laid out, and a game
// read back has the same cells, headings included, and the same numbers.
TEST_F(SavedBytes, EqualGamesGiveEqualBytesAndEqualCells)
{
    SavedGame game;
    swap_active_game(game);
    session_start();
    for (std::string_view line : {"n", "pry", "pry", "pry", "ga", "s", "e", "e", "s"})
        session_play_line(line);
    swap_active_game(game);
    const std::string bytes = saved_game_bytes(game);
    EXPECT_EQ(saved_game_bytes(copy_saved_game(game)), bytes);

    std::optional<SavedGame> back = saved_game_from_bytes(bytes);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->session.last_command, "s");
    EXPECT_EQ(back->state.random, game.state.random);
    EXPECT_EQ(back->state.inventory, game.state.inventory);
    EXPECT_EQ(cell_count(back->state.maze), cell_count(game.state.maze));
    for_each_cell(game.state.maze, [&](std::int32_t x, std::int32_t y, const MazeCell& cell) {
        const MazeCell* twin = find_cell(back->state.maze, x, y);
        ASSERT_NE(twin, nullptr);
        EXPECT_EQ(twin->is_wall, cell.is_wall);
        EXPECT_EQ(twin->adjective, cell.adjective);
        EXPECT_EQ(twin->heading, cell.heading);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(twin->chest_strength),
                  std::bit_cast<std::uint32_t>(cell.chest_strength));
        EXPECT_EQ(twin->contents, cell.contents);
    });
}

TEST_F(SavedBytes, BytesCutShortOrRunningOnAreRefused)
{
    SavedGame game;
    swap_active_game(game);
    session_start();
    session_play_line("n");
    swap_active_game(game);
    const std::string bytes = saved_game_bytes(game);
    for (std::size_t size = 0; size < bytes.size(); ++size)
        EXPECT_FALSE(saved_game_from_bytes(std::string_view(bytes).substr(0, size))) << size;
    EXPECT_FALSE(saved_game_from_bytes(bytes + '\0'));
}

// A saved game written field by field, one cell made, so that each case
// below can spoil exactly one field.
struct Fields {
    std::string magic = "starveling game 1\n";
    std::uint32_t over = 0;
    std::int32_t exit_code = 0;
    std::int32_t coin = 4;
    std::int32_t material = 11;  // the last of twelve
    std::int32_t kind = 12;      // the last of thirteen
    std::int32_t condition = 6;  // the last of seven
    std::uint32_t item_count = 1;
    std::uint32_t chunk_count = 1;
    std::uint32_t mark = 1;
    std::int32_t adjective = 4;  // the last of five
    std::int32_t heading = 3;
    float strength = 0.5f;
    bool chunk_twice = false;
};

std::string written(const Fields& fields)
{
    std::string out = fields.magic;
    put_text(out, "la cap");
    put_u32(out, fields.over);
    put_i32(out, fields.exit_code);
    for (std::int32_t value : {-7, 3, -2}) put_i32(out, value);  // life may be below 0
    put_u64(out, 99);
    for (int kind = 0; kind < 6; ++kind) put_i32(out, kind == 5 ? fields.coin : 0);
    put_u32(out, fields.item_count);
    for (std::int32_t value : {fields.material, fields.kind, fields.condition}) put_i32(out, value);
    put_u32(out, fields.chunk_count);
    for (int chunk = 0; chunk < (fields.chunk_twice ? 2 : 1); ++chunk) {
        put_u64(out, 0);
        for (int row = 0; row < 16; ++row) put_u32(out, row == 0 ? fields.mark : 0);
        put_i32(out, 2);
        put_i32(out, fields.adjective);
        put_f32(out, fields.strength);
        put_i32(out, fields.heading);
        for (int kind = 0; kind < 6; ++kind) put_i32(out, 0);
        put_u32(out, 0);
    }
    return out;
}

TEST_F(SavedBytes, AGameWrittenByHandReadsAsWritten)
{
    std::optional<SavedGame> game = saved_game_from_bytes(written({}));
    ASSERT_TRUE(game.has_value());
    EXPECT_EQ(game->session.last_command, "la cap");
    EXPECT_FALSE(game->session.over);
    EXPECT_EQ(game->state.life, -7);
    EXPECT_EQ(game->state.pos_x, 3);
    EXPECT_EQ(game->state.pos_y, -2);
    EXPECT_EQ(game->state.random, 99u);
    EXPECT_EQ(game->state.inventory.coins[5], 4);
    ASSERT_EQ(game->state.inventory.items.size(), 1u);
    EXPECT_EQ(game->state.inventory.items[0], (Item{11, 12, 6}));
    const MazeCell* cell = find_cell(game->state.maze, 0, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->is_wall, 2);
    EXPECT_EQ(cell->adjective, 4);
    EXPECT_EQ(cell->chest_strength, 0.5f);
    EXPECT_EQ(cell->heading, EAST);
    EXPECT_EQ(cell_count(game->state.maze), 1u);
    EXPECT_EQ(find_cell(game->state.maze, 1, 0), nullptr);
}

TEST_F(SavedBytes, AFieldNoGameCouldHoldIsRefused)
{
    struct Case {
        const char* what;
        Fields fields;
    };
    const Case cases[] = {
        {"another version", {.magic = "starveling game 2\n"}},
        {"over neither yes nor no", {.over = 2}},
        {"an exit code the game never gives", {.exit_code = 2}},
        {"a coin count below zero", {.coin = -1}},
        {"a thirteenth material", {.material = 12}},
        {"a material below zero", {.material = -1}},
        {"a fourteenth kind", {.kind = 13}},
        {"an eighth condition", {.condition = 7}},
        {"more items than bytes", {.item_count = 1u << 30}},
        {"more chunks than bytes", {.chunk_count = 1u << 30}},
        {"a mark wider than a row", {.mark = 0x10000}},
        {"a sixth tunnel adjective", {.adjective = 5}},
        {"a fifth heading", {.heading = 4}},
        {"a chest strength that is no number", {.strength = std::nanf("")}},
        {"one chunk twice", {.chunk_count = 2, .chunk_twice = true}},
    };
    for (const Case& each : cases)
        EXPECT_FALSE(saved_game_from_bytes(written(each.fields))) << each.what;
}

}  // namespace
}  // namespace starveling::testing
