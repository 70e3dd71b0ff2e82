// A held game as bytes: read back it goes on as the original would, and bytes no game wrote are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "control/session.h"
#include "core/bytes.h"
#include "core/checksum.h"
#include "core/console.h"
#include "game/reach.h"
#include "game/state.h"
#include "maze/store.h"
#include "support/run_game.h"

namespace starveling::testing {
namespace {

// Splits a recorded script at its newlines, cutting each finished line off the front so that every
// search starts at position 0. Text after the last newline is dropped: "n\ns\n" gives "n" and "s",
// but "n\ns" gives only "n". An empty line is kept as an empty string.
std::vector<std::string> recorded_lines(const std::string& name)
{
    std::string script = read_file(test_data("games/" + name + ".in"));
    std::vector<std::string> lines;
    for (std::size_t end; (end = script.find('\n')) != std::string::npos; script.erase(0, end + 1))
        lines.push_back(script.substr(0, end));
    return lines;
}

// The session functions act on one active game shared by the whole program, and their output goes
// to one shared console. SetUp therefore resets the game and captures the console before each
// test, and a test that plays a held game swaps it in first and swaps it out again before writing
// it as bytes.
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
        // Lines after the game's end are skipped, yet the end of input is still given when the
        // range reaches the end of the script, even if from equals to and no line is played. A
        // caller that plays in two parts relies on this for the closing output.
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
        // Half the script is the one stop for most games. For chest_loot, 0 to lines.size() are
        // added, so a script of 10 lines is stopped 12 times, with 5 tried twice.
        std::vector<std::size_t> stops{lines.size() / 2};
        if (std::string_view(name) == "chest_loot")
            for (std::size_t stop = 0; stop <= lines.size(); ++stop) stops.push_back(stop);
        for (std::size_t stop : stops) {
            SCOPED_TRACE(std::string(name) + " stopped after line " + std::to_string(stop));
            SavedGame game;
            // The swap exchanges the fresh game with the active one, so a second swap with the
            // same object puts both back. Each stop makes two such pairs, one for the original and
            // one for the copy read back, which keeps one round's game out of the next.
            swap_active_game(game);
            session_start();
            // C++ may evaluate the two operands in either order. If play runs first it takes the
            // opening text along with its own output and the other take finds nothing, so the
            // joined string is the same.
            std::string printed = console_take_output() + play(lines, 0, stop);
            swap_active_game(game);

            std::optional<SavedGame> back = saved_game_from_bytes(saved_game_bytes(game)).game;
            ASSERT_TRUE(back.has_value());
            game = SavedGame{};  // nothing of the original is left to lean on
            swap_active_game(*back);
            // When stop is lines.size(), the first play has already ended the input and this one
            // ends it again on the game read back, so both outputs together must still make up the
            // recording.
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
    // The copy is written from tables of its own, so this fails if the writer lets their layout
    // show in the order of the bytes.
    EXPECT_EQ(saved_game_bytes(copy_saved_game(game)), bytes);

    std::optional<SavedGame> back = saved_game_from_bytes(bytes).game;
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->session.last_command, "s");
    EXPECT_EQ(back->state.random, game.state.random);
    EXPECT_EQ(back->state.inventory, game.state.inventory);
    // The loop below looks up only the original's cells, so an extra cell in the game read back
    // would go unseen without this count.
    EXPECT_EQ(cell_count(back->state.maze), cell_count(game.state.maze));
    for_each_cell(game.state.maze, [&](std::int32_t x, std::int32_t y, const MazeCell& cell) {
        const MazeCell* twin = find_cell(back->state.maze, x, y);
        // A failed ASSERT leaves only the lambda, not the test: it keeps the null twin from being
        // read, and the walk goes on with the next cell.
        ASSERT_NE(twin, nullptr);
        EXPECT_EQ(twin->is_wall, cell.is_wall);
        EXPECT_EQ(twin->adjective, cell.adjective);
        EXPECT_EQ(twin->heading, cell.heading);
        // Comparing bits is stricter than comparing floats: 0.0 and -0.0 would pass as equal
        // floats though they are written as different bytes.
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
    // The loop stops one byte short of the full size, because the whole string is a valid game.
    // Size 0, an empty input, must be refused too.
    for (std::size_t size = 0; size < bytes.size(); ++size)
        EXPECT_FALSE(saved_game_from_bytes(std::string_view(bytes).substr(0, size)).game) << size;
    EXPECT_FALSE(saved_game_from_bytes(bytes + '\0').game);
}

// A saved game written field by field: the player at (1, 1) after a few
// steps, its cell and the four the last look view made around it, all in
// chunk 0, so that each case below can spoil exactly one field.
struct Fields {
    // The case tables below set fields with designated initializers, which C++ accepts only in the
    // order of declaration. Moving a field here can stop them compiling: life has to stay before
    // x, and chunk_count before chunk_after.
    std::string magic = "starveling game 2\n";
    bool checksum_right = true;
    std::string last_command = "la cap";
    std::uint32_t over = 0;
    std::int32_t exit_code = 0;
    std::int32_t life = 980;  // 20 steps' walk: chunks and cells reach that far and a view more
    // The position goes into the header only, and the marked cells stay around (1, 1). Setting x
    // and y to 2 thus leaves the player on a cell that does not exist.
    std::int32_t x = 1;
    std::int32_t y = 1;
    std::int32_t coin = 4;            // wood carried
    std::int32_t material = 11;       // the last of twelve
    std::int32_t kind = 12;           // the last of thirteen
    std::int32_t condition = 6;       // the last of seven
    std::uint32_t item_count = 1;     // items_written are written whatever this says
    std::uint32_t items_written = 1;  // copies of the item carried
    std::int32_t cell_coin = 0;       // wood lying in the player's cell
    std::uint32_t chunk_count = 1;
    std::uint32_t first_mark = 2;  // row 0 of chunk 0: the cell north of the player
    std::int32_t wall = 0;         // the player's cell from here on
    std::int32_t adjective = 4;    // the last of five
    std::int32_t heading = 3;
    float strength = 0.5f;
    // A second chunk of one cell, before or after chunk 0, under this key.
    std::optional<std::uint64_t> chunk_before = std::nullopt;
    // The upper 32 bits of a key are the chunk's column, and a chunk is 16 cells wide: 1 << 32
    // starts at column 16, 100 << 32 at column 1600.
    std::optional<std::uint64_t> chunk_after = std::nullopt;
    bool second_chunk_empty = false;
    std::size_t cut = 0;  // bytes taken off the end before the checksum is formed
    // These bytes follow the maze and count in the checksum. The reader takes four of them as a
    // world number, so a lone byte is a number cut short and a fifth byte is left over.
    std::string trailer = "";
};

// Slots run along the rows, 16 to a row, so this is 1 * 16 + 1. It does not follow Fields::x and
// Fields::y.
constexpr std::size_t PLAYER_SLOT = 17;  // row 1, column 1

// Eleven zero words, 44 bytes, in the layout put_first_chunk uses for the player's cell: wall,
// adjective, strength, heading, six coin counts and the item count. A zero word also serves as the
// strength 0.0.
void put_plain_cell(std::string& out)
{
    for (int field = 0; field < 4; ++field) put_u32(out, 0);  // open, dark, no chest, north
    for (int kind = 0; kind < 7; ++kind) put_u32(out, 0);     // no coins, no items
}

void put_second_chunk(std::string& out, std::uint64_t key, bool empty)
{
    put_u64(out, key);
    // Bit 0 of row 1 marks the chunk's single cell, so key 1 << 32 puts it at (16, 1). An empty
    // chunk keeps its 16 marks, all zero, and is followed by no cell.
    for (int row = 0; row < 16; ++row) put_u32(out, row == 1 && !empty ? 1 : 0);
    if (!empty) put_plain_cell(out);
}

void put_first_chunk(std::string& out, const Fields& fields)
{
    put_u64(out, 0);
    // A set bit is a column: 2 in row 0 marks (1, 0), 7 in row 1 marks (0, 1), (1, 1) and (2, 1),
    // and 2 in row 2 marks (1, 2). The cells must follow in this same order, since nothing but the
    // marks says where each belongs.
    const std::uint32_t marks[3] = {fields.first_mark, 7, 2};
    for (int row = 0; row < 16; ++row) put_u32(out, row < 3 ? marks[row] : 0);
    for (std::size_t slot = 0; slot < 48; ++slot) {
        // For slot 17 this is 7 >> 1 = 3, whose lowest bit is set. Only bits 0 to 15 are looked
        // at, so the stray bit of a first mark of 0x10002 gets no cell written and the mark itself
        // is all that is wrong.
        if ((marks[slot / 16] >> (slot % 16) & 1) == 0) continue;
        if (slot != PLAYER_SLOT) {
            put_plain_cell(out);
            continue;
        }
        put_i32(out, fields.wall);
        put_i32(out, fields.adjective);
        put_f32(out, fields.strength);
        put_i32(out, fields.heading);
        for (int kind = 0; kind < 6; ++kind) put_i32(out, kind == 5 ? fields.cell_coin : 0);
        put_u32(out, 0);
    }
}

// Builds the body first, spoilt field included, and forms the checksum over the result. That way
// the reader gets past the checksum and has to find the spoilt field itself. The magic line stands
// outside the checksum.
std::string written(const Fields& fields)
{
    std::string body;
    put_text(body, fields.last_command);
    put_u32(body, fields.over);
    put_i32(body, fields.exit_code);
    for (std::int32_t value : {fields.life, fields.x, fields.y}) put_i32(body, value);
    put_u64(body, 99);
    for (int kind = 0; kind < 6; ++kind) put_i32(body, kind == 5 ? fields.coin : 0);
    put_u32(body, fields.item_count);
    // The count above and the items here are set apart, so a case can claim more items than it
    // writes. A case that means to be read, such as a full pile, must set both.
    for (std::uint32_t item = 0; item < fields.items_written; ++item)
        for (std::int32_t value : {fields.material, fields.kind, fields.condition})
            put_i32(body, value);
    put_u32(body, fields.chunk_count);
    if (fields.chunk_before)
        put_second_chunk(body, *fields.chunk_before, fields.second_chunk_empty);
    put_first_chunk(body, fields);
    if (fields.chunk_after) put_second_chunk(body, *fields.chunk_after, fields.second_chunk_empty);
    // The cut comes before the trailer is added, so it takes bytes from the maze, or from a second
    // chunk when one follows.
    body.resize(body.size() - fields.cut);
    body += fields.trailer;
    std::string out = fields.magic;
    // A wrong checksum differs from the right one in its lowest bit alone, the smallest change the
    // reader has to notice.
    put_u32(out, crc32(body) ^ (fields.checksum_right ? 0 : 1));
    return out + body;
}

TEST_F(SavedBytes, AGameWrittenByHandReadsAsWritten)
{
    std::optional<SavedGame> game = saved_game_from_bytes(written({})).game;
    ASSERT_TRUE(game.has_value()) << saved_game_from_bytes(written({})).refusal;
    EXPECT_EQ(game->session.last_command, "la cap");
    EXPECT_FALSE(game->session.over);
    EXPECT_EQ(game->state.life, 980);
    EXPECT_EQ(game->state.pos_x, 1);
    EXPECT_EQ(game->state.pos_y, 1);
    EXPECT_EQ(game->state.random, 99u);
    EXPECT_EQ(game->state.inventory.coins[5], 4);
    ASSERT_EQ(game->state.inventory.items.size(), 1u);
    EXPECT_EQ(game->state.inventory.items[0], (Item{11, 12, 6}));
    const MazeCell* cell = find_cell(game->state.maze, 1, 1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->is_wall, 0);
    EXPECT_EQ(cell->adjective, 4);
    EXPECT_EQ(cell->chest_strength, 0.5f);
    EXPECT_EQ(cell->heading, EAST);
    EXPECT_EQ(cell_count(game->state.maze), 5u);
    for (auto [x, y] : {std::pair{1, 0}, {0, 1}, {2, 1}, {1, 2}})
        EXPECT_NE(find_cell(game->state.maze, x, y), nullptr) << x << "," << y;
    // A position in a stored chunk whose bit is not set must read as no cell at all, not as an
    // open, empty one.
    EXPECT_EQ(find_cell(game->state.maze, 0, 0), nullptr);
    // Writing the game again must give the same bytes, which ties the layout spelled out by hand
    // in written() to the one saved_game_bytes uses.
    EXPECT_EQ(saved_game_bytes(*game), written({}));
}

// The edges of what a game reaches are read, not refused.
TEST_F(SavedBytes, TheEdgesOfWhatAGameReachesAreRead)
{
    struct Case {
        const char* what;
        Fields fields;
    };
    // A game over needs an empty last command as well, because the reader refuses one that still
    // remembers a command. An exit code of 1 is accepted only together with over.
    const Case cases[] = {
        {"a game over by hunger at the lowest life",
         {.last_command = "", .over = 1, .life = LIFE_FLOOR}},
        {"a game over whose report failed", {.last_command = "", .over = 1, .exit_code = 1}},
        {"a game going on with 1 life", {.life = 1}},
        {"all the wood a game's chests give", {.coin = GAME_COIN_LIMITS[5]}},
        {"the most items a pile holds",
         {.item_count = PILE_ITEM_LIMIT, .items_written = PILE_ITEM_LIMIT}},
        {"a burst chest", {.strength = -1.0f}},
        {"a new chest", {.strength = 1.0f}},
        {"another world's game", {.trailer = std::string("\7\0\0\0", 4)}},
        {"a chunk as far as a view beyond the walk reaches",
         {.chunk_count = 2, .chunk_after = std::uint64_t{1} << 32}},  // (16, 1): 17 of 26
    };
    for (const Case& each : cases) {
        SavedGameRead read = saved_game_from_bytes(written(each.fields));
        EXPECT_TRUE(read.game.has_value()) << each.what << ": " << read.refusal;
    }
}

TEST_F(SavedBytes, AnythingElseIsRefusedSayingWhy)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    // The extremes catch sums made in 32 bits: with x at this value and y at 1, the distance
    // walked is 2^31, one more than an int32 holds.
    constexpr std::int32_t most = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t least = std::numeric_limits<std::int32_t>::min();
    // Chunk 0x08000000 of columns is column 2^31: no position.
    constexpr std::uint64_t nowhere = std::uint64_t{0x08000000} << 32;
    constexpr std::uint64_t far_east = std::uint64_t{100} << 32;  // column 1600
    struct Case {
        Fields fields;
        std::string_view refusal;
    };
    // Some neighbouring cases differ only in which limit they meet. A full count of wood carried
    // plus 1 in the cell passes for each pile but not for the game. 44 chunks need at least 44 *
    // 72 = 3168 bytes of keys and marks where 292 are left, while 1 << 30 chunks fail on the count
    // alone. A second chunk under key 0 is out of order because keys must rise strictly.
    const Case cases[] = {
        {{.magic = "starveling game 1\n"},
         "a saved game of another version of the game; this one reads version 2"},
        {{.magic = "starveling game 3\n"},
         "a saved game of another version of the game; this one reads version 2"},
        {{.magic = "a saved game 2\n"}, "not a saved starveling game"},
        {{.checksum_right = false},
         "the checksum does not match: the bytes were changed or cut short"},
        {{.cut = 1}, "the bytes end before the saved game does"},
        {{.trailer = std::string(1, '\1')}, "the bytes end before the saved game does"},
        {{.trailer = std::string(4, '\0')},
         "a world number of 0, which is written by leaving it out"},
        {{.trailer = std::string("\1\0\0\0\0", 5)}, "bytes follow the end of the saved game"},
        {{.over = 2}, "whether the game is over is neither yes nor no"},
        {{.exit_code = 2}, "an exit code the game never gives"},
        {{.exit_code = 1}, "an exit code the game never gives"},
        {{.over = 1}, "a game over still remembers a last command"},
        {{.life = 0}, "life is below 1 in a game not over"},
        {{.life = least}, "life is beyond what a game reaches"},
        {{.life = START_LIFE + 1}, "life is beyond what a game reaches"},
        {{.last_command = "", .over = 1, .life = LIFE_FLOOR - 1},
         "life is beyond what a game reaches"},
        {{.life = START_LIFE - 1}, "the player stands farther than the life spent can walk"},
        {{.x = most}, "the player stands farther than the life spent can walk"},
        {{.x = 2, .y = 2}, "the cells around the player are missing: no look view made them"},
        {{.wall = ROCK_WALL}, "the player stands in rock"},
        {{.coin = -1}, "a coin count is below zero"},
        {{.coin = GAME_COIN_LIMITS[5] + 1}, "a pile holds more coins than a game can"},
        {{.coin = most}, "a pile holds more coins than a game can"},
        {{.coin = GAME_COIN_LIMITS[5], .cell_coin = 1},
         "the game holds more coins than its chests can give"},
        {{.material = 12}, "an item names no material, kind or condition of the catalogue"},
        {{.material = -1}, "an item names no material, kind or condition of the catalogue"},
        {{.kind = 13}, "an item names no material, kind or condition of the catalogue"},
        {{.condition = 7}, "an item names no material, kind or condition of the catalogue"},
        {{.item_count = 0xFFFFFFFF}, "a pile holds more items than a game can"},
        {{.item_count = PILE_ITEM_LIMIT}, "a pile holds more items than the bytes left"},
        {{.item_count = PILE_ITEM_LIMIT + 1, .items_written = PILE_ITEM_LIMIT + 1},
         "a pile holds more items than a game can"},
        {{.chunk_count = 1u << 30}, "the maze has more chunks than a game can make"},
        {{.chunk_count = 44}, "the maze has more chunks than the bytes left"},
        {{.first_mark = 0x10002}, "a chunk marks a cell outside it"},
        {{.chunk_count = 2, .chunk_after = 1, .second_chunk_empty = true}, "a chunk holds no cell"},
        {{.chunk_count = 2, .chunk_before = std::uint64_t{1} << 32},
         "the maze's chunks are out of order"},
        {{.chunk_count = 2, .chunk_after = 0}, "the maze's chunks are out of order"},
        {{.chunk_count = 2, .chunk_after = nowhere}, "a chunk's key belongs to no position"},
        {{.chunk_count = 2, .chunk_after = far_east}, "a cell lies farther than a game can reach"},
        {{.wall = 1}, "a cell is neither open nor rock"},
        {{.adjective = 5}, "a cell's heading or tunnel adjective is out of range"},
        {{.heading = 4}, "a cell's heading or tunnel adjective is out of range"},
        {{.heading = -1}, "a cell's heading or tunnel adjective is out of range"},
        {{.strength = std::nanf("")}, "a chest's strength is beyond what prying leaves"},
        {{.strength = inf}, "a chest's strength is beyond what prying leaves"},
        {{.strength = -inf}, "a chest's strength is beyond what prying leaves"},
        {{.strength = 1.5f}, "a chest's strength is beyond what prying leaves"},
        {{.strength = -1.2f}, "a chest's strength is beyond what prying leaves"},
    };
    for (const Case& each : cases) {
        SavedGameRead read = saved_game_from_bytes(written(each.fields));
        EXPECT_FALSE(read.game.has_value()) << each.refusal;
        // Matching the whole reason shows that the intended check refused the bytes, not another
        // one that happened to trip first.
        EXPECT_EQ(read.refusal, each.refusal);
    }
}

// A held game no look view has made cells for cannot go on as a game does:
// its first step would make the cell it enters.
TEST_F(SavedBytes, AGameNeverStartedIsRefused)
{
    SavedGame fresh;
    SavedGame two_cells;
    // Two of the five cells a view makes, the player's own and the one to the north, are still not
    // enough.
    cell_at(two_cells.state.maze, 0, 0, default_cell, NORTH);
    cell_at(two_cells.state.maze, 0, -1, default_cell, NORTH);
    for (const SavedGame* game : {&fresh, &two_cells})
        EXPECT_EQ(saved_game_from_bytes(saved_game_bytes(*game)).refusal,
                  "the cells around the player are missing: no look view made them");
    // Two bytes after the magic line are too few even for the four of the checksum.
    EXPECT_EQ(saved_game_from_bytes("starveling game 2\n\x01\x02").refusal,
              "the bytes end before the saved game does");
}

// Every game the recordings play, saved after any line, reads back: the
// bounds hold for what games reach.
TEST_F(SavedBytes, EveryRecordedGameReadsBackAfterEveryLine)
{
    for (const char* name :
         {"chest_loot", "first_steps", "get_drop", "starved", "starved_to_zero"}) {
        const std::vector<std::string> lines = recorded_lines(name);
        SavedGame game;
        swap_active_game(game);
        session_start();
        // One round more than there are lines: the last gives the end of input, so the state after
        // it is saved as well.
        for (std::size_t i = 0; i <= lines.size(); ++i) {
            if (i < lines.size())
                session_play_line(lines[i]);
            else
                session_end_input();
            swap_active_game(game);
            SavedGameRead read = saved_game_from_bytes(saved_game_bytes(game));
            EXPECT_TRUE(read.game.has_value()) << name << " line " << i << ": " << read.refusal;
            // The game has to be active again before session_over is asked and the next line is
            // played, since both work on the active game.
            swap_active_game(game);
            if (session_over()) break;
        }
        swap_active_game(game);
        // Drops what this game printed, so that it does not pile up in the capture during the next
        // one.
        console_take_output();
    }
}

// Of thousands of random accidents to a real saved game, none reads back.
TEST_F(SavedBytes, ASpoiltGameIsRefused)
{
    const std::vector<std::string> lines = recorded_lines("chest_loot");
    SavedGame game;
    swap_active_game(game);
    session_start();
    play(lines, 0, lines.size() / 2);
    swap_active_game(game);
    const std::string bytes = saved_game_bytes(game);
    // Without this the test would prove nothing: if the unspoilt bytes were refused too, none of
    // the spoilt ones would load either.
    ASSERT_TRUE(saved_game_from_bytes(bytes).game.has_value());

    // The fixed seed makes a failure repeat on the same standard library. Another library may
    // spoil other bytes, because the standard fixes the engine's numbers but not how the
    // distribution uses them.
    std::mt19937 random(29);
    // Gives 0 to bound - 1. The bound must be at least 1, since 0 - 1 would wrap to the largest
    // size_t.
    auto below = [&random](std::size_t bound) {
        return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random);
    };
    int loaded = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        std::string flipped = bytes;
        // The mask is 1 to 255, never 0, so the byte really changes. Likewise the cut below is at
        // least one byte short and the insertion makes the string one byte longer, so no trial can
        // hand back the original.
        flipped[below(bytes.size())] ^= static_cast<char>(1 + below(255));
        std::string cut = bytes.substr(0, below(bytes.size()));
        std::string grown = bytes;
        grown.insert(below(bytes.size() + 1), 1, static_cast<char>(below(256)));
        for (const std::string* spoilt : {&flipped, &cut, &grown})
            loaded += saved_game_from_bytes(*spoilt).game.has_value() ? 1 : 0;
    }
    EXPECT_EQ(loaded, 0);
}

// Counts are checked by division: on a 32-bit size_t, 0x15555556 items of 12
// bytes would wrap to 8 bytes and pass a check by multiplication.
TEST(ByteCounts, ACountIsCheckedAgainstTheBytesLeftByDivision)
{
    const std::string hundred(100, 'x');
    ByteReader reader{hundred, false, {}};
    EXPECT_FALSE(room_for(reader, 0x15555556u, 12));
    EXPECT_FALSE(room_for(reader, 0xFFFFFFFFu, 12));
    // 100 / 12 is 8, so 8 items take 96 bytes and fit, while 9 would take 108. With items of one
    // byte, a count that uses up exactly what is left is still allowed.
    EXPECT_TRUE(room_for(reader, 8, 12));
    EXPECT_FALSE(room_for(reader, 9, 12));
    EXPECT_TRUE(room_for(reader, 100, 1));
    EXPECT_FALSE(room_for(reader, 101, 1));
}

}  // namespace
}  // namespace starveling::testing
