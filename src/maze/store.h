// The maze's cells in square chunks of contiguous memory, with get-or-generate access.
#pragma once

#include <algorithm>
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <unordered_map>

#include "maze/cell.h"

namespace starveling {

inline constexpr int MAZE_CHUNK_SHIFT = 4;
inline constexpr std::int32_t MAZE_CHUNK_SIDE = std::int32_t{1} << MAZE_CHUNK_SHIFT;
inline constexpr std::size_t MAZE_CHUNK_CELLS = std::size_t{1} << (2 * MAZE_CHUNK_SHIFT);

// A square of cells, row by row. A slot holds a cell of the maze only once it
// is marked present; the others are default cells nobody is shown.
struct alignas(64) MazeChunk {
    std::array<MazeCell, MAZE_CHUNK_CELLS> cells;
    std::bitset<MAZE_CHUNK_CELLS> present;
};

struct MazeChunkHash {
    std::size_t operator()(std::uint64_t key) const noexcept;
};

// Chunks are keyed by their chunk coordinates and live on the heap, so a cell
// keeps its address for the whole game however the table rehashes: the look
// view holds references to cells while it makes more. Nothing visible depends
// on the table's order.
struct Maze {
    std::unordered_map<std::uint64_t, std::unique_ptr<MazeChunk>, MazeChunkHash> chunks;
    std::size_t cell_count = 0;
    // The chunks found last, one for each parity of the two chunk coordinates:
    // a view reaches less than a chunk's side in either direction, so all it
    // touches fits in a 2 × 2 block of chunks and is found without hashing.
    struct Recent {
        std::uint64_t key = 0;
        MazeChunk* chunk = nullptr;
    };
    mutable std::array<Recent, 4> recent{};
};

// Reseeds the generator from (x, y) on every call. A missing cell is made as a
// copy of neighbour and generated with direction; an existing one is returned as it is.
MazeCell& cell_at(Maze& maze, std::int32_t x, std::int32_t y, const MazeCell& neighbour,
                  std::int32_t direction);
// Never makes a cell and never draws.
const MazeCell* find_cell(const Maze& maze, std::int32_t x, std::int32_t y);
std::size_t cell_count(const Maze& maze);

// Where a position lies: its chunk's key, and its slot in the chunk. The
// shift is arithmetic and the mask takes the low bits of the two's complement
// pattern, so -1 lies in chunk -1, in its last slot, not in chunk 0.
inline std::uint64_t maze_chunk_key(std::int32_t x, std::int32_t y)
{
    auto chunk_x = static_cast<std::uint32_t>(x >> MAZE_CHUNK_SHIFT);
    auto chunk_y = static_cast<std::uint32_t>(y >> MAZE_CHUNK_SHIFT);
    return std::uint64_t{chunk_x} << 32 | chunk_y;
}

inline std::size_t maze_chunk_slot(std::int32_t x, std::int32_t y)
{
    constexpr auto mask = static_cast<std::uint32_t>(MAZE_CHUNK_SIDE - 1);
    std::uint32_t column = static_cast<std::uint32_t>(x) & mask;
    std::uint32_t row = static_cast<std::uint32_t>(y) & mask;
    return std::size_t{row << MAZE_CHUNK_SHIFT | column};
}

MazeChunk* find_maze_chunk_in_table(const Maze& maze, std::uint64_t key);

// Bit 0 of the key is the low bit of the chunk row, bit 32 that of the chunk column.
inline Maze::Recent& recent_maze_chunk(const Maze& maze, std::uint64_t key)
{
    return maze.recent[(key & 1) | (key >> 31 & 2)];
}

inline MazeChunk* find_maze_chunk(const Maze& maze, std::uint64_t key)
{
    const Maze::Recent& recent = recent_maze_chunk(maze, key);
    if (recent.chunk != nullptr && recent.key == key) return recent.chunk;
    return find_maze_chunk_in_table(maze, key);
}

// find_cell for every position of a rectangle: calls visit(i, cell) for each
// cell that exists, i counting the positions row by row from the north-west
// corner. Looks each chunk up once, and is quick enough for every view's map.
// Positions past the edge of the plane hold no cell.
template <class Visit>
void visit_cells_in(const Maze& maze, std::int32_t west, std::int32_t north, std::int32_t width,
                    std::int32_t height, Visit&& visit)
{
    // In 64 bits, so that a rectangle reaching past the edge cannot wrap round to the far side.
    constexpr std::int64_t edge = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    const std::int64_t east = std::min(std::int64_t{west} + width, edge);
    const std::int64_t south = std::min(std::int64_t{north} + height, edge);
    auto next_edge = [](std::int64_t at) {
        return ((at >> MAZE_CHUNK_SHIFT) + 1) << MAZE_CHUNK_SHIFT;
    };
    for (std::int64_t y = north; y < south; y = next_edge(y)) {
        const std::int64_t chunk_south = std::min(south, next_edge(y));
        for (std::int64_t x = west; x < east; x = next_edge(x)) {
            const std::int64_t chunk_east = std::min(east, next_edge(x));
            const MazeChunk* chunk = find_maze_chunk(
                maze, maze_chunk_key(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)));
            if (chunk == nullptr) continue;
            for (std::int64_t row = y; row < chunk_south; ++row) {
                std::size_t slot =
                    maze_chunk_slot(static_cast<std::int32_t>(x), static_cast<std::int32_t>(row));
                std::size_t index = static_cast<std::size_t>((row - north) * width + (x - west));
                for (std::int64_t column = x; column < chunk_east; ++column, ++slot, ++index)
                    if (chunk->present[slot]) visit(index, chunk->cells[slot]);
            }
        }
    }
}

// Visits every cell in order of position, west to east and in each column
// north to south, whatever order the store keeps them in.
void for_each_cell(
    const Maze& maze,
    const std::function<void(std::int32_t x, std::int32_t y, const MazeCell&)>& visit);

}  // namespace starveling
