// The look view's map window and its position line, drawn from a hand-built maze anywhere in the plane.
#include <gtest/gtest.h>

#include <string>

#include "game/state.h"
#include "support/cells.h"
#include "support/game_fixture.h"
#include "views/look.h"

namespace starveling::testing {
namespace {

struct Origin {
    std::int32_t x;
    std::int32_t y;
    const char* shown_as;  // the position as the tunnel line prints it
};

class LookMapTest : public GameTest, public ::testing::WithParamInterface<Origin> {
protected:
    // Places a cell at an offset from the player.
    static MazeCell& place(std::int32_t dx, std::int32_t dy)
    {
        return lay_cell(maze, GetParam().x + dx, GetParam().y + dy);
    }
};

// An open cell walled in on all four sides, so the reveal stops at once and
// creates nothing; the other cells are placed on the window's edges and just
// outside them, and in a column that exists but has no row in the window.
TEST_P(LookMapTest, ShowsExactlyTheCellsInsideTheWindow)
{
    pos_x = GetParam().x;
    pos_y = GetParam().y;
    place(0, 0);
    for (auto [dx, dy] : {std::pair{0, -1}, {0, 1}, {-1, 0}, {1, 0}}) place(dx, dy).is_wall = 2;
    place(-5, -4).chest_strength = 1.0f;              // top left corner
    place(5, 4).contents.items.push_back({0, 8, 2});  // bottom right corner
    place(3, -2);                                     // an empty tunnel
    place(2, 9);                                      // column 2 exists, but not in the window
    for (auto [dx, dy] : {std::pair{-6, 0}, {6, 0}, {0, -5}, {0, 5}, {-6, -5}, {6, 5}})
        place(dx, dy);

    show_look_view();

    EXPECT_EQ(output(), std::string("c           | In a dark tunnel at ") + GetParam().shown_as +
                            "\n"
                            "            | Exits:\n"
                            "        .   |\n"
                            "     #      |\n"
                            "    #@#     |\n"
                            "     #      |\n"
                            "            |\n"
                            "            |\n"
                            "          i |\n");
}

// The row is printed negated: the second coordinate grows to the north.
INSTANTIATE_TEST_SUITE_P(Origins, LookMapTest,
                         ::testing::Values(Origin{0, 0, " +0, +0"}, Origin{-7, 42, " -7,-42"},
                                           Origin{42, -7, "+42, +7"}, Origin{-100, 37, "-100,-37"},
                                           Origin{7, -250, " +7,+250"}));

}  // namespace
}  // namespace starveling::testing
