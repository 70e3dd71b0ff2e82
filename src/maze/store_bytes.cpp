// Mazes as bytes: per chunk its key and presence marks, then its cells in slot order.
#include "maze/store_bytes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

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

MazeCell read_cell(ByteReader& reader)
{
    MazeCell cell;
    cell.is_wall = read_i32(reader);
    cell.adjective = read_i32(reader);
    cell.chest_strength = read_f32(reader);
    cell.heading = read_i32(reader);
    cell.contents = read_pile(reader);
    if (cell.adjective < 0 || cell.adjective >= TUNNEL_ADJECTIVE_COUNT || cell.heading < NORTH ||
        cell.heading > EAST || std::isnan(cell.chest_strength))
        reader.failed = true;
    return cell;
}

void read_chunk(ByteReader& reader, MazeChunk& chunk, std::size_t& cell_count)
{
    std::array<std::uint16_t, MAZE_CHUNK_SIDE> marks{};
    for (std::uint16_t& mark : marks) {
        std::uint32_t value = read_u32(reader);
        if (value > 0xFFFF) reader.failed = true;
        mark = static_cast<std::uint16_t>(value);
    }
    // As in copy_maze, a mark is set only once its cell stands.
    for (std::size_t slot = 0; slot < MAZE_CHUNK_CELLS && !reader.failed; ++slot) {
        std::size_t row = slot >> MAZE_CHUNK_SHIFT;
        auto bit = static_cast<std::uint16_t>(1u << (slot & (MAZE_CHUNK_SIDE - 1)));
        if ((marks[row] & bit) == 0) continue;
        std::construct_at(&chunk.slots[slot].cell, read_cell(reader));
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

Maze read_maze(ByteReader& reader)
{
    Maze maze;
    std::uint32_t chunks = read_u32(reader);
    if (!bytes_left(reader, std::size_t{chunks} * CHUNK_HEAD_BYTES)) {
        reader.failed = true;
        return maze;
    }
    maze.chunks.reserve(chunks);
    for (std::uint32_t i = 0; i < chunks && !reader.failed; ++i) {
        std::uint64_t key = read_u64(reader);
        std::unique_ptr<MazeChunk, MazeChunkDelete> made(new MazeChunk);
        MazeChunk& chunk = *made;
        if (!maze.chunks.emplace(key, std::move(made)).second) {
            reader.failed = true;
            break;
        }
        read_chunk(reader, chunk, maze.cell_count);
    }
    return maze;
}

}  // namespace starveling
