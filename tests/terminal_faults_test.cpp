// The game at a terminal where it once went wrong: windows too small for libedit, a Ctrl-C
// between the wait and the read, the history's limits, and the edges of the terminal's output.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/pty_game.h"
#include "support/run_game.h"

namespace starveling::testing {
namespace {

#define SKIP_WITHOUT_EDITOR() \
    if (!EDITOR_BUILT) GTEST_SKIP() << "built without line editing"

constexpr std::string_view ENTER = "\r";
constexpr std::string_view TAB = "\t";
constexpr std::string_view UP = "\x1b[A";
constexpr std::string_view CTRL_C = "\x03";
constexpr std::string_view CTRL_D = "\x04";
constexpr std::string_view CTRL_V = "\x16";

std::string failed_drop(const std::string& name)
{
    return "Nothing moved!\r\nYou don't have " + name + "!\r\n";
}

std::size_t count_of(std::string_view text, std::string_view part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != text.npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// The sanitizers' runtime must come first among the libraries; a preloaded one comes before it.
std::vector<std::string> preloading(const std::string& library)
{
    const char* asan = std::getenv("ASAN_OPTIONS");
    std::string options = asan != nullptr ? std::string(asan) + ":" : "";
    return {"TERM=xterm", "LD_PRELOAD=" + library,
            "ASAN_OPTIONS=" + options + "verify_asan_link_order=0"};
}

::testing::AssertionResult started(PtyGame& game, bool edited = true)
{
    if (!game.wait_for("[life:1000]> ")) return ::testing::AssertionFailure() << "no prompt";
    if (edited && !game.wait_for_editor()) return ::testing::AssertionFailure() << "no editor";
    return ::testing::AssertionSuccess();
}

void expect_clean_end(PtyGame& game, int code = 0)
{
    EXPECT_EQ(game.wait_exit(), code);
    EXPECT_EQ(game.stderr_text(), "");
    EXPECT_TRUE(same_mode(game.current_mode(), game.starting_mode()));
}

// A session of keys and resizes as a fuzzer recorded it: "k HEX" typed in one write,
// "r ROWS COLUMNS" the window resized.
struct TraceStep {
    std::string keys;
    unsigned short rows = 0;
    unsigned short columns = 0;
};

std::vector<TraceStep> read_trace(const std::string& name)
{
    std::vector<TraceStep> steps;
    std::istringstream lines(read_file(test_data("terminal/" + name)));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        TraceStep step;
        if (kind == "k") {
            std::string hex;
            fields >> hex;
            for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
                step.keys += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        } else if (kind == "r") {
            fields >> step.rows >> step.columns;
        } else {
            continue;
        }
        steps.push_back(step);
    }
    return steps;
}

// Each of these crashed libedit inside its line reading, under the sanitizers too; the game
// must live through them and end as asked, with the terminal as it found it.
TEST(SmallWindows, SessionsThatCrashedTheEditorPlayThrough)
{
    SKIP_WITHOUT_EDITOR();
    for (const char* name : {"narrow_window_crash.keys", "two_rows_forty_columns.keys",
                             "four_rows_twelve_columns.keys", "six_rows_twelve_columns.keys"}) {
        SCOPED_TRACE(name);
        std::vector<TraceStep> steps = read_trace(name);
        ASSERT_FALSE(steps.empty());
        PtyGame game;
        ASSERT_TRUE(started(game));
        for (const TraceStep& step : steps) {
            if (step.keys.empty()) {
                game.resize(step.columns, step.rows);
                ::usleep(20000);
                continue;
            }
            game.type(step.keys);
            // After a line, the game's answer before the next keys.
            if (step.keys.find('\r') != std::string::npos) {
                game.wait_for("]> ");
            } else {
                ::usleep(5000);
            }
            ASSERT_TRUE(game.running()) << ::testing::PrintToString(game.screen());
        }
        // Whatever the line holds, Ctrl-C drops it; Ctrl-D then ends the input.
        game.type(CTRL_C);
        ::usleep(100000);
        game.type(CTRL_D);
        EXPECT_TRUE(game.wait_for("Game over"));
        expect_clean_end(game);
    }
}

// Below the smallest window libedit draws in, the terminal's own line mode reads the line
// (Backspace is the terminal's), the prompt drawn once; a larger window edits the next line.
TEST(SmallWindows, PlainLinesUntilTheWindowGrows)
{
    SKIP_WITHOUT_EDITOR();
    struct Case {
        unsigned short columns;
        unsigned short rows;
    };
    for (Case size : {Case{8, 24}, Case{2, 24}, Case{80, 3}}) {
        SCOPED_TRACE(std::to_string(size.columns) + " columns, " + std::to_string(size.rows) +
                     " rows");
        PtyOptions options;
        options.columns = size.columns;
        options.rows = size.rows;
        PtyGame game(options);
        ASSERT_TRUE(started(game, false));
        EXPECT_NE(game.current_mode().c_lflag & ICANON, 0u);
        game.type(
            "drop abx\x7f"
            "c\r");
        ASSERT_TRUE(game.wait_for(failed_drop("abc") + "[life:1000]> "));
        game.type("drop de\r");
        ASSERT_TRUE(game.wait_for(failed_drop("de") + "[life:1000]> "));
        // Each line read, and the first, had its prompt once.
        EXPECT_EQ(count_of(game.screen(), "[life:1000]> "), 3u);
        // Ctrl-C drops the line, the terminal's echo of it on the screen, and prompts afresh.
        game.type("drop zz");
        ASSERT_TRUE(game.wait_for("drop zz"));
        game.type(CTRL_C);
        ASSERT_TRUE(game.wait_for("^C\r\n[life:1000]> "));
        game.resize(80, 24);
        // The window grew while the game waited: the next line is the editor's.
        game.type("drop fg\r");
        ASSERT_TRUE(game.wait_for(failed_drop("fg") + "[life:1000]> "));
        ASSERT_TRUE(game.wait_for_editor());
        game.type(UP);
        ASSERT_TRUE(game.wait_for("drop fg"));
        game.type(ENTER);
        ASSERT_TRUE(game.wait_for(failed_drop("fg")));
        ASSERT_TRUE(game.wait_for_editor());
        game.type(CTRL_D);
        EXPECT_TRUE(game.wait_for("Game over"));
        expect_clean_end(game);
    }
}

// The edges of the window libedit edits in: 8 rows and 20 columns are edited, 7 rows or 19
// columns read plain lines. Ctrl-A tells them apart: the editor goes to the line's start with
// it, and "adrop bc" is no command; in the terminal's line mode it is a character of the line.
TEST(SmallWindows, EightRowsAndTwentyColumnsAreEditedAndOneLessIsNot)
{
    SKIP_WITHOUT_EDITOR();
    struct Case {
        unsigned short columns;
        unsigned short rows;
        bool edited;
    };
    for (Case c :
         {Case{80, 8, true}, Case{80, 7, false}, Case{20, 24, true}, Case{19, 24, false}}) {
        SCOPED_TRACE(std::to_string(c.columns) + " columns, " + std::to_string(c.rows) + " rows");
        PtyOptions options;
        options.columns = c.columns;
        options.rows = c.rows;
        PtyGame game(options);
        ASSERT_TRUE(started(game, c.edited));
        if (!c.edited) {
            ::usleep(100000);
            EXPECT_NE(game.current_mode().c_lflag & ICANON, 0u);
        }
        game.type(
            "drop bc\x01"
            "a\r");
        EXPECT_TRUE(game.wait_for((c.edited ? "what?\r\n"
                                            : failed_drop("bc\x01"
                                                          "a")) +
                                  "[life:1000]> "));
        game.type(CTRL_D);
        EXPECT_TRUE(game.wait_for("Game over"));
        expect_clean_end(game);
    }
}

// In a window exactly as narrow as libedit is given, each line's prompt is drawn once.
TEST(SmallWindows, AtTheNarrowestEditedWidthThePromptIsDrawnOncePerLine)
{
    SKIP_WITHOUT_EDITOR();
    PtyOptions options;
    options.columns = 20;
    PtyGame game(options);
    ASSERT_TRUE(started(game));
    for (std::string name : {"a", "b", "c"}) {
        game.type("drop " + name + "\r");
        ASSERT_TRUE(game.wait_for(failed_drop(name) + "[life:1000]> "));
        ASSERT_TRUE(game.wait_for_editor());
    }
    EXPECT_EQ(count_of(game.screen(), "[life:1000]> "), 4u);
    game.type(CTRL_D);
    EXPECT_TRUE(game.wait_for("Game over"));
    expect_clean_end(game);
}

// The rows the cursor went up by in the bytes written.
int rows_up(std::string_view written)
{
    int rows = 0;
    for (std::size_t at = written.find("\x1b["); at != written.npos;
         at = written.find("\x1b[", at + 2)) {
        std::size_t end = written.find_first_not_of("0123456789", at + 2);
        if (end == written.npos || written[end] != 'A') continue;
        rows += end == at + 2 ? 1 : std::stoi(std::string(written.substr(at + 2, end - at - 2)));
    }
    return rows;
}

// A line of 13 + 8 + 40 columns typed at 80, the window then resized to `columns`: from the
// line's end, its start is `rows_up` rows up.
void expect_line_laid_out_after_resize(unsigned short columns, int rows_up_wanted)
{
    PtyGame game;
    ASSERT_TRUE(started(game));
    const std::string tail(40, 'q');
    game.type("look at " + tail);
    ASSERT_TRUE(game.wait_for(tail));
    game.resize(columns, 24);
    ASSERT_TRUE(game.wait_for("[life:1000]> look at "));
    ::usleep(100000);
    game.type("\x01");
    EXPECT_TRUE(game.wait_until([rows_up_wanted](std::string_view written) {
        return rows_up(written) == rows_up_wanted;
    })) << ::testing::PrintToString(game.screen().substr(game.screen().rfind("look at")));
    game.type("\x05\r");
    ASSERT_TRUE(game.wait_for("There is no " + tail + " here that you can look at."));
    game.type(CTRL_D);
    EXPECT_TRUE(game.wait_for("Game over"));
    expect_clean_end(game);
}

// After a narrowing, libedit lays the line out at the new width: at 30 columns the start is
// two rows up, where at 80 it was on the row.
TEST(SmallWindows, ALineNarrowedWhileTypedWrapsAtTheNewWidth)
{
    SKIP_WITHOUT_EDITOR();
    expect_line_laid_out_after_resize(30, 2);
}

// A window that shrinks below the smallest libedit draws in while a line is typed: libedit is
// told that smallest size, 20 columns, and lays the line out at it until the line ends: three
// rows up, where at 10, the window's own width, it would be six.
TEST(SmallWindows, ALineShrunkBelowTheSmallestWindowWrapsAtTheSmallestWidth)
{
    SKIP_WITHOUT_EDITOR();
    expect_line_laid_out_after_resize(10, 3);
}

// Stopped and continued while it reads plain lines, the game leaves the terminal in the mode
// the shell gave it, which reads lines too, rather than put its editing mode back: the line
// is the terminal's to edit (Backspace its own) until the next line begins, in a window
// large enough again, in the editor.
TEST(SmallWindows, AfterAStopPlainLinesGoOnUntilTheNextLineBegins)
{
    SKIP_WITHOUT_EDITOR();
    PtyOptions job;
    job.as_job = true;
    PtyGame game(job);
    ASSERT_TRUE(started(game));
    game.type("drop a\r");
    ASSERT_TRUE(game.wait_for(failed_drop("a") + "[life:1000]> "));
    ASSERT_TRUE(game.wait_for_editor());
    // The line being typed when the window shrinks is the editor's; the next is plain.
    game.resize(10, 24);
    ::usleep(100000);
    game.type("drop b\r");
    ASSERT_TRUE(game.wait_for(failed_drop("b") + "[life:1000]> "));
    ::usleep(100000);
    ASSERT_NE(game.current_mode().c_lflag & ICANON, 0u);
    game.send_signal(SIGSTOP);
    ASSERT_TRUE(game.wait_stopped());
    game.set_mode(game.starting_mode());
    game.type("");
    game.send_signal(SIGCONT);
    ::usleep(200000);
    EXPECT_NE(game.current_mode().c_lflag & ICANON, 0u);
    game.type(
        "drop ax\x7f"
        "c\r");
    EXPECT_TRUE(game.wait_for(failed_drop("ac") + "[life:1000]> "));
    game.resize(80, 24);
    ::usleep(100000);
    // Begun in the small window, this line is still plain; the one after it is edited.
    game.type("drop d\r");
    EXPECT_TRUE(game.wait_for(failed_drop("d") + "[life:1000]> "));
    EXPECT_TRUE(game.wait_for_editor());
    game.type(CTRL_D);
    EXPECT_TRUE(game.wait_for("Game over"));
    EXPECT_EQ(game.wait_exit(), 0);
    EXPECT_TRUE(same_mode(game.current_mode(), game.starting_mode()));
}

// Lines typed in one go as a line ends in a window that has just grown too small: the editor
// reads them with the end of its line, and the plain lines that follow get them, in order.
TEST(SmallWindows, KeysTheEditorReadAheadGoToThePlainLinesInOrder)
{
    SKIP_WITHOUT_EDITOR();
    PtyGame game;
    ASSERT_TRUE(started(game));
    game.type("drop a");
    ASSERT_TRUE(game.wait_for("drop a"));
    game.resize(10, 24);
    ::usleep(100000);
    game.type("\rdrop b\rdrop c\r");
    EXPECT_TRUE(game.wait_for(failed_drop("a") + "[life:1000]> " + failed_drop("b") +
                              "[life:1000]> " + failed_drop("c") + "[life:1000]> "))
        << ::testing::PrintToString(game.screen());
    // Plain lines still: the terminal's own line mode.
    ::usleep(100000);
    EXPECT_NE(game.current_mode().c_lflag & ICANON, 0u);
    game.type(CTRL_D);
    EXPECT_TRUE(game.wait_for("Game over"));
    expect_clean_end(game);
}

// ESC [ count final, as row_after reads it; false for a sequence it does not know.
bool follow_escape(std::string& row, std::size_t& column, char final, std::size_t count)
{
    switch (final) {
    case 'C': column += count; return true;
    case 'D': column -= std::min(column, count); return true;
    case 'G': column = count - 1; return true;
    case 'K': row.resize(std::min(row.size(), column)); return true;
    default: return false;
    }
}

void overwrite(std::string& row, std::size_t& column, char byte)
{
    if (row.size() < column) row.resize(column, ' ');
    if (column < row.size())
        row[column] = byte;
    else
        row += byte;
    ++column;
}

// What a row shows after these bytes are written from its first column: a character overwrites
// the one under the cursor, \b and \r go back, ESC [ n C and ESC [ n D go right and left, ESC [ n G
// to column n, ESC [ K clears to the end, a bell shows nothing; a line end, or anything else,
// stops it.
std::string row_after(std::string_view bytes)
{
    std::string row;
    std::size_t column = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char byte = bytes[i];
        if (byte == '\r') {
            column = 0;
        } else if (byte == '\b') {
            column -= column > 0;
        } else if (byte == '\x1b' && i + 2 < bytes.size() && bytes[i + 1] == '[') {
            std::size_t end = bytes.find_first_not_of("0123456789", i + 2);
            if (end == bytes.npos) break;
            std::size_t count =
                end == i + 2 ? 1 : std::stoul(std::string(bytes.substr(i + 2, end - i - 2)));
            if (!follow_escape(row, column, bytes[end], count)) break;
            i = end;
        } else if (static_cast<unsigned char>(byte) >= ' ' && byte != '\x7f') {
            overwrite(row, column, byte);
        } else if (byte != '\a') {
            break;
        }
    }
    return row;
}

// Ctrl-C reaches libedit as the character it is bound to, which first takes the cursor to the
// end of the line: from the middle of the line the ^C is written after all of it, and from an
// empty line it is no end of input.
TEST(CtrlC, ReadAsTheCharacterThatDropsTheLineFromWhereverTheCursorIs)
{
    SKIP_WITHOUT_EDITOR();
    PtyGame game;
    ASSERT_TRUE(started(game));
    for (std::string_view left : {"", "\x1b[D\x1b[D", "\x01"}) {
        SCOPED_TRACE(::testing::PrintToString(std::string(left)));
        std::size_t prompt = game.screen().rfind("[life:1000]> ");
        game.type("drop abc");
        ASSERT_TRUE(game.wait_for("abc"));
        game.type(left);
        ::usleep(100000);
        game.type(CTRL_C);
        ASSERT_TRUE(game.wait_for("^C\r\n[life:1000]> "));
        ASSERT_TRUE(game.wait_for_editor());
        EXPECT_EQ(row_after(std::string_view(game.screen()).substr(prompt)),
                  "[life:1000]> drop abc^C")
            << ::testing::PrintToString(game.screen().substr(prompt));
    }
    game.type(CTRL_C);
    ASSERT_TRUE(game.wait_for("^C\r\n[life:1000]> "));
    ASSERT_TRUE(game.wait_for_editor());
    EXPECT_TRUE(game.running());
    game.type("drop d\r");
    EXPECT_TRUE(game.wait_for(failed_drop("d")));
    game.type(CTRL_D);
    EXPECT_TRUE(game.wait_for("Game over"));
    expect_clean_end(game);
}

// Ctrl-C after the wait has seen a key and before the read: the terminal throws the key away,
// and the game must not wait for another before it drops the line. Every read starts late.
TEST(SignalsBetweenWaitAndRead, CtrlCAfterAKeyIsActedOnWithoutAnother)
{
    SKIP_WITHOUT_EDITOR();
    PtyOptions options;
    options.environment = preloading(STARVELING_SLOW_READ);
    PtyGame game(options);
    ASSERT_TRUE(started(game));
    game.type("drop ab");
    ASSERT_TRUE(game.wait_for("drop ab"));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        game.type("x");
        // The wait has woken for the key; its read is still 200 ms away.
        ::usleep(50000);
        game.type(CTRL_C);
        ASSERT_TRUE(game.wait_for("^C\r\n[life:1000]> "));
    }
    game.type("drop cd\r");
    EXPECT_TRUE(game.wait_for(failed_drop("cd")));
    game.type(CTRL_D);
    EXPECT_TRUE(game.wait_for("Game over"));
    expect_clean_end(game);
}

