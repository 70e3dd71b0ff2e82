// The look view's reveal, checked against the fetch order written out step by step on a maze of its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <set>
#include <tuple>
#include <utility>

#include "core/random.h"
#include "game/state.h"
#include "maze/store.h"
#include "support/game_fixture.h"
#include "views/look.h"

namespace starveling::testing {
namespace {

// Phase 1 of the view as a list of cell_at calls, with nothing shared with
// the game's own code but cell_at.
void reference_reveal(Maze& cells, std::int32_t x, std::int32_t y)
{
    const MazeCell& here = cell_at(cells, x, y, default_cell, NORTH);
    cell_at(cells, x, y - 1, here, NORTH);
    cell_at(cells, x, y + 1, here, SOUTH);
    cell_at(cells, x - 1, y, here, WEST);
    cell_at(cells, x + 1, y, here, EAST);
    struct Line {
        std::int32_t dx, dy, reach;
    };
    for (Line line : {Line{0, 1, 4}, Line{0, -1, 4}, Line{-1, 0, 5}, Line{1, 0, 5}}) {
        for (std::int32_t k = 1; k <= line.reach; ++k) {
            std::int32_t cx = x + k * line.dx;
            std::int32_t cy = y + k * line.dy;
            if (cell_at(cells, cx, cy, here, NORTH).is_wall != 0) break;
            const MazeCell& base = cell_at(cells, cx, cy, default_cell, NORTH);
            cell_at(cells, cx, cy - 1, base, NORTH);
            cell_at(cells, cx, cy + 1, base, SOUTH);
            cell_at(cells, cx - 1, cy, base, WEST);
            cell_at(cells, cx + 1, cy, base, EAST);
        }
    }
}

using Position = std::pair<std::int32_t, std::int32_t>;

struct PlacedCell {
    Position at;
    const MazeCell* cell;
};

std::vector<PlacedCell> cells_in_order(const Maze& cells)
{
    std::vector<PlacedCell> placed;
    for_each_cell(cells, [&placed](std::int32_t x, std::int32_t y, const MazeCell& cell) {
        placed.push_back({{x, y}, &cell});
    });
    return placed;
}

void expect_same_maze(const Maze& actual, const Maze& expected)
{
    std::vector<PlacedCell> got = cells_in_order(actual);
    std::vector<PlacedCell> want = cells_in_order(expected);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        auto [x, y] = got[i].at;
        ASSERT_EQ(got[i].at, want[i].at) << "cell " << i << " of the maze is at " << x << "," << y;
        const MazeCell& a = *got[i].cell;
        const MazeCell& b = *want[i].cell;
        ASSERT_TRUE(a.is_wall == b.is_wall && a.adjective == b.adjective &&
                    a.chest_strength == b.chest_strength && a.heading == b.heading &&
                    a.contents == b.contents)
            << "cell " << x << "," << y;
    }
}

using LookRevealTest = GameTest;

// The open cell farthest from the start that no view has been taken at yet,
// so that the views spread outwards into ground being revealed for the first time.
std::optional<Position> farthest_unseen_opening(const std::set<Position>& viewed)
{
    std::optional<Position> best;
    std::int64_t best_distance = -1;
    for (const auto& [at, cell] : cells_in_order(maze)) {
        std::int64_t distance =
            std::abs(std::int64_t{at.first}) + std::abs(std::int64_t{at.second});
        if (cell->is_wall == 0 && !viewed.contains(at) && distance > best_distance) {
            best = at;
            best_distance = distance;
        }
    }
    return best;
}

// After each view the game's maze must be the one the written-out fetches
// build, and the generator where their last reseed left it: the view reseeds
// only where it makes a cell, and a saved game keeps the generator's state.
// In the game's own world and in another, whose seeds are mixed.
TEST_F(LookRevealTest, BuildsTheMazeThatTheFetchOrderBuilds)
{
    for (std::uint32_t world : {0u, 1u}) {
        SCOPED_TRACE(world);
        reset_game_state();
        maze.world = world;
        Maze reference;
        reference.world = world;
        std::set<Position> viewed;
        for (int i = 0; i < 300 && !HasFatalFailure(); ++i) {
            show_look_view();
            output();
            const std::uint64_t after_view = random_state();
            reference_reveal(reference, pos_x, pos_y);
            ASSERT_EQ(random_state(), after_view) << "view " << i;
            expect_same_maze(maze, reference);
            viewed.insert({pos_x, pos_y});
            std::optional<Position> next = farthest_unseen_opening(viewed);
            ASSERT_TRUE(next.has_value());
            std::tie(pos_x, pos_y) = *next;
        }
        std::set<std::int32_t> columns;
        for (const PlacedCell& placed : cells_in_order(maze)) columns.insert(placed.at.first);
        EXPECT_GT(columns.size(), 30u) << "the views should have spread over many columns";
    }
}

}  // namespace
}  // namespace starveling::testing
