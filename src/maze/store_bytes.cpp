// Mazes as bytes: per chunk its key and presence marks, then its cells in slot order.
#include "maze/store_bytes.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/work_tally.h"
#include "items/catalogue.h"
#include "items/pile_bytes.h"

namespace starveling {

namespace {

// The least a chunk takes: its key and its marks.
constexpr std::size_t CHUNK_HEAD_BYTES = 8 + 4 * MAZE_CHUNK_SIDE;

void put_cell(std::string& out, const MazeCell& cell)
{
    put_i32(out, cell.is_wall);
    put_i32(out, cell.adjective);
    put_f32(out, cell.chest_strength);
    put_i32(out, cell.heading);
    put_pile(out, cell.contents);
}

bool in_range(const MazeCell& cell)
{
    return cell.adjective >= 0 && cell.adjective < TUNNEL_ADJECTIVE_COUNT &&
           cell.heading >= NORTH && cell.heading <= EAST;
}

MazeCell read_cell(ByteReader& reader, const MazeLimits& limits)
{
    MazeCell cell;
    cell.is_wall = read_i32(reader);
    cell.adjective = read_i32(reader);
    cell.chest_strength = read_f32(reader);
    cell.heading = read_i32(reader);
    if (cell.is_wall != 0 && cell.is_wall != ROCK_WALL)
        refuse(reader, "a cell is neither open nor rock");
    if (!in_range(cell)) refuse(reader, "a cell's heading or tunnel adjective is out of range");
    // Not a number fails both tests, infinities one of them.
    if (!(cell.chest_strength >= limits.least_strength &&
          cell.chest_strength <= limits.most_strength))
        refuse(reader, "a chest's strength is beyond what prying leaves");
    cell.contents = read_pile(reader, limits.pile);
    return cell;
}

// The west and north edge of the chunk with this key, or nothing when no
// position maps to it: each half of a key is a coordinate shifted right, so
// its top bits all repeat its sign.
std::optional<std::pair<std::int32_t, std::int32_t>> chunk_corner(std::uint64_t key)
{
    auto west =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(key >> 32) << MAZE_CHUNK_SHIFT);
    auto north = static_cast<std::int32_t>(static_cast<std::uint32_t>(key) << MAZE_CHUNK_SHIFT);
    if (maze_chunk_key(west, north) != key) return std::nullopt;
    return std::pair{west, north};
}

bool within_reach(std::int32_t x, std::int32_t y, const MazeLimits& limits)
{
    return std::abs(std::int64_t{x}) + std::abs(std::int64_t{y}) <= limits.reach;
}

std::array<std::uint16_t, MAZE_CHUNK_SIDE> read_marks(ByteReader& reader)
{
    std::array<std::uint16_t, MAZE_CHUNK_SIDE> marks{};
    bool any = false;
    for (std::uint16_t& mark : marks) {
        std::uint32_t value = read_u32(reader);
        if (value > 0xFFFF) refuse(reader, "a chunk marks a cell outside it");
        mark = static_cast<std::uint16_t>(value);
        any = any || mark != 0;
    }
    // A game makes a chunk for a cell, never an empty one.
    if (!any) refuse(reader, "a chunk holds no cell");
    return marks;
}

void read_chunk(ByteReader& reader, std::pair<std::int32_t, std::int32_t> corner, MazeChunk& chunk,
                std::size_t& cell_count, const MazeLimits& limits)
{
    std::array<std::uint16_t, MAZE_CHUNK_SIDE> marks = read_marks(reader);
    // As in copy_maze, a mark is set only once its cell stands.
    for (std::size_t slot = 0; slot < MAZE_CHUNK_CELLS && !reader.failed; ++slot) {
        ++work_tally.maze_slots_read;
        std::size_t row = slot >> MAZE_CHUNK_SHIFT;
        std::size_t column = slot & (MAZE_CHUNK_SIDE - 1);
        auto bit = static_cast<std::uint16_t>(1u << column);
        if ((marks[row] & bit) == 0) continue;
        if (!within_reach(corner.first + static_cast<std::int32_t>(column),
                          corner.second + static_cast<std::int32_t>(row), limits))
            refuse(reader, "a cell lies farther than a game can reach");
        MazeCell cell = read_cell(reader, limits);
        if (reader.failed) return;
        std::construct_at(&chunk.slots[slot].cell, std::move(cell));
        chunk.present[row] |= bit;
        ++cell_count;
    }
}

}  // namespace

void put_maze(std::string& out, const Maze& maze)
{
    std::vector<std::pair<std::uint64_t, const MazeChunk*>> chunks;
    chunks.reserve(maze.chunks.size());
    for (const auto& [key, chunk] : maze.chunks) chunks.emplace_back(key, chunk.get());
    std::sort(chunks.begin(), chunks.end());
    put_u32(out, static_cast<std::uint32_t>(chunks.size()));
    for (const auto& [key, chunk] : chunks) {
        put_u64(out, key);
        for (std::uint16_t mark : chunk->present) put_u32(out, mark);
        for (std::size_t slot = 0; slot < MAZE_CHUNK_CELLS; ++slot)
            if (cell_is_present(*chunk, slot)) put_cell(out, chunk->slots[slot].cell);
    }
}

Maze read_maze(ByteReader& reader, const MazeLimits& limits)
{
    Maze maze;
    std::uint32_t chunks = read_u32(reader);
    if (chunks > limits.chunks) refuse(reader, "the maze has more chunks than a game can make");
    if (!room_for(reader, chunks, CHUNK_HEAD_BYTES))
        refuse(reader, "the maze has more chunks than the bytes left");
    if (reader.failed) return maze;
    maze.chunks.reserve(chunks);
    std::optional<std::uint64_t> last_key;
    for (std::uint32_t i = 0; i < chunks && !reader.failed; ++i) {
        std::uint64_t key = read_u64(reader);
        // put_maze writes them in ascending order; any other order would not come back the same.
        if (last_key && key <= *last_key) refuse(reader, "the maze's chunks are out of order");
        last_key = key;
        auto corner = chunk_corner(key);
        if (!corner) refuse(reader, "a chunk's key belongs to no position");
        if (reader.failed) break;
        std::unique_ptr<MazeChunk, MazeChunkDelete> made(new MazeChunk);
        MazeChunk& chunk = *made;
        maze.chunks.emplace(key, std::move(made));
        read_chunk(reader, *corner, chunk, maze.cell_count, limits);
    }
    return maze;
}

}  // namespace starveling
