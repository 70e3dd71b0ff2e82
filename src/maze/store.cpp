// The maze store: cells come into being on their first request and never leave.
#include "maze/store.h"

#include <algorithm>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "maze/generation.h"

namespace starveling {

namespace {

// Stores the maze as chunks in a hash table, each with raw room for its cells and one mark per
// slot telling whether a cell stands there. make_cell finds or adds the chunk, builds the cell in
// place, marks it and then generates its features. Destruction, copying and the ordered walk all
// go by those marks, so a mark must be set exactly where a cell has been constructed. Chunks are
// held by pointer and do not move when the table grows, which keeps cell references and the
// recent-chunk entries valid.
MazeChunk& chunk_at(Maze& maze, std::uint64_t key)
{
    if (MazeChunk* chunk = find_maze_chunk(maze, key)) return *chunk;
    // Default-initialised: the slots stay raw memory, the marks start clear.
    std::unique_ptr<MazeChunk, MazeChunkDelete> made(new MazeChunk);
    MazeChunk& chunk = *made;
    maze.chunks.emplace(key, std::move(made));
    recent_maze_chunk(maze, key) = {key, &chunk};
    return chunk;
}

}  // namespace

void MazeChunkDelete::operator()(MazeChunk* chunk) const noexcept
{
    // Deleting the chunk does not destroy cells built in raw slots, so the marked ones are
    // destroyed first, which frees their item lists.
    for (std::size_t slot = 0; slot < MAZE_CHUNK_CELLS; ++slot)
        if (cell_is_present(*chunk, slot)) std::destroy_at(&chunk->slots[slot].cell);
    delete chunk;
}

MazeChunk* find_maze_chunk_in_table(const Maze& maze, std::uint64_t key)
{
    auto found = maze.chunks.find(key);
    if (found == maze.chunks.end()) return nullptr;
    // Only a hit renews the recent entry, and it does so through a const maze as well.
    recent_maze_chunk(maze, key) = {key, found->second.get()};
    return found->second.get();
}

std::size_t MazeChunkHash::operator()(std::uint64_t key) const noexcept
{
    // Neighbouring chunks differ in the low bits of either half; the multiply
    // spreads both halves over the whole word.
    key *= 0x9E3779B97F4A7C15u;
    // The shift binds tighter than the XOR, so the high bits are folded into the low ones.
    return static_cast<std::size_t>(key ^ key >> 29);
}

MazeCell& make_cell(Maze& maze, std::int32_t x, std::int32_t y, const MazeCell& neighbour,
                    std::int32_t direction)
{
    MazeChunk& chunk = chunk_at(maze, maze_chunk_key(x, y));
    std::size_t slot = maze_chunk_slot(x, y);
    // A cell that already stands is returned as it is: neighbour and direction are ignored and no
    // random number is drawn.
    if (cell_is_present(chunk, slot)) return chunk.slots[slot].cell;
    // The cell starts as a copy of its neighbour because generation keeps the neighbour's
    // adjective, wall or first items when the draws say so.
    MazeCell& cell = *std::construct_at(&chunk.slots[slot].cell, neighbour);
    // The high part of the slot picks the row's word and the low part the column's bit; with a
    // side of 16, slot 35 would be row 2, bit 3. Marking before generation lets the deleter
    // destroy the cell even if generate_cell throws.
    chunk.present[slot >> MAZE_CHUNK_SHIFT] |=
        static_cast<std::uint16_t>(1u << (slot & (MAZE_CHUNK_SIDE - 1)));
    ++maze.cell_count;
    generate_cell(cell, neighbour, direction);
    return cell;
}

std::size_t cell_count(const Maze& maze) { return maze.cell_count; }

Maze copy_maze(const Maze& maze)
{
    // The copy starts with recent entries of its own, since those of the source point at the
    // source's chunks.
    Maze copy;
    copy.chunks.reserve(maze.chunks.size());
    for (const auto& [key, chunk] : maze.chunks) {
        std::unique_ptr<MazeChunk, MazeChunkDelete> made(new MazeChunk);
        // Each mark is set only once its cell stands, so a copy that throws
        // halfway destroys exactly the cells it made.
        for (std::size_t slot = 0; slot < MAZE_CHUNK_CELLS; ++slot) {
            if (!cell_is_present(*chunk, slot)) continue;
            std::construct_at(&made->slots[slot].cell, chunk->slots[slot].cell);
            made->present[slot >> MAZE_CHUNK_SHIFT] |=
                static_cast<std::uint16_t>(1u << (slot & (MAZE_CHUNK_SIDE - 1)));
        }
        copy.chunks.emplace(key, std::move(made));
    }
    copy.cell_count = maze.cell_count;
    copy.world = maze.world;
    return copy;
}

void for_each_cell(
    const Maze& maze,
    const std::function<void(std::int32_t x, std::int32_t y, const MazeCell&)>& visit)
{
    struct Placed {
        std::int32_t x;
        std::int32_t y;
        const MazeCell* cell;
    };
    std::vector<Placed> cells;
    cells.reserve(maze.cell_count);
    for (const auto& [key, chunk] : maze.chunks) {
        // The key's upper half is the chunk's x and the lower its y. Shifting them unsigned lets
        // negative chunks wrap correctly: with a shift of 4, chunk -1 becomes 0xFFFFFFF0, which is
        // -16.
        auto west =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(key >> 32) << MAZE_CHUNK_SHIFT);
        auto north = static_cast<std::int32_t>(static_cast<std::uint32_t>(key) << MAZE_CHUNK_SHIFT);
        for (std::size_t slot = 0; slot < MAZE_CHUNK_CELLS; ++slot) {
            if (!cell_is_present(*chunk, slot)) continue;
            auto column = static_cast<std::int32_t>(slot & (MAZE_CHUNK_SIDE - 1));
            auto row = static_cast<std::int32_t>(slot >> MAZE_CHUNK_SHIFT);
            cells.push_back({west + column, north + row, &chunk->slots[slot].cell});
        }
    }
    // The table's order is unspecified, so cells are visited by x and then y. No two share both,
    // so the order is fully determined.
    std::sort(cells.begin(), cells.end(), [](const Placed& a, const Placed& b) {
        return std::tie(a.x, a.y) < std::tie(b.x, b.y);
    });
    for (const Placed& placed : cells) visit(placed.x, placed.y, *placed.cell);
}

}  // namespace starveling
