// The bounds a saved game is held to: they hold for every game the rules allow, and the
// largest game they let in is read, played and completed in little work and memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <queue>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "control/actions.h"
#include "control/completion.h"
#include "control/session.h"
#include "core/bytes.h"
#include "core/checksum.h"
#include "core/work_tally.h"
#include "game/chest.h"
#include "game/reach.h"
#include "game/state.h"
#include "support/cells.h"
#include "support/game_fixture.h"

namespace starveling::testing {
namespace {

// Resident memory now, in KiB, or -1 where it cannot be read.
long resident_kib()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = -1;
    if (!(statm >> pages >> resident)) return -1;
    return resident * 4;
}

// The limits hold for every chest a walk can reach in the game's own maze, each
// burst here as the game bursts it: each burst within the most of every seed,
// and, since a game bursts at most CHEST_ATTEMPT_LIMIT chests, the richest of
// them within the game's.
TEST_F(GameTest, NoChestsAWalkReachesBurstBeyondTheLootLimits)
{
    std::size_t most_items = 0;
    // For each kind, the richest bursts so far, the least of them on top.
    std::array<std::priority_queue<std::int32_t, std::vector<std::int32_t>, std::greater<>>,
               COIN_KIND_COUNT>
        richest;
    for (std::int32_t x = -START_LIFE; x <= START_LIFE; ++x) {
        const std::int32_t span = START_LIFE - std::abs(x);
        for (std::int32_t y = -span; y <= span; ++y) {
            pos_x = x;
            pos_y = y;
            MazeCell cell;
            scatter_loot(cell);
            most_items = std::max(most_items, cell.contents.items.size());
            for (int kind = 0; kind < COIN_KIND_COUNT; ++kind) {
                ASSERT_LE(cell.contents.coins[kind], BURST_COIN_LIMITS[kind]) << x << ", " << y;
                richest[kind].push(cell.contents.coins[kind]);
                if (richest[kind].size() > std::size_t{CHEST_ATTEMPT_LIMIT}) richest[kind].pop();
            }
        }
    }
    EXPECT_LE(most_items, std::size_t{LOOT_PASS_LIMIT});
    for (int kind = 0; kind < COIN_KIND_COUNT; ++kind) {
        std::int64_t coins = 0;
        for (; !richest[kind].empty(); richest[kind].pop()) coins += richest[kind].top();
        EXPECT_LE(coins, GAME_COIN_LIMITS[kind]) << coin_kinds[kind].name;
    }
}

// Bytes of a saved game whose maze is given chunk by chunk, behind a header
// with the right checksum.
std::string saved_with_maze(std::int32_t life, std::uint32_t chunks, const std::string& maze)
{
    std::string body;
    put_text(body, "");
    put_u32(body, life < 1 ? 1 : 0);
    put_i32(body, 0);
    for (std::int32_t value : {life, 0, 0}) put_i32(body, value);
    put_u64(body, 0);
    for (int field = 0; field < 7; ++field) put_u32(body, 0);
    put_u32(body, chunks);
    body += maze;
    std::string bytes = "starveling game 2\n";
    put_u32(bytes, crc32(body));
    return bytes + body;
}

// A maze of open, empty cells at these positions, as put_maze writes it.
std::string maze_bytes(const std::vector<std::pair<std::int32_t, std::int32_t>>& cells)
{
    std::map<std::uint64_t, std::array<std::uint16_t, MAZE_CHUNK_SIDE>> chunks;
    for (auto [x, y] : cells) {
        std::size_t slot = maze_chunk_slot(x, y);
        chunks[maze_chunk_key(x, y)][slot / MAZE_CHUNK_SIDE] |=
            static_cast<std::uint16_t>(1u << slot % MAZE_CHUNK_SIDE);
    }
    std::string maze;
    for (const auto& [key, marks] : chunks) {
        put_u64(maze, key);
        for (std::uint16_t mark : marks) put_u32(maze, mark);
        for (std::uint16_t mark : marks)
            for (int cell = std::popcount(mark); cell > 0; --cell)
                for (int field = 0; field < 11; ++field) put_u32(maze, 0);
    }
    return maze;
}

// The player's cell at (0, 0) and its four neighbours, in four chunks.
std::vector<std::pair<std::int32_t, std::int32_t>> first_view()
{
    return {{0, 0}, {0, -1}, {0, 1}, {-1, 0}, {1, 0}};
}

// After the most steps a game can take, the most chunks, one cell in each:
// the sparsest maze the bounds let in.
std::vector<std::pair<std::int32_t, std::int32_t>> sparsest_maze(std::uint32_t chunks)
{
    std::vector<std::pair<std::int32_t, std::int32_t>> cells = first_view();
    std::set<std::uint64_t> keys;
    for (auto [x, y] : cells) keys.insert(maze_chunk_key(x, y));
    const std::int32_t side = MAZE_CHUNK_SIDE;
    for (std::int32_t cx = -70; cx <= 70; ++cx) {
        for (std::int32_t cy = -70; cy <= 70 && keys.size() < chunks; ++cy) {
            // The chunk's corner nearest (0, 0).
            std::int32_t x = cx < 0 ? cx * side + side - 1 : cx * side;
            std::int32_t y = cy < 0 ? cy * side + side - 1 : cy * side;
            if (std::abs(x) + std::abs(y) > maze_limits(0).reach) continue;
            if (keys.insert(maze_chunk_key(x, y)).second) cells.emplace_back(x, y);
        }
    }
    return cells;
}

std::string saved_over_with_maze(const std::vector<std::pair<std::int32_t, std::int32_t>>& cells)
{
    std::map<std::uint64_t, int> chunks;
    for (auto [x, y] : cells) ++chunks[maze_chunk_key(x, y)];
    return saved_with_maze(0, static_cast<std::uint32_t>(chunks.size()), maze_bytes(cells));
}

// What reading these bytes did: the game or its refusal, the slots of chunks the reader passed,
// and how much resident memory grew.
struct MazeRead {
    SavedGameRead read;
    std::uint64_t slots = 0;
    std::optional<long> grown_kib;  // none where resident memory cannot be read
};

MazeRead read_counting(const std::string& bytes)
{
    MazeRead counted;
    const long before = resident_kib();
    const std::uint64_t slots = work_tally.maze_slots_read;
    counted.read = saved_game_from_bytes(bytes);
    counted.slots = work_tally.maze_slots_read - slots;
    const long after = resident_kib();
    if (before >= 0 && after >= 0) counted.grown_kib = after - before;
    return counted;
}

// The sparsest maze the bounds let in is read passing each chunk's slots once and within a
// fixed amount of memory, and one chunk more is refused before any is read; the 100,000
// empty chunks of a 6.9 MiB stranger's file are refused with next to nothing made. A
// sixteenth of the chunks goes first, so that a reader gone quadratic fails here at once,
// not after minutes at the limit. The time a read takes is measured in bench/
// (BM_ReadSparsestMaze).
TEST(SavedBounds, TheSparsestMazeReadsInBoundedWorkAndMemory)
{
    const std::uint32_t most = maze_limits(0).chunks;
    // Each chunk holds room for all its cells.
    const long chunk_kib = static_cast<long>(sizeof(MazeChunk) / 1024);
    for (std::uint32_t chunks : {most / 16, most}) {
        const std::string bytes = saved_over_with_maze(sparsest_maze(chunks));
        const MazeRead counted = read_counting(bytes);
        ASSERT_TRUE(counted.read.game.has_value()) << counted.read.refusal;
        ASSERT_LE(counted.slots, MAZE_CHUNK_CELLS * chunks) << chunks << " chunks";
        if (counted.grown_kib) {
            EXPECT_LE(*counted.grown_kib, (chunk_kib + 4) * long{chunks} + 1024);
        }
        EXPECT_EQ(saved_game_bytes(*counted.read.game), bytes);
        if (chunks == most) {
            RecordProperty("sparsest_bytes", std::to_string(bytes.size()));
            RecordProperty("sparsest_slots_read", std::to_string(counted.slots));
            if (counted.grown_kib)
                RecordProperty("sparsest_resident_kib", std::to_string(*counted.grown_kib));
        }
    }

    const MazeRead one_more = read_counting(saved_over_with_maze(sparsest_maze(most + 1)));
    EXPECT_EQ(one_more.read.refusal, "the maze has more chunks than a game can make");
    EXPECT_EQ(one_more.slots, 0u);

    std::string empty_chunks;
    for (std::uint64_t key = 0; key < 100000; ++key) {
        put_u64(empty_chunks, key);
        for (int row = 0; row < MAZE_CHUNK_SIDE; ++row) put_u32(empty_chunks, 0);
    }
    const std::string stranger = saved_with_maze(0, 100000, empty_chunks);
    EXPECT_GT(stranger.size(), std::size_t{6900000});
    // The checksum of 6.9 MiB, then one count, and no chunk read.
    const MazeRead refused = read_counting(stranger);
    EXPECT_EQ(refused.read.refusal, "the maze has more chunks than a game can make");
    EXPECT_EQ(refused.slots, 0u);
    if (refused.grown_kib) {
        EXPECT_LE(*refused.grown_kib, 1024);
    }
}

}  // namespace
}  // namespace starveling::testing

