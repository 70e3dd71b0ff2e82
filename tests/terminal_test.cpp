// The real game at a terminal: the keys edit the line it receives, Tab completes without
// touching the game, every way out leaves the terminal as it was, and anything that is not a
// terminal that can edit gets today's plain lines, byte for byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "support/pty_game.h"
#include "support/run_game.h"

namespace starveling::testing {
namespace {

using namespace std::string_literals;

constexpr std::string_view ENTER = "\r";
constexpr std::string_view TAB = "\t";
constexpr std::string_view UP = "\x1b[A";
constexpr std::string_view LEFT = "\x1b[D";
constexpr std::string_view BACKSPACE = "\x7f";
constexpr std::string_view CTRL_A = "\x01";
constexpr std::string_view CTRL_C = "\x03";
constexpr std::string_view CTRL_D = "\x04";
constexpr std::string_view CTRL_E = "\x05";
constexpr std::string_view CTRL_K = "\x0b";
constexpr std::string_view CTRL_Q = "\x11";
constexpr std::string_view CTRL_S = "\x13";
constexpr std::string_view CTRL_V = "\x16";
constexpr std::string_view ESC = "\x1b";
constexpr std::string_view END = "\x1bOF";
const std::string CTRL_AT(1, '\0');

// The sanitizers catch a fault themselves and end the game their own way.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif
#else
constexpr bool SANITIZED = false;
#endif

// A new prompt begins a line of its own; the editor's redraws never do, and
// the report's "[life:N] Game over" is no prompt.
bool shows_next_prompt(std::string_view written)
{
    static const std::regex prompt(R"(\n\[life:-?[0-9]+\]> )");
    return std::regex_search(written.begin(), written.end(), prompt);
}

std::string keys(std::initializer_list<std::string_view> parts)
{
    std::string joined;
    for (std::string_view part : parts) joined += part;
    return joined;
}

std::string failed_drop(const std::string& name)
{
    return "Nothing moved!\r\nYou don't have " + name + "!\r\n";
}

std::string game_file(const std::string& name) { return read_file(test_data("games/" + name)); }

std::vector<std::string> lines_of(const std::string& script)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = script.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(script.substr(start, end - start));
    return lines;
}

// What the game itself wrote, out of what reached the screen: the terminal
// turns each line feed into CR LF, and from a prompt to the end of its line
// everything is the editor's (the echo, bells, redraws and the "^D").
std::string game_bytes(const std::string& screen)
{
    std::string text = std::regex_replace(screen, std::regex("\r\n"), "\n");
    static const std::regex prompt(R"(\[life:-?[0-9]+\]> )");
    std::string game;
    std::size_t at = 0;
    for (std::smatch found;
         std::regex_search(text.cbegin() + static_cast<long>(at), text.cend(), found, prompt);) {
        std::size_t prompt_end = at + static_cast<std::size_t>(found.position(0) + found.length(0));
        game.append(text, at, prompt_end - at);
        std::size_t line_end = text.find('\n', prompt_end);
        if (line_end == std::string::npos) return game;
        at = line_end + 1;
    }
    return game.append(text, at);
}

// A build without the line editor plays plain lines at a terminal too.
#ifdef STARVELING_LINE_EDITING
constexpr bool EDITOR_BUILT = true;
#else
constexpr bool EDITOR_BUILT = false;
#endif

class LineEditing : public ::testing::Test {
protected:
    // Plays to the first prompt.
    void SetUp() override
    {
        if (!EDITOR_BUILT) GTEST_SKIP() << "built without line editing";
        ASSERT_TRUE(game.wait_for("[life:1000]> "));
        ASSERT_TRUE(game.wait_for_editor());
    }

