// Laying maze cells down by hand, and comparing two field by field so that a failure names the field.
#pragma once

#include <gtest/gtest.h>

#include "maze/store.h"

namespace starveling::testing {

// Lays a cell down by hand. The store generates one there first, which is
// overwritten at once, so what that drew does not matter.
inline MazeCell& lay_cell(Maze& maze, std::int32_t x, std::int32_t y, const MazeCell& cell = {})
{
    return cell_at(maze, x, y, MazeCell{}, NORTH) = cell;
}

inline void expect_same_cell(const MazeCell& actual, const MazeCell& expected)
{
    EXPECT_EQ(actual.is_wall, expected.is_wall);
    EXPECT_EQ(actual.adjective, expected.adjective);
    EXPECT_EQ(actual.chest_strength, expected.chest_strength);
    EXPECT_EQ(actual.heading, expected.heading);
    EXPECT_EQ(actual.contents, expected.contents);
}

}  // namespace starveling::testing