namespace starveling::testing {
namespace {

class LargestPiles : public GameTest {
public:
    // The most items a pile can hold, here and carried, all of one name (the
    // most work for counting names) or of every name in turn.
    static void fill(bool one_name, std::uint32_t items = PILE_ITEM_LIMIT)
    {
        MazeCell& here = lay_cell(maze, 0, 0);
        for (Offset step : direction_offsets) lay_cell(maze, step.dx, step.dy);
        here.chest_strength = NEW_CHEST_STRENGTH;
        for (std::uint32_t i = 0; i < items; ++i) {
            Item item = one_name ? Item{3, 9, 2}
                                 : Item{static_cast<std::int32_t>(i % MATERIAL_COUNT),
                                        static_cast<std::int32_t>(i / 7 % ITEM_KIND_COUNT),
                                        static_cast<std::int32_t>(i % CONDITION_COUNT)};
            here.contents.items.push_back(item);
            inventory.items.push_back(item);
        }
        here.contents.coins = GAME_COIN_LIMITS;
    }
};

// The names of items that valid_actions and each completion form on the fullest piles, for
// each of them.
std::vector<std::uint64_t> naming_work(bool one_name, std::uint32_t items)
{
    reset_game_state();
    LargestPiles::fill(one_name, items);
    std::vector<std::uint64_t> work;
    std::uint64_t before = work_tally.names_formed;
    std::vector<std::string> actions = valid_actions();
    work.push_back(work_tally.names_formed - before);
    EXPECT_GE(actions.size(), 2 * std::size_t{items});
    for (const char* line : {"get ", "get a", "drop ", "la ", "get gold crown, ", "ga "}) {
        before = work_tally.names_formed;
        complete_command(line);
        work.push_back(work_tally.names_formed - before);
    }
    return work;
}

// At the limit, and far past it as no game gets (a stranger's 20,000 items,
// refused by the reader, laid down here by hand): each thing is named a fixed
// number of times, not by a search of the pile per thing. Each search passes
// every item in up to four forms; valid_actions and each completion make at
// most a dozen or so, one per coin name tried and one per name of a list, and
// the index a pass of its own. A search per item would form 4 x 20,000 names per item
// (before the index, 20,000 items of one name took 18 s, the limit's 17 ms).
// The time they take is measured in bench/ (BM_LargestPiles).
TEST_F(LargestPiles, ValidActionsAndCompletionFormAFewNamesPerItem)
{
    const std::uint64_t per_item = 4 * 16;
    for (bool one_name : {true, false}) {
        for (std::uint32_t items : {PILE_ITEM_LIMIT, 20000u}) {
            // Both piles hold this many items.
            const std::uint64_t most = per_item * 2 * items;
            std::vector<std::uint64_t> work = naming_work(one_name, items);
            for (std::size_t i = 0; i < work.size(); ++i)
                EXPECT_LE(work[i], most) << i << ", one name: " << one_name << ", " << items;
        }
    }
}

}  // namespace
}  // namespace starveling::testing