    // Types the keys and waits until the game has answered with the text and
    // the editor waits for keys again.
    ::testing::AssertionResult answer(std::string_view keys, std::string_view text)
    {
        game.type(keys);
        // The game may have ended instead, with the report.
        if (game.wait_for(text) && (game.wait_for_editor() || !game.running()))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "no " << ::testing::PrintToString(std::string(text)) << " after typing "
               << ::testing::PrintToString(std::string(keys)) << "; the screen ends with "
               << ::testing::PrintToString(game.screen().substr(
                      game.screen().size() - std::min<std::size_t>(game.screen().size(), 300)));
    }

    void expect_clean_end()
    {
        EXPECT_EQ(game.wait_exit(), 0);
        EXPECT_EQ(game.stderr_text(), "");
        EXPECT_TRUE(same_mode(game.current_mode(), game.starting_mode()));
    }

    PtyGame game;
};

TEST_F(LineEditing, KeysEditTheLineTheGameReceives)
{
    ASSERT_TRUE(answer(keys({"drop abc", ENTER}), failed_drop("abc")));
    ASSERT_TRUE(answer(keys({UP, ENTER}), failed_drop("abc")));
    ASSERT_TRUE(answer(keys({"drop abcd", LEFT, LEFT, BACKSPACE, ENTER}), failed_drop("acd")));
    ASSERT_TRUE(answer(keys({"rop xy", CTRL_A, "d", CTRL_E, "z", ENTER}), failed_drop("xyz")));
    // Ctrl-C drops the line and prompts afresh; the game lives on and never sees the line.
    ASSERT_TRUE(answer("drop zzz", "zzz"));
    ASSERT_TRUE(answer(CTRL_C, "[life:1000]> "));
    ASSERT_TRUE(answer(keys({"drop yyy", ENTER}), failed_drop("yyy")));
    EXPECT_EQ(game.screen().find("have zzz"), std::string::npos);
    // Bytes as typed: UTF-8, a byte that is not UTF-8, and "!" that nothing expands.
    ASSERT_TRUE(answer(keys({"drop caf\xc3\xa9 \xe9", ENTER}), failed_drop("caf\xc3\xa9 \xe9")));
    ASSERT_TRUE(answer(keys({"drop !!", ENTER}), failed_drop("!!")));
    // Ctrl-D on an empty line is the end of input; the report starts on a line of its own.
    ASSERT_TRUE(answer(CTRL_D, "YOU DID NOT SURVIVE."));
    EXPECT_NE(game.screen().find("\nbyebye\r\n[life:1000] Game over\r\n"), std::string::npos);
    EXPECT_EQ(game.screen().find("]> byebye"), std::string::npos);
    expect_clean_end();
}

// The chest north of the start bursts on the second try and leaves an
// excellent bronze shirt, awesome fur leggings, an awesome iron bracelet and
// an excellent fur crown.
TEST_F(LineEditing, TabCompletesCommandsAndTheNamesOfThingsHere)
{
    ASSERT_TRUE(answer(keys({"n", ENTER}), "[life:999]> "));
    ASSERT_TRUE(answer(keys({"open", ENTER}), "[life:991]> "));
    ASSERT_TRUE(answer(keys({"open", ENTER}), "[life:983]> "));
    // Two things here go on from "aw": the common part completes, up to the blank.
    ASSERT_TRUE(answer(keys({"get aw", TAB}), "esome "));
    // The second Tab lists them, each once by its full name.
    ASSERT_TRUE(answer(TAB, "\r\nawesome fur leggings   awesome iron bracelet\r\n"));
    ASSERT_TRUE(answer(keys({"f", TAB}), "ur leggings"));
    // Nothing of it cost life: taking one thing costs 2.
    ASSERT_TRUE(answer(ENTER, "You take fur leggings.\r\n[life:981]> "));
    // A whole command completes without a blank, so the game runs it.
    ASSERT_TRUE(answer(keys({"nor", TAB}), "th"));
    ASSERT_TRUE(answer(ENTER, "+0, +2"));
    // The step cost 1 and a fifth of a point for the leggings, the fraction dropped.
    ASSERT_TRUE(answer(keys({"i", ENTER}), "fur leggings\r\n"));
    EXPECT_TRUE(game.wait_for("[life:980]> "));
    ASSERT_TRUE(answer(keys({"quit", ENTER}), "[life:980] Game over"));
    expect_clean_end();
}

// Narrowing the window under a wrapped line, typing on, then widening it again.
TEST_F(LineEditing, ResizingTheWindowKeepsTheLine)
{
    ASSERT_TRUE(answer("look at something long", "long"));
    game.resize(30, 24);
    ASSERT_TRUE(answer(" more", "more"));
    game.resize(100, 24);
    ASSERT_TRUE(answer(keys({" and more", ENTER}),
                       "There is no something long more and more here that you can look at.\r\n"
                       "[life:1000]> "));
    ASSERT_TRUE(answer(keys({"quit", ENTER}), "Game over"));
    expect_clean_end();
}

TEST(LineEditingInput, ANonBlockingTerminalIsWaitedFor)
{
    if (!EDITOR_BUILT) GTEST_SKIP() << "built without line editing";
    PtyOptions options;
    options.nonblocking_input = true;
    PtyGame game(options);
    ASSERT_TRUE(game.wait_for("[life:1000]> "));
    ASSERT_TRUE(game.wait_for_editor());
    game.type(keys({"drop abc", ENTER}));
    ASSERT_TRUE(game.wait_for(failed_drop("abc") + "[life:1000]> "));
    ASSERT_TRUE(game.wait_for_editor());
    game.type(CTRL_D);
    EXPECT_EQ(game.wait_exit(), 0);
    EXPECT_TRUE(same_mode(game.current_mode(), game.starting_mode()));
}

TEST(LineEditingEnds, SignalsThatEndTheGameGiveTheReportAndTheTerminalBack)
{
    if (!EDITOR_BUILT) GTEST_SKIP() << "built without line editing";
    for (int signo : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signo == SIGTERM ? "SIGTERM" : "SIGHUP");
        PtyGame ended;
        ASSERT_TRUE(ended.wait_for("[life:1000]> "));
        ASSERT_TRUE(ended.wait_for_editor());
        // Half a line is typed, so the editor has the terminal in its own mode.
        ended.type("get cap");
        ASSERT_TRUE(ended.wait_for("cap"));
        ended.send_signal(signo);
        EXPECT_TRUE(ended.wait_for("\nbyebye\r\n[life:1000] Game over"));
        EXPECT_EQ(ended.wait_exit(), 0);
        EXPECT_EQ(ended.stderr_text(), "");
        EXPECT_TRUE(same_mode(ended.current_mode(), ended.starting_mode()));
    }
}

