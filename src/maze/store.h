// The maze's cells in square chunks of contiguous memory, with get-or-generate access.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <unordered_map>
#include <utility>

#include "core/random.h"
#include "maze/cell.h"

namespace starveling {

inline constexpr int MAZE_CHUNK_SHIFT = 4;
inline constexpr std::int32_t MAZE_CHUNK_SIDE = std::int32_t{1} << MAZE_CHUNK_SHIFT;
inline constexpr std::size_t MAZE_CHUNK_CELLS = std::size_t{1} << (2 * MAZE_CHUNK_SHIFT);
static_assert(MAZE_CHUNK_SIDE <= 16, "a chunk row's presence marks fill a 16-bit mask");

// A square of cells, row by row. A slot's cell is constructed when the slot is
// marked present, and not before: a new chunk costs an allocation and no
// more, and memory for slots never used is never touched. A cell fills one
// cache line, so the chunk is aligned to them.
struct alignas(64) MazeChunk {
    union Slot {
        Slot() {}   // NOLINT(modernize-use-equals-default): "= default" would be deleted
        ~Slot() {}  // NOLINT(modernize-use-equals-default): the chunk destroys the cell
        MazeCell cell;
    };
    std::array<Slot, MAZE_CHUNK_CELLS> slots;
    // Bit c of row r's mask marks the cell in column c of that row present.
    std::array<std::uint16_t, MAZE_CHUNK_SIDE> present{};
};

// Destroys the cells marked present, then the chunk.
struct MazeChunkDelete {
    void operator()(MazeChunk* chunk) const noexcept;
};

struct MazeChunkHash {
    std::size_t operator()(std::uint64_t key) const noexcept;
};

// Chunks are keyed by their chunk coordinates and live on the heap, so a cell
// keeps its address for the whole game however the table rehashes: the look
// view holds references to cells while it makes more. Nothing visible depends
// on the table's order.
struct Maze {
    std::unordered_map<std::uint64_t, std::unique_ptr<MazeChunk, MazeChunkDelete>, MazeChunkHash>
        chunks;
    std::size_t cell_count = 0;
    // Mixed into every cell's seed: see world_seed.
    std::uint32_t world = 0;
    // The chunks found last, one for each parity of the two chunk coordinates:
    // a view reaches less than a chunk's side in either direction, so all it
    // touches fits in a 2 × 2 block of chunks and is found without hashing.
    struct Recent {
        std::uint64_t key = 0;
        MazeChunk* chunk = nullptr;
    };
    mutable std::array<Recent, 4> recent{};
};

// Trades two mazes' cells in constant time; each keeps its recent chunks,
// which are its own. Naming every member fails to compile when the maze
// gains one, until it is traded here too.
inline void swap_mazes(Maze& a, Maze& b) noexcept
{
    [[maybe_unused]] auto& [chunks, cell_count, world, recent] = a;
    chunks.swap(b.chunks);
    std::swap(cell_count, b.cell_count);
    std::swap(world, b.world);
    std::swap(recent, b.recent);
}

// A maze with cells of its own, equal to the original's; its recent-chunk
// cache starts empty, which changes how fast it finds a chunk, not what it finds.
Maze copy_maze(const Maze& maze);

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

inline bool cell_is_present(const MazeChunk& chunk, std::size_t slot)
{
    return (chunk.present[slot >> MAZE_CHUNK_SHIFT] >> (slot & (MAZE_CHUNK_SIDE - 1)) & 1) != 0;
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

// Never makes a cell and never draws. Inline, as the masks and the valid
// actions ask it of the player's cell and its neighbours at every step.
inline const MazeCell* find_cell(const Maze& maze, std::int32_t x, std::int32_t y)
{
    const MazeChunk* chunk = find_maze_chunk(maze, maze_chunk_key(x, y));
    if (chunk == nullptr) return nullptr;
    std::size_t slot = maze_chunk_slot(x, y);
    return cell_is_present(*chunk, slot) ? &chunk->slots[slot].cell : nullptr;
}

// The part of cell_at after the reseeding, for a cell that does not exist yet.
MazeCell& make_cell(Maze& maze, std::int32_t x, std::int32_t y, const MazeCell& neighbour,
                    std::int32_t direction);

// Reseeds the generator from (x, y) on every call. A missing cell is made as a
// copy of neighbour and generated with direction; an existing one is returned
// as it is.
//
// A view makes some fifty of these calls, nearly all for cells that exist,
// whose reseed is overwritten by the next call's before anything draws. A
// CellRun makes such a sequence of calls with a reseed only where a cell is
// made, and settle_cells then leaves the generator where the last call of the
// sequence would have: every draw, and the state after, is as if each call
// had reseeded. These are written out here where the compiler can inline them.
struct CellRun {
    Maze& maze;
    // The last call found its cell and has not reseeded yet: from (x, y).
    bool unsettled = false;
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// A call of the run for a cell the caller knows exists: nothing is looked up.
inline void run_touch(CellRun& run, std::int32_t x, std::int32_t y)
{
    run.unsettled = true;
    run.x = x;
    run.y = y;
}

// A cell of a run and where the store keeps it, so that a neighbour in the
// same chunk is found from it with no lookup.
struct CellPlace {
    MazeCell* cell;
    MazeChunk* chunk;
    std::size_t slot;
};

// The run's cell_at, telling where the cell lies.
inline CellPlace run_place_at(CellRun& run, std::int32_t x, std::int32_t y,
                              const MazeCell& neighbour, std::int32_t direction)
{
    std::uint64_t key = maze_chunk_key(x, y);
    MazeChunk* chunk = find_maze_chunk(run.maze, key);
    std::size_t slot = maze_chunk_slot(x, y);
    if (chunk != nullptr && cell_is_present(*chunk, slot)) {
        run_touch(run, x, y);
        return {&chunk->slots[slot].cell, chunk, slot};
    }
    random_seed(world_seed(cell_seed(x, y), run.maze.world));
    run.unsettled = false;
    MazeCell& made = make_cell(run.maze, x, y, neighbour, direction);
    return {&made, find_maze_chunk(run.maze, key), slot};
}

// The neighbour that way of the cell placed at (x, y), made (if new) from it,
// as run_place_at(x + dx, y + dy, cell, direction) would give it. One
// instance a direction, so that the test of the chunk's edge is one compare.
template <std::int32_t direction>
CellPlace run_neighbour_at(CellRun& run, const CellPlace& from, std::int32_t x, std::int32_t y)
{
    constexpr Offset step = direction_offsets[direction];
    constexpr std::size_t last = MAZE_CHUNK_SIDE - 1;
    const std::size_t column = from.slot & last;
    const std::size_t row = from.slot >> MAZE_CHUNK_SHIFT;
    bool same_chunk = false;
    if constexpr (step.dx < 0) same_chunk = column > 0;
    if constexpr (step.dx > 0) same_chunk = column < last;
    if constexpr (step.dy < 0) same_chunk = row > 0;
    if constexpr (step.dy > 0) same_chunk = row < last;
    if (same_chunk) {
        constexpr std::ptrdiff_t offset = step.dy * std::ptrdiff_t{MAZE_CHUNK_SIDE} + step.dx;
        const auto slot = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(from.slot) + offset);
        if (cell_is_present(*from.chunk, slot)) {
            run_touch(run, x + step.dx, y + step.dy);
            return {&from.chunk->slots[slot].cell, from.chunk, slot};
        }
    }
    return run_place_at(run, x + step.dx, y + step.dy, *from.cell, direction);
}

inline void settle_cells(CellRun& run)
{
    if (run.unsettled) random_seed(world_seed(cell_seed(run.x, run.y), run.maze.world));
    run.unsettled = false;
}

inline MazeCell& cell_at(Maze& maze, std::int32_t x, std::int32_t y, const MazeCell& neighbour,
                         std::int32_t direction)
{
    CellRun run{maze};
    CellPlace place = run_place_at(run, x, y, neighbour, direction);
    settle_cells(run);
    return *place.cell;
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
            // Only the marked cells of each row are visited, lowest column first.
            const auto first_column = static_cast<unsigned>(x & (MAZE_CHUNK_SIDE - 1));
            const unsigned columns_wanted = (1u << (chunk_east - x)) - 1;
            for (std::int64_t row = y; row < chunk_south; ++row) {
                std::size_t slot =
                    maze_chunk_slot(static_cast<std::int32_t>(x), static_cast<std::int32_t>(row));
                std::size_t index = static_cast<std::size_t>((row - north) * width + (x - west));
                unsigned marks =
                    unsigned{chunk->present[slot >> MAZE_CHUNK_SHIFT]} >> first_column &
                    columns_wanted;
                for (; marks != 0; marks &= marks - 1) {
                    auto column = static_cast<std::size_t>(std::countr_zero(marks));
                    visit(index + column, chunk->slots[slot + column].cell);
                }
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