namespace starveling::testing {
namespace {

// The work "ga 1 copper" does moving this many coppers from the player's cell: the coin kinds
// it weighs against the name and the item names it forms.
std::uint64_t one_at_a_time(std::int32_t coppers)
{
    reset_game_state();
    LargestPiles::fill(false);
    player_cell().contents.coins[4] = coppers;
    session_start();
    console_take_output();
    const std::uint64_t before = work_tally.coin_kinds_tried + work_tally.names_formed;
    session_play_line("ga 1 copper");
    const std::uint64_t work = work_tally.coin_kinds_tried + work_tally.names_formed - before;
    std::string said = console_take_output();
    EXPECT_EQ(inventory.coins[4], coppers);
    EXPECT_TRUE(said.starts_with("You take 1 copper coin, 1 copper coin, ")) << said.substr(0, 80);
    return work;
}

// A coin at a time through the most coins a game holds: one entry each, as the rules say, in
// work that grows with the count alone, so k times the coins take at most k times the work. A
// small pair goes first, so that a transfer gone quadratic fails here at once, not after hours
// at the limit. The time it takes is measured in bench/ (BM_CoinsOneAtATime).
TEST_F(LargestPiles, TheMostCoinsGoOneAtATimeInWorkLinearInTheirCount)
{
    const std::int32_t most = GAME_COIN_LIMITS[4];
    for (auto [fewer, more] : {std::pair{most / 4096, most / 256}, std::pair{most / 16, most}}) {
        const std::uint64_t few = one_at_a_time(fewer);
        const std::uint64_t many = one_at_a_time(more);
        // many / more <= few / fewer, in whole numbers.
        ASSERT_LE(many * std::uint64_t(fewer), few * std::uint64_t(more))
            << fewer << " coppers: " << few << ", " << more << " coppers: " << many;
    }
}

}  // namespace
}  // namespace starveling::testing