// Bytes that make libedit write outside its buffers in a window of two or three
// columns: the game must live, however narrow the window is or becomes.
TEST(LineEditingNarrow, NoWindowIsTooNarrowToEditIn)
{
    if (!EDITOR_BUILT) GTEST_SKIP() << "built without line editing";
    const std::vector<std::pair<std::string, std::string>> typed{
        {"bytes FF", "\xff\xff\xff\xff"},
        {"U+FFFF", "\xef\xbf\xbf\xef\xbf\xbf\xef\xbf\xbf\xef\xbf\xbf"},
        {"e and a combining acute",
         "e\xcc\x81"
         "e\xcc\x81"
         "e\xcc\x81"
         "e\xcc\x81"},
        // A byte that is no character, a wide one, U+FFFF and a combined one.
        {"a mix",
         "\xff\xe4\xb8\xad\xef\xbf\xbf"
         "e\xcc\x81\xff\xe4\xb8\xad\xef\xbf\xbf"
         "e\xcc\x81\xff\xe4\xb8\xad\xef\xbf\xbf"
         "e\xcc\x81"},
    };
    for (unsigned short width = 1; width <= 6; ++width) {
        for (const auto& [name, bytes] : typed) {
            for (bool resized : {false, true}) {
                SCOPED_TRACE(name + " at " + std::to_string(width) +
                             (resized ? " columns, resized mid-line" : " columns"));
                PtyOptions options;
                options.columns = resized ? 80 : width;
                PtyGame game(options);
                ASSERT_TRUE(game.wait_for("]> "));
                // Too narrow to edit in from the start, the game reads plain lines.
                if (resized) {
                    ASSERT_TRUE(game.wait_for_editor());
                }
                game.type(bytes);
                if (resized) game.resize(width, 24);
                game.type(keys({"gold ", END, std::string(20, 'x'), ENTER}));
                // The next prompt shows once the terminal is in the mode it reads in.
                EXPECT_TRUE(game.wait_for("what?\r\n[life:1000]> "));
                game.type(CTRL_D);
                EXPECT_TRUE(game.wait_for("Game over"));
                EXPECT_EQ(game.wait_exit(), 0);
                EXPECT_TRUE(same_mode(game.current_mode(), game.starting_mode()));
            }
        }
    }
}

