// Item names compared word by word: articles, blanks, word order, counts per form and start positions.
#include <gtest/gtest.h>

#include <string_view>

#include "items/catalogue.h"
#include "items/matching.h"

namespace starveling::testing {
namespace {

// Front to back: a good iron cap, a bad fur cap, an average steel tie.
ItemPile caps_and_tie()
{
    ItemPile pile;
    pile.items = {{0, 8, 2}, {1, 8, 4}, {9, 1, 3}};
    return pile;
}

struct Case {
    std::string_view name;
    int start;
    int expected;
};

class MatchItemWords : public ::testing::TestWithParam<Case> {};

TEST_P(MatchItemWords, FindsTheNamedItem)
{
    const Case& c = GetParam();
    EXPECT_EQ(match_item(caps_and_tie(), c.name, false, c.start), c.expected)
        << '"' << c.name << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Names, MatchItemWords,
    ::testing::Values(
        // Each form, with either article or none, whatever article the name would print with.
        Case{"cap", 0, 0}, Case{"tie", 0, 2}, Case{"fur cap", 0, 1}, Case{"a fur cap", 0, 1},
        Case{"an fur cap", 0, 1}, Case{"bad cap", 0, 1}, Case{"good iron cap", 0, 0},
        Case{"an good iron cap", 0, 0}, Case{"a iron cap", 0, 0}, Case{"an cap", 0, 0},
        Case{"average steel tie", 0, 2}, Case{"average tie", 0, 2},
        // Whole words, in their order, one blank apart, exact case.
        Case{"caps", 0, -1}, Case{"Cap", 0, -1}, Case{"ca", 0, -1}, Case{"furcap", 0, -1},
        Case{"fur  cap", 0, -1}, Case{"a  cap", 0, -1}, Case{" cap", 0, -1}, Case{"a a cap", 0, -1},
        Case{"cap fur", 0, -1}, Case{"iron", 0, -1}, Case{"average steel", 0, -1}, Case{"a", 0, -1},
        Case{"an", 0, -1}, Case{"a ", 0, -1},
        // Counts: the n-th match of one form, digits after any number of blanks.
        Case{"cap 2", 0, 1}, Case{"cap2", 0, 1}, Case{"cap   2", 0, 1}, Case{"cap 3", 0, -1},
        Case{"cap 0", 0, -1}, Case{"cap ", 0, -1}, Case{"steel tie 1", 0, 2},
        Case{"cap 99999999999", 0, -1},
        // Matches in different forms are not counted together: "good cap" names
        // the iron cap in one form only.
        Case{"good cap 2", 0, -1},
        // The search starts at start.
        Case{"cap", 1, 1}, Case{"cap 2", 1, -1}, Case{"good iron cap", 1, -1}, Case{"tie", 3, -1},
        Case{"cap", -1, -1}));

TEST(MatchItemEmptyName, MatchesOnlyWhenAskedTo)
{
    ItemPile pile = caps_and_tie();
    EXPECT_EQ(match_item(pile, "", false, 0), -1);
    EXPECT_EQ(match_item(pile, "", true, 0), 0);
    EXPECT_EQ(match_item(pile, "", true, 2), 2);
    EXPECT_EQ(match_item(pile, "", true, 3), -1);
    // Digits alone leave an empty base name: the n-th item from start.
    EXPECT_EQ(match_item(pile, "2", true, 0), 1);
    EXPECT_EQ(match_item(pile, "2", true, 1), 2);
    EXPECT_EQ(match_item(pile, "2", false, 0), -1);
}

}  // namespace
}  // namespace starveling::testing
