// The side-panel printer: which map row, blank field or nothing goes in front of each text.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/game_fixture.h"
#include "views/panel.h"

namespace starveling::testing {
namespace {

// Runs the side-panel printer over a table of rows and texts and compares the whole captured
// output. Each case passes its texts one by one to print_with_panel, then calls finish_panel for
// the rows left over; the panel keeps its place between calls in next_row. Two plain tests cover
// the return value and a second finish.
struct PanelCase {
    const char* name;
    std::vector<std::string> rows;
    std::vector<std::string> texts;
    std::string expected;
};

// GoogleTest calls this to show the parameter in a failure; without it the struct would print as
// raw bytes.
void PrintTo(const PanelCase& c, std::ostream* os) { *os << c.name; }

class PanelLayout : public GameTest, public ::testing::WithParamInterface<PanelCase> {};
class SidePanelPrinter : public GameTest {};

TEST_P(PanelLayout, PrintsRowsBesideTextsThenTheRest)
{
    const PanelCase& c = GetParam();
    SidePanel panel{c.rows};
    for (const std::string& text : c.texts) print_with_panel(panel, text);
    finish_panel(panel);
    EXPECT_EQ(output(), c.expected);
    // Blank fields use up no row: five texts beside three rows still leave next_row at 3.
    EXPECT_EQ(panel.next_row, c.rows.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PanelLayout,
    ::testing::Values(
        PanelCase{"FewerTextsThanRows", {"ab", "cd", "ef"}, {"x\n"}, "ab | x\ncd |\nef |\n"},
        PanelCase{"AsManyTextsAsRows", {"ab", "cd"}, {"x\n", "y\n"}, "ab | x\ncd | y\n"},
        // First row 2 wide, longest 4, last 1: the field must be 2 blanks.
        PanelCase{"MoreTextsThanRowsGetAFieldAsWideAsTheFirstRow",
                  {"ab", "abcd", "a"},
                  {"1\n", "2\n", "3\n", "4\n", "5\n"},
                  "ab | 1\nabcd | 2\na | 3\n   | 4\n   | 5\n"},
        PanelCase{"NoRowsLeavesTextsBare", {}, {"x\n", "y\n"}, "x\ny\n"},
        PanelCase{"ALoneLineBreakStillTakesARow", {"ab", "cd"}, {"\n"}, "ab | \ncd |\n"},
        PanelCase{"TwoLinesInOneTextGetOneRow",
                  {"ab", "cd", "ef"},
                  {"x\ny\n", "z\n"},
                  "ab | x\ny\ncd | z\nef |\n"},
        PanelCase{"TextWithoutLineBreakRunsOn", {"ab", "cd"}, {"x", "y\n"}, "ab | xcd | y\n"},
        PanelCase{"NoTextsAtAll", {"ab", "cd"}, {}, "ab |\ncd |\n"}),
    [](const ::testing::TestParamInfo<PanelCase>& param) { return std::string(param.param.name); });

TEST_F(SidePanelPrinter, ReturnsTheLengthOfTheTextAlone)
{
    SidePanel panel{{"abcdefghijk"}};
    // Five letters and the line break make 6; the row and its separator are not counted.
    EXPECT_EQ(print_with_panel(panel, "hello\n"), 6);
    // The only row is spent, so 11 blanks stand in for it, and they too stay out of the count.
    EXPECT_EQ(print_with_panel(panel, "hi\n"), 3);
    EXPECT_EQ(output(), "abcdefghijk | hello\n            | hi\n");
}

TEST_F(SidePanelPrinter, FinishedTwicePrintsItsRowsOnce)
{
    SidePanel panel{{"ab", "cd"}};
    print_with_panel(panel, "x\n");
    finish_panel(panel);
    // Both rows are already printed, so this call must add nothing.
    finish_panel(panel);
    EXPECT_EQ(output(), "ab | x\ncd |\n");
}

}  // namespace
}  // namespace starveling::testing