// A signal that lands just after the reader looked at the flags, and before it
// waits, must not wait for the next key. Each resize keeps the reader busy when
// the signal after it comes, so that many of them land near that moment.
TEST(LineEditingSignals, ASignalAtAnyMomentIsActedOnWithoutAKey)
{
    if (!EDITOR_BUILT) GTEST_SKIP() << "built without line editing";
    PtyGame game;
    ASSERT_TRUE(game.wait_for("[life:1000]> "));
    ASSERT_TRUE(game.wait_for_editor());
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        game.type("");
        game.resize(round % 2 == 0 ? 81 : 80, 24);
        game.send_signal(SIGINT);
        ASSERT_TRUE(game.wait_until([](std::string_view written) {
            return written.find("^C\r\n[life:1000]> ") != written.npos;
        }));
    }
    game.type("");
    game.resize(79, 24);
    game.send_signal(SIGTERM);
    EXPECT_TRUE(game.wait_for("Game over"));
    EXPECT_EQ(game.wait_exit(), 0);
    EXPECT_TRUE(same_mode(game.current_mode(), game.starting_mode()));
}

// Ctrl-S holds the terminal's output, so the game blocks writing its answer;
// an end requested then ends it at once, with what the terminal still takes of
// the report, and the exit code of a report that could not be written.
TEST(LineEditingEnds, AHeldTerminalDoesNotHoldOffTheEnd)
{
    if (!EDITOR_BUILT) GTEST_SKIP() << "built without line editing";
    for (int signo : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signo == SIGTERM ? "SIGTERM" : "SIGHUP");
        PtyGame game;
        ASSERT_TRUE(game.wait_for("[life:1000]> "));
        ASSERT_TRUE(game.wait_for_editor());
        game.type(CTRL_S);
        game.type(keys({"look", ENTER}));
        // Long enough for the game to be blocked in a write.
        ::usleep(200000);
        EXPECT_TRUE(game.running());
        auto signalled = std::chrono::steady_clock::now();
        game.send_signal(signo);
        EXPECT_EQ(game.wait_exit(), 1);
        // The game gives up on the terminal at once; the rest is room for a loaded machine.
        EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(3));
        EXPECT_EQ(game.stderr_text(), "");
        EXPECT_TRUE(same_mode(game.current_mode(), game.starting_mode()));
    }
}

