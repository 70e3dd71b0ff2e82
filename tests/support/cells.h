// Comparing two maze cells field by field, so a failure names the field that differs.
#pragma once

#include <gtest/gtest.h>

#include "maze/cell.h"

namespace starveling::testing {

inline void expect_same_cell(const MazeCell& actual, const MazeCell& expected)
{
    EXPECT_EQ(actual.is_wall, expected.is_wall);
    EXPECT_EQ(actual.adjective, expected.adjective);
    EXPECT_EQ(actual.chest_strength, expected.chest_strength);
    EXPECT_EQ(actual.heading, expected.heading);
    EXPECT_EQ(actual.contents, expected.contents);
}

}  // namespace starveling::testing
