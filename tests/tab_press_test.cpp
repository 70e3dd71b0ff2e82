// Tab's presses and the history's rule, as the terminal's editor and the page both follow them:
// what a press inserts, lists or rings given the line and what the press before left, and which
// lines a history keeps.
#include <gtest/gtest.h>

#include <deque>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "control/line_history.h"
#include "control/tab_press.h"

namespace starveling::testing {
namespace {

// A completer that knows a pile of two things and the commands "drop " and "get ".
Completions pile(std::string_view typed)
{
    // The match is by prefix, so "get awesome " still offers the same two names after the first
    // press has completed their common part. The 4 is where the candidates begin in the line, just
    // behind "get ".
    if (typed.starts_with("get aw")) return {4, {"awesome fur leggings", "awesome iron bracelet"}};
    if (typed.empty()) return {0, {"drop ", "get "}};
    // The test runs the other way round here: whatever begins "north" fits, the whole word
    // included. The empty text would fit too, so it has to be answered before this.
    if (std::string_view("north").starts_with(typed)) return {0, {"north"}};
    return {};
}

Completions throws(std::string_view) { throw std::runtime_error("no"); }

struct Press {
    std::string line;
    std::size_t cursor;
    TabAnswer answer;
};

TEST(TabPress, EachPressByTheLineAndThePressBefore)
{
    // The second name starts at column 23: the longest name has 21 columns and two blanks follow
    // it, so the 20 columns of the first get three.
    const std::string both = "awesome fur leggings   awesome iron bracelet\n";
    struct Case {
        std::string name;
        std::vector<Press> presses;  // one after another, on one line
    };
    // The loop doesn't apply an insertion, so each line spells out what the press before left:
    // "esome " added at 6 moves the cursor to 12. In the changed-line case the same names still
    // fit, and only the difference from the remembered line turns a listing into a bell.
    const std::vector<Case> cases{
        {"the common part, then the listing, then the listing again",
         {{"get aw", 6, {"esome ", "", false}},
          {"get awesome ", 12, {"", both, false}},
          {"get awesome ", 12, {"", both, false}}}},
        {"with the cursor inside the line, the rest after it stays",
         {{"get aw xyz", 6, {"esome ", "", false}}, {"get awesome  xyz", 12, {"", both, false}}}},
        {"nothing to add rings first; the second press lists, blanks left out",
         {{"", 0, {"", "", true}}, {"", 0, {"", "drop  get\n", false}}}},
        {"a line changed since the last press rings again instead of listing",
         {{"get aw", 6, {"esome ", "", false}}, {"get awesome x", 12, {"", "", true}}}},
        {"the one candidate completes; once whole, Tab does nothing",
         {{"nor", 3, {"th", "", false}}, {"north", 5, {"", "", false}}}},
        {"nothing fits: the bell, and the press after is a first one",
         {{"zz", 2, {"", "", true}}, {"", 0, {"", "", true}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One memory serves all presses of a case, and a new one keeps the cases apart.
        TabMemory memory;
        for (const Press& press : c.presses) {
            SCOPED_TRACE(press.line);
            TabAnswer got = press_tab(memory, press.line, press.cursor, 80, pile);
            EXPECT_EQ(got.insert, press.answer.insert);
            EXPECT_EQ(got.listing, press.answer.listing);
            EXPECT_EQ(got.bell, press.answer.bell);
        }
    }
}

TEST(TabPress, AFreshLineForgetsThePressBefore)
{
    TabMemory memory;
    EXPECT_TRUE(press_tab(memory, "", 0, 80, pile).bell);
    // Without this reset the second press on the empty line would list "drop  get" instead of
    // ringing.
    memory = TabMemory{};
    EXPECT_TRUE(press_tab(memory, "", 0, 80, pile).bell);
}

TEST(TabPress, ACompleterThatFailsOnlyRings)
{
    TabMemory memory;
    TabAnswer got = press_tab(memory, "get aw", 6, 80, throws);
    EXPECT_EQ(got.insert, "");
    EXPECT_EQ(got.listing, "");
    EXPECT_TRUE(got.bell);
}

TEST(HistoryRule, EmptyLinesAndRepeatsOfTheNewestStayOut)
{
    LineHistory history;
    // Only the newest kept line is compared, so "a" returns after "b", while the "a" right behind
    // it is dropped.
    for (std::string line : {"a", "", "a", "b", "a", "a", "c"}) remember_line(history, line);
    EXPECT_EQ(history.lines, (std::deque<std::string>{"a", "b", "a", "c"}));
    EXPECT_EQ(history.sizes.sizes, (std::deque<std::size_t>{1, 1, 1, 1}));
    EXPECT_EQ(history.sizes.bytes, 4u);
}

TEST(HistoryRule, TheOldestGoPastTheLimitsAndTheSizesFollow)
{
    struct Entry {
        std::string line;
        std::size_t size;
        HistoryEntry expected;
        std::deque<std::size_t> sizes;  // after it
    };
    const HistoryLimit limit{3, 100};
    // With "e" the sizes make exactly 100 bytes, which is allowed, so only the line count pushes
    // one out. For "f" the 4 counts the three older lines and "f" itself.
    const std::vector<Entry> entries{
        {"a", 40, {true, 0}, {40}},
        {"b", 40, {true, 0}, {40, 40}},
        {"b", 40, {false, 0}, {40, 40}},
        // 120 bytes: the oldest goes.
        {"c", 40, {true, 1}, {40, 40}},
        {"d", 10, {true, 0}, {40, 40, 10}},
        // Four lines: the oldest goes.
        {"e", 10, {true, 1}, {40, 10, 10}},
        // Alone past the limit, it goes too, with everything before it.
        {"f", 101, {true, 4}, {}},
        {"", 1, {false, 0}, {}},
    };
    HistorySizes sizes;
    // The sizes hold no text, so the caller has to remember the newest line, and changes it only
    // when a line was kept.
    std::string newest;
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.line);
        HistoryEntry got = enter_in_history(sizes, newest, e.line, e.size, limit);
        EXPECT_EQ(got.kept, e.expected.kept);
        EXPECT_EQ(got.forget, e.expected.forget);
        EXPECT_EQ(sizes.sizes, e.sizes);
        // The running total must match a fresh sum after each step, including the one that empties
        // the history.
        EXPECT_EQ(sizes.bytes, std::accumulate(e.sizes.begin(), e.sizes.end(), std::size_t{0}));
        if (got.kept) newest = e.line;
    }
    EXPECT_EQ(HISTORY_LIMIT.lines, 1000u);
    EXPECT_EQ(HISTORY_LIMIT.bytes, std::size_t{4} << 20);
}

}  // namespace
}  // namespace starveling::testing