// Stopped by other means than Ctrl-Z, the game finds the terminal in the
// shell's mode when it continues; it takes its editing mode back and redraws.
TEST(LineEditingStops, AGameContinuedAfterAnyStopEditsAgain)
{
    if (!EDITOR_BUILT) GTEST_SKIP() << "built without line editing";
    for (int signo : {SIGSTOP, SIGTTIN, SIGTTOU, SIGTSTP}) {
        SCOPED_TRACE(signo == SIGSTOP   ? "SIGSTOP"
                     : signo == SIGTTIN ? "SIGTTIN"
                     : signo == SIGTTOU ? "SIGTTOU"
                                        : "SIGTSTP");
        PtyOptions job;
        job.as_job = true;
        PtyGame game(job);
        ASSERT_TRUE(game.wait_for("[life:1000]> "));
        ASSERT_TRUE(game.wait_for_editor());
        game.type("drop ab");
        ASSERT_TRUE(game.wait_for("ab"));
        game.send_signal(signo);
        ASSERT_TRUE(game.wait_stopped());
        // Ctrl-Z gives the shell its terminal back; the other stops cannot.
        if (signo == SIGTSTP) {
            EXPECT_TRUE(same_mode(game.current_mode(), game.starting_mode()));
        }
        game.set_mode(game.starting_mode());
        game.type("");
        game.send_signal(SIGCONT);
        EXPECT_TRUE(game.wait_for_editor());
        EXPECT_TRUE(game.wait_for("\n[life:1000]> drop ab"));
        // Typed once, edited as before the stop.
        game.type(keys({"x", BACKSPACE, "c", ENTER}));
        EXPECT_TRUE(game.wait_for(failed_drop("abc")));
        EXPECT_EQ(game.screen().find("xx"), std::string::npos);
        game.type(CTRL_D);
        EXPECT_EQ(game.wait_exit(), 0);
        EXPECT_TRUE(same_mode(game.current_mode(), game.starting_mode()));
    }
}

TEST(LineEditingEnds, AFatalSignalLeavesTheTerminalAsItWas)
{
    if (!EDITOR_BUILT) GTEST_SKIP() << "built without line editing";
    for (int signo : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        SCOPED_TRACE(signo);
        PtyGame game;
        ASSERT_TRUE(game.wait_for("[life:1000]> "));
        ASSERT_TRUE(game.wait_for_editor());
        game.type("get cap");
        ASSERT_TRUE(game.wait_for("cap"));
        game.send_signal(signo);
        EXPECT_EQ(game.wait_exit(), -1);
        // Under the sanitizers their own handler reports the fault and aborts.
        EXPECT_EQ(game.exit_signal(), SANITIZED ? game.exit_signal() : signo);
        EXPECT_TRUE(same_mode(game.current_mode(), game.starting_mode()));
    }
}