// The same in a window too small to edit in, where the terminal's line mode wakes the wait for
// a whole line: a Ctrl-C before the late read throws the line away, and the game prompts again.
TEST(SignalsBetweenWaitAndRead, CtrlCAfterALineInPlainLinesIsActedOnWithoutAnother)
{
    SKIP_WITHOUT_EDITOR();
    PtyOptions options;
    options.environment = preloading(STARVELING_SLOW_READ);
    options.columns = 10;
    PtyGame game(options);
    ASSERT_TRUE(started(game, false));
    game.type("drop ab\r");
    ::usleep(50000);
    game.type(CTRL_C);
    ASSERT_TRUE(game.wait_for("^C\r\n[life:1000]> "));
    game.type("drop cd\r");
    EXPECT_TRUE(game.wait_for(failed_drop("cd")));
    EXPECT_EQ(game.screen().find("have ab"), std::string::npos);
    game.type(CTRL_D);
    EXPECT_TRUE(game.wait_for("Game over"));
    expect_clean_end(game);
}

// The memory the game holds, as the kernel counts it.
long resident_kib(pid_t pid)
{
    std::istringstream status(read_file("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
    return -1;
}

// 120 pasted lines of 50 KB: the history keeps only the newest that fit in 4 MiB of libedit's
// characters (20 lines of 50,009 characters at 4 bytes each; 21 would pass 4,194,304 bytes), and
// the game's memory stays within a few MiB of a fresh game's and that cap. Six megabytes at a
// terminal take half a minute: under the label "slow".
TEST(HistorySlow, PastedLinesKeepToTheByteLimitAndTheOldestGo)
{
    SKIP_WITHOUT_EDITOR();
    PtyOptions options;
    options.columns = 200;
    PtyGame game(options);
    ASSERT_TRUE(started(game));
    ::usleep(200000);
    long fresh = resident_kib(game.pid());
    const std::string bulk(50000, 'a');
    // Under the sanitizers, whose memory is their own, enough lines to pass the limit.
    const int pasted = SANITIZED ? 25 : 120;
    for (int i = 1; i <= pasted; ++i) {
        std::string number = std::to_string(1000 + i).substr(1);
        game.paste("drop " + bulk + " " + number + "\r");
        ASSERT_TRUE(game.wait_for(" " + number + "!\r\n[life:1000]> "))
            << "line " << i << ", screen " << game.screen().size() << " bytes";
        ASSERT_TRUE(game.wait_for_editor());
    }
    long full = resident_kib(game.pid());
    RecordProperty("fresh_kib", static_cast<int>(fresh));
    RecordProperty("after_kib", static_cast<int>(full));
    std::cout << "resident: fresh " << fresh << " KiB, after 120 lines " << full << " KiB\n";
    if (!SANITIZED) {
        EXPECT_LT(full - fresh, 4096 + 4096);
    }
    // Up 20 times reaches the oldest line kept; once more rings and stays there.
    for (int i = 0; i < 21; ++i) game.type(UP);
    ::usleep(300000);
    game.type(ENTER);
    std::string oldest = std::to_string(1000 + pasted - 19).substr(1);
    EXPECT_TRUE(game.wait_for(" " + oldest + "!\r\n[life:1000]> "));
    ASSERT_TRUE(game.wait_for_editor());
    game.type(CTRL_D);
    EXPECT_TRUE(game.wait_for("Game over"));
    expect_clean_end(game);
}

// 20 lines of 50,009 characters fill 4,000,720 of the history's 4,194,304 bytes; one of
// 100,009 more passes the cap by 206,452, which the oldest line alone (200,036) does not make
// up: the two oldest go at once, and Up from the newest reaches the third at most. A megabyte
// at a terminal takes some seconds, as long as the rest of the test command: under the label
// "slow".
TEST(HistorySlow, ALongLineForgetsAsManyOfTheOldestAsThePassedCapAsks)
{
    SKIP_WITHOUT_EDITOR();
    PtyOptions options;
    options.columns = 200;
    PtyGame game(options);
    ASSERT_TRUE(started(game));
    auto paste_line = [&game](char letter, std::size_t length, int number) {
        std::string tail = std::to_string(1000 + number);
        tail[0] = ' ';
        std::string line = "drop ";
        line.append(length, letter);
        line += tail;
        line += ENTER;
        game.paste(line);
        ASSERT_TRUE(game.wait_for(tail + "!\r\n[life:1000]> ")) << "line " << number;
        ASSERT_TRUE(game.wait_for_editor());
    };
    for (int i = 1; i <= 20; ++i) paste_line('a', 50000, i);
    paste_line('b', 100000, 21);
    for (int i = 0; i < 20; ++i) game.type(UP);
    ::usleep(300000);
    game.type(ENTER);
    EXPECT_TRUE(game.wait_for(" 003!\r\n[life:1000]> "));
    ASSERT_TRUE(game.wait_for_editor());
    game.type(CTRL_D);
    EXPECT_TRUE(game.wait_for("Game over"));
    expect_clean_end(game);
}

// What was written since `from` ends with the text, looked for near the end alone: the screen of
// a long line is megabytes, and a search of it all at every read would be the test's own work.
bool ends_up_with(PtyGame& game, std::size_t from, std::string_view text)
{
    return game.wait_until([&](std::string_view) {
        std::string_view written = std::string_view(game.screen()).substr(from);
        std::size_t near = written.size() > 65536 ? written.size() - 65536 : 0;
        return written.substr(near).find(text) != std::string_view::npos;
    });
}

// A line of 4 MB comes back whole, in the game's answer, where decoding it once took minutes; it
// passes the history's cap alone, so it and every line before it go, and Up finds nothing. Four
// megabytes through a terminal take some seconds, libedit echoing each byte: under the label "slow".
TEST(LongLinesSlow, AFourMegabyteLineComesBackWhole)
{
    SKIP_WITHOUT_EDITOR();
    PtyOptions options;
    options.columns = 200;
    PtyGame game(options);
    ASSERT_TRUE(started(game));
    game.type("drop before\r");
    ASSERT_TRUE(game.wait_for(failed_drop("before") + "[life:1000]> "));
    ASSERT_TRUE(game.wait_for_editor());
    std::string name(4000000, 'q');
    name += "z end";
    std::size_t from = game.screen().size();
    game.paste("drop " + name + "\r");
    ASSERT_TRUE(ends_up_with(game, from, " end!\r\n[life:1000]> "));
    EXPECT_NE(game.screen().find(failed_drop(name), from), std::string::npos);
    ASSERT_TRUE(game.wait_for_editor());
    game.type(UP);
    EXPECT_TRUE(game.wait_for("\a"));
    game.type(ENTER);
    ::usleep(200000);
    game.type(CTRL_D);
    EXPECT_TRUE(game.wait_for("Game over"));
    EXPECT_EQ(game.screen().find("have before!", from), std::string::npos);
    expect_clean_end(game);
}

// The game's reads of standard input and the bytes they took, as the counting shim wrote them
// when the game ended.
struct ReadCounts {
    unsigned long reads = 0;
    unsigned long bytes = 0;
};

ReadCounts read_counts(const std::string& path)
{
    ReadCounts counts;
    std::istringstream(read_file(path)) >> counts.reads >> counts.bytes;
    return counts;
}

// A long paste is read a block at a time, where it was once read a byte at a time with a wait
// before each. The paste goes in 512 bytes at a time, and a read takes all that has come, so
// it takes some hundreds of bytes unless the game keeps ahead of the paste: a read for every
// 64 bytes leaves room for that, and a read a byte is 64 times too many.
TEST(LongLines, APastedLineIsReadABlockAtATime)
{
    SKIP_WITHOUT_EDITOR();
    // A name of its own, as other test processes may run this test at the same time.
    std::string counted =
        (std::filesystem::temp_directory_path() / "starveling_reads_XXXXXX").string();
    ::close(::mkstemp(counted.data()));
    PtyOptions options;
    options.environment = preloading(STARVELING_COUNT_READS);
    options.environment.push_back("STARVELING_READ_COUNTS=" + counted);
    options.columns = 200;
    PtyGame game(options);
    ASSERT_TRUE(started(game));
    std::string name(200000, 'q');
    name += "z end";
    std::size_t from = game.screen().size();
    game.paste("drop " + name + "\r");
    ASSERT_TRUE(ends_up_with(game, from, " end!\r\n[life:1000]> "));
    EXPECT_NE(game.screen().find(failed_drop(name), from), std::string::npos);
    ASSERT_TRUE(game.wait_for_editor());
    game.type(CTRL_D);
    EXPECT_TRUE(game.wait_for("Game over"));
    expect_clean_end(game);
    ReadCounts counts = read_counts(counted);
    std::remove(counted.c_str());
    RecordProperty("reads", static_cast<int>(counts.reads));
    RecordProperty("bytes_read", static_cast<int>(counts.bytes));
    // Every byte of the line went through the counted reads, and Ctrl-D after it.
    EXPECT_GE(counts.bytes, name.size() + 7);
    EXPECT_LE(counts.reads * 64, counts.bytes) << counts.reads << " reads";
}

// The history keeps 1000 lines: after 1001 different ones, Up Up is the 1000th.
TEST(History, AThousandAndOneLinesThenUpUpRecallsTheThousandth)
{
    SKIP_WITHOUT_EDITOR();
    PtyGame game;
    ASSERT_TRUE(started(game));
    std::string lines;
    for (int i = 1; i <= 1001; ++i) lines += "drop n" + std::to_string(i) + "\r";
    game.type(lines);
    ASSERT_TRUE(game.wait_for(failed_drop("n1001") + "[life:1000]> "));
    ASSERT_TRUE(game.wait_for_editor());
    game.type(UP);
    game.type(UP);
    ::usleep(100000);
    game.type(ENTER);
    EXPECT_TRUE(game.wait_for(failed_drop("n1000") + "[life:1000]> "));
    ASSERT_TRUE(game.wait_for_editor());
    game.type(CTRL_D);
    EXPECT_TRUE(game.wait_for("Game over"));
    expect_clean_end(game);
}

// Tab Tab at a pile: the listing laid out for the window's width, checked whole. The chest
// north of the start leaves an excellent bronze shirt, awesome fur leggings, an awesome iron
// bracelet and an excellent fur crown.
TEST(TabListing, LaidOutForTheWindowsWidth)
{
    SKIP_WITHOUT_EDITOR();
    struct Case {
        unsigned short columns;
        std::string listing;
    };
    // "all" and names of 20, 21, 22 and 19 columns: columns 24 wide, the last one's blanks left
    // out, filled downward.
    const std::string all = "all" + std::string(21, ' ');
    const std::vector<Case> cases{
        {120, "\r\n" + all +
                  "awesome fur leggings    awesome iron bracelet   excellent bronze shirt  " +
                  "excellent fur crown\r\n"},
        {70, "\r\n" + all + "awesome iron bracelet   excellent fur crown\r\n" +
                 "awesome fur leggings    excellent bronze shirt\r\n"},
        {40,
         "\r\nall\r\nawesome fur leggings\r\nawesome iron bracelet\r\nexcellent bronze shirt\r\n"
         "excellent fur crown\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + " columns");
        PtyOptions options;
        options.columns = c.columns;
        PtyGame game(options);
        ASSERT_TRUE(started(game));
        for (std::string_view command : {"n\r", "open\r", "open\r"}) {
            game.type(command);
            ASSERT_TRUE(game.wait_for("]> "));
            ASSERT_TRUE(game.wait_for_editor());
        }
        game.type("get ");
        ASSERT_TRUE(game.wait_for("get "));
        game.type(TAB);
        ASSERT_TRUE(game.wait_for("\a"));
        std::size_t from = game.screen().size();
        game.type(TAB);
        ASSERT_TRUE(game.wait_for("[life:983]> get "));
        std::string written = game.screen().substr(from);
        // The listing whole, then the line drawn again below it.
        EXPECT_EQ(written.substr(0, c.listing.size()), c.listing);
        EXPECT_EQ(written.substr(c.listing.size(), 1), "\r");
        game.type(CTRL_C);
        ASSERT_TRUE(game.wait_for("]> "));
        game.type(CTRL_D);
        EXPECT_TRUE(game.wait_for("Game over"));
        expect_clean_end(game);
    }
}

// A terminal left non-blocking, whose keys another reader takes first: the game's read finds
// nothing there, which is no end of input.
TEST(TerminalInput, KeysAnotherReaderTookDoNotEndTheGame)
{
    SKIP_WITHOUT_EDITOR();
    PtyOptions options;
    options.nonblocking_input = true;
    PtyGame game(options);
    ASSERT_TRUE(started(game));
    for (int round = 0; round < 20; ++round) {
        game.type("z");
        game.steal_input();
    }
    ::usleep(100000);
    EXPECT_TRUE(game.running());
    // Whatever keys the game got first go with the line.
    game.type(CTRL_C);
    ASSERT_TRUE(game.wait_for("^C\r\n[life:1000]> "));
    game.type("drop abc\r");
    EXPECT_TRUE(game.wait_for(failed_drop("abc")));
    game.type(CTRL_D);
    EXPECT_TRUE(game.wait_for("Game over"));
    expect_clean_end(game);
}

// SIGTERM while the terminal takes only a little of the game's output (not none, as under
// Ctrl-S) still ends the game, at once, with what it takes.
TEST(Ends, SigtermWhileTheTerminalTakesLittleEndsTheGame)
{
    SKIP_WITHOUT_EDITOR();
    PtyGame game;
    ASSERT_TRUE(started(game));
    game.stop_reading();
    // Enough answers to fill what the terminal holds, and more.
    std::string looks;
    for (int i = 0; i < 600; ++i) looks += "l\r";
    game.type(looks);
    ::usleep(300000);
    EXPECT_TRUE(game.running());
    // A little room: a few bytes read, then none.
    game.read_a_little(64);
    auto signalled = std::chrono::steady_clock::now();
    game.send_signal(SIGTERM);
    // Nothing more is read from the terminal until the game has gone.
    while (game.running() && std::chrono::steady_clock::now() - signalled < std::chrono::seconds(3))
        ::usleep(10000);
    EXPECT_FALSE(game.running());
    // 1 when the terminal could not take the whole report, 0 when it could.
    int code = game.wait_exit();
    EXPECT_TRUE(code == 0 || code == 1) << code;
    EXPECT_EQ(game.stderr_text(), "");
    EXPECT_TRUE(same_mode(game.current_mode(), game.starting_mode()));
}

// Ctrl-V waits for the key to insert; SIGTERM then ends the game without ringing the bell.
TEST(Ends, SigtermAfterCtrlVRingsNoBell)
{
    SKIP_WITHOUT_EDITOR();
    PtyGame game;
    ASSERT_TRUE(started(game));
    game.type("drop a");
    ASSERT_TRUE(game.wait_for("drop a"));
    game.type(CTRL_V);
    ::usleep(100000);
    game.type("");
    game.send_signal(SIGTERM);
    ASSERT_TRUE(game.wait_for("Game over"));
    std::string written = game.screen().substr(game.screen().rfind("drop a"));
    EXPECT_EQ(written.substr(0, written.find("byebye")).find('\a'), std::string::npos)
        << ::testing::PrintToString(written);
    expect_clean_end(game);
}

}  // namespace
}  // namespace starveling::testing