// Keys whose editing libedit gets wrong for the game: each row is typed at a
// fresh game, whose answer shows what line it received. The keys go in as
// groups a moment apart, as a person types: a Ctrl-C throws away what the
// game has not read yet.
TEST(LineEditingKeys, KeysThatCannotActAreRefusedAndCtrlCAlwaysDrops)
{
    if (!EDITOR_BUILT) GTEST_SKIP() << "built without line editing";
    struct Case {
        std::string name;
        std::vector<std::string> keys;
        std::string answer;
        std::string never;  // on the screen after the keys
        bool bell = false;
    };
    const std::string east = "In a dark tunnel at  +1, +0";
    const std::string drop_q = keys({"drop q", ENTER});
    const std::vector<Case> cases{
        {"Ctrl-C after Esc",
         {keys({"e", ESC}), std::string(CTRL_C), drop_q},
         failed_drop("q"),
         east},
        {"Ctrl-C after Esc [",
         {keys({"e", ESC, "["}), std::string(CTRL_C), drop_q},
         failed_drop("q"),
         east},
        {"Ctrl-C after Esc O",
         {keys({"e", ESC, "O"}), std::string(CTRL_C), drop_q},
         failed_drop("q"),
         east},
        // A line end is refused: the line stays one line, without it.
        {"Ctrl-V Enter",
         {keys({"drop a", CTRL_V, ENTER, "b", ENTER})},
         failed_drop("ab"),
         "have a\r\n",
         true},
        {"Ctrl-V then a key", {keys({"drop a", CTRL_V, "b", ENTER})}, failed_drop("ab"), "\a"},
        {"Ctrl-V then Ctrl-C",
         {keys({"drop a", CTRL_V}), std::string(CTRL_C), drop_q},
         failed_drop("q"),
         "have a"},
        {"Ctrl-@ then Enter", {keys({"e", CTRL_AT, ENTER})}, east, "what?", true},
        {"Ctrl-@ then Ctrl-D", {keys({CTRL_AT, CTRL_D})}, "Game over", "what?", true},
        // Meta-x would open libedit's command line; it rings the bell instead.
        {"Esc x",
         {keys({"get cap", ESC, "x", ENTER})},
         "Nothing moved!\r\nThere is no cap here!",
         "what?",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtyGame game;
        ASSERT_TRUE(game.wait_for("[life:1000]> "));
        ASSERT_TRUE(game.wait_for_editor());
        for (const std::string& group : c.keys) {
            game.type(group);
            ::usleep(100000);
        }
        EXPECT_TRUE(game.wait_for(c.answer)) << ::testing::PrintToString(game.screen());
        EXPECT_EQ(game.screen().find(c.never), std::string::npos);
        if (c.bell) {
            EXPECT_NE(game.screen().find('\a'), std::string::npos);
        }
    }
}

// The editor keeps the terminal in its own mode from one line to the next, so
// keys typed ahead while the game answers are edited like any others.
TEST(LineEditingInput, KeysTypedWhileTheGameAnswersAreEdited)
{
    if (!EDITOR_BUILT) GTEST_SKIP() << "built without line editing";
    PtyGame game;
    ASSERT_TRUE(game.wait_for("[life:1000]> "));
    ASSERT_TRUE(game.wait_for_editor());
    std::string ahead;
    for (int i = 0; i < 100; ++i) ahead += keys({"drop a", "x", BACKSPACE, "b", ENTER});
    game.type(keys({ahead, "drop ", "zz", BACKSPACE, "z", ENTER}));
    int cooked = 0;
    EXPECT_TRUE(game.watch_mode_until(failed_drop("zz"), [&](const termios& mode) {
        if ((mode.c_lflag & ICANON) != 0) ++cooked;
    }));
    EXPECT_EQ(cooked, 0);
    EXPECT_NE(game.screen().find(failed_drop("ab")), std::string::npos);
    EXPECT_EQ(game.screen().find("have ax"), std::string::npos);
    game.type(keys({"quit", ENTER}));
    EXPECT_EQ(game.wait_exit(), 0);
    EXPECT_TRUE(same_mode(game.current_mode(), game.starting_mode()));
}

// What the editor draws besides the line the game receives; .ci/terminal
// shows the rest of it on a real terminal's screen.
TEST_F(LineEditing, ALineIsDrawnAgainAfterAResize)
{
    ASSERT_TRUE(answer("look at thing", "thing"));
    game.type("");
    game.resize(60, 24);
    EXPECT_TRUE(game.wait_for("\r\n[life:1000]> look at thing"));
    ASSERT_TRUE(
        answer(keys({" more", ENTER}), "There is no thing more here that you can look at.\r\n"));
    ASSERT_TRUE(answer(keys({"quit", ENTER}), "Game over"));
    expect_clean_end();
}

TEST_F(LineEditing, HistoryKeepsOneCopyOfARepeatedLine)
{
    ASSERT_TRUE(answer(keys({"drop a", ENTER}), failed_drop("a")));
    ASSERT_TRUE(answer(keys({"drop b", ENTER}), failed_drop("b")));
    ASSERT_TRUE(answer(keys({"drop b", ENTER}), failed_drop("b")));
    ASSERT_TRUE(answer(keys({UP, UP, ENTER}), failed_drop("a")));
    ASSERT_TRUE(answer(keys({"quit", ENTER}), "Game over"));
    expect_clean_end();
}

// Typed bytes at the edges of UTF-8 reach the game as they were typed.
TEST_F(LineEditing, BytesAtTheEdgesOfUtf8ReachTheGameAsTyped)
{
    for (std::string bytes : {"\xc2\xa3", "\xe2\x82\xc0", "\xf0\x90\x80\x80", "\xf0\x9f\x98\x81",
                              "\xf1\x80\x80\x80", "\xf4\x8f\xbf\xbf", "\xf5\x80\x80\x80"}) {
        SCOPED_TRACE(::testing::PrintToString(bytes));
        ASSERT_TRUE(answer(keys({"drop x", bytes, ENTER}), failed_drop("x" + bytes)));
    }
    ASSERT_TRUE(answer(CTRL_D, "Game over"));
    expect_clean_end();
}

// A background job that ignores SIGTTIN gets a read error from its terminal:
// that is the end of the input, not a reason to ring the bell and read again.
TEST(LineEditingInput, AReadErrorEndsTheInput)
{
    if (!EDITOR_BUILT) GTEST_SKIP() << "built without line editing";
    PtyOptions options;
    options.background = true;
    PtyGame game(options);
    EXPECT_TRUE(game.wait_for("Game over")) << ::testing::PrintToString(game.screen());
    EXPECT_EQ(game.wait_exit(), 0);
    EXPECT_EQ(game.screen().find("\a"), std::string::npos);
    EXPECT_TRUE(same_mode(game.current_mode(), game.starting_mode()));
}

// A terminal left non-blocking refuses writes while its output is held; a
// resize then must cost no answer.
TEST(LineEditingInput, AResizeWhileANonBlockingTerminalIsHeldLosesNoAnswer)
{
    if (!EDITOR_BUILT) GTEST_SKIP() << "built without line editing";
    PtyOptions options;
    options.nonblocking_input = true;
    PtyGame game(options);
    ASSERT_TRUE(game.wait_for("[life:1000]> "));
    ASSERT_TRUE(game.wait_for_editor());
    game.type(CTRL_S);
    game.resize(60, 24);
    game.type(keys({"drop abc", ENTER}));
    ::usleep(100000);
    game.type(CTRL_Q);
    EXPECT_TRUE(game.wait_for(failed_drop("abc")));
    game.type(keys({"drop def", ENTER}));
    EXPECT_TRUE(game.wait_for(failed_drop("def")));
    game.type(CTRL_D);
    EXPECT_EQ(game.wait_exit(), 0);
    EXPECT_TRUE(same_mode(game.current_mode(), game.starting_mode()));
}

// Every recorded game, typed at the terminal with Tab pressed on an empty
// line and after "get ", "drop " and "la " before each command, ends with
// the bytes of its transcript: completion reads the game and changes nothing.
class TabBeforeEveryCommand : public ::testing::TestWithParam<std::string> {};

TEST_P(TabBeforeEveryCommand, LeavesTheGameAsRecorded)
{
    if (!EDITOR_BUILT) GTEST_SKIP() << "built without line editing";
    std::string script = game_file(GetParam() + ".in");
    PtyOptions wide;
    // Wide enough that no line wraps, so each typed line ends at its own line feed.
    wide.columns = 300;
    PtyGame game(wide);
    ASSERT_TRUE(game.wait_for("[life:1000]> "));
    std::string tabs(TAB);
    for (std::string_view command : {"get ", "drop ", "la "})
        tabs += keys({command, TAB, CTRL_A, CTRL_K});
    for (const std::string& line : lines_of(script)) {
        if (!game.wait_for_editor()) break;
        game.type(keys({tabs, line, ENTER}));
        if (!game.wait_until(shows_next_prompt)) break;
    }
    // A last line without a line end is not run, as at the end of input.
    if (game.wait_for_editor()) game.type(CTRL_D);
    EXPECT_EQ(game.wait_exit(), 0);
    EXPECT_EQ(game_bytes(game.screen()), game_file(GetParam() + ".out"));
    EXPECT_TRUE(same_mode(game.current_mode(), game.starting_mode()));
}

INSTANTIATE_TEST_SUITE_P(Games, TabBeforeEveryCommand,
                         ::testing::Values("first_steps", "chest_loot", "get_drop", "starved",
                                           "starved_to_zero"),
                         [](const ::testing::TestParamInfo<std::string>& game) {
                             return game.param;
                         });

// Without a terminal that can edit, the game is the one that reads plain
// lines: the recorded bytes exactly, however its ends are connected.
struct PlainCase {
    std::string name;
    std::vector<std::string> environment;
    bool input_on_terminal;
    bool output_on_terminal;
};

TEST(PlainLines, WhereverTheTerminalCannotEdit)
{
    const std::string script = game_file("first_steps.in");
    const std::string transcript = game_file("first_steps.out");
    const std::vector<PlainCase> cases{
        {"TERM=dumb", {"TERM=dumb"}, true, true},
        {"TERM empty", {"TERM="}, true, true},
        {"TERM unset", {"TERM"}, true, true},
        {"input from a pipe", {"TERM=xterm"}, false, true},
        {"output to a pipe", {"TERM=xterm"}, true, false},
    };
    for (const PlainCase& c : cases) {
        SCOPED_TRACE(c.name);
        PtyOptions options;
        options.environment = c.environment;
        options.input_on_terminal = c.input_on_terminal;
        options.output_on_terminal = c.output_on_terminal;
        // No echo and no CR LF from the terminal itself, so the bytes are the game's alone.
        options.raw = true;
        PtyGame game(options);
        game.type(script);
        game.end_input();
        EXPECT_EQ(game.wait_exit(), 0);
        EXPECT_EQ(game.screen(), transcript);
        EXPECT_EQ(game.stderr_text(), "");
        EXPECT_TRUE(same_mode(game.current_mode(), game.starting_mode()));
    }
}

TEST(PlainLines, FromAPipeAFileAndTheNullDevice)
{
    const std::string transcript = game_file("first_steps.out");
    RunOptions options;
    options.environment = {"TERM=xterm"};

    GameRun piped = run_game(game_file("first_steps.in"), options);
    EXPECT_EQ(piped.exit_code, 0);
    EXPECT_EQ(piped.out, transcript);

    // A name of its own, as other test processes may run this test at the same time.
    std::string written =
        (std::filesystem::temp_directory_path() / "starveling_plain_XXXXXX").string();
    ::close(::mkstemp(written.data()));
    RunOptions to_file = options;
    to_file.stdin_path = test_data("games/first_steps.in");
    to_file.stdout_path = written;
    GameRun filed = run_game("", to_file);
    EXPECT_EQ(filed.exit_code, 0);
    EXPECT_EQ(read_file(written), transcript);
    std::remove(written.c_str());

    // Nothing to read: the first prompt meets the end of input.
    RunOptions from_null = options;
    from_null.stdin_path = "/dev/null";
    GameRun nothing = run_game("", from_null);
    EXPECT_EQ(nothing.exit_code, 0);
    std::string opening = transcript.substr(0, transcript.find("[life:1000]> "));
    EXPECT_EQ(nothing.out,
              opening +
                  "[life:1000]> byebye\n[life:1000] Game over\n"
                  "You managed to collect stuff worth 0.00 gold.\n"
                  "With all your possessions, you purchase only hungry dreams. "
                  "You consume your reward eagerly.\n"
                  "YOU DID NOT SURVIVE. Hint: Learn to judge the value/weight ratio.\n");
    for (const GameRun* run : {&piped, &filed, &nothing}) EXPECT_EQ(run->err, "");
}

}  // namespace
}  // namespace starveling::testing
