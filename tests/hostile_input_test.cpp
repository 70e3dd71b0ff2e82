// Whatever is piped in or wherever stdout goes, the real binary keeps its rules, ends, and writes nothing to stderr.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "support/run_game.h"

namespace starveling::testing {
namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;
using namespace std::chrono_literals;

constexpr std::string_view PROMPT = "[life:1000]> ";
constexpr std::string_view EMPTY_HANDED_REPORT =
    "byebye\n[life:1000] Game over\nYou managed to collect stuff worth 0.00 gold.\n"
    "With all your possessions, you purchase only hungry dreams. You consume your reward eagerly.\n"
    "YOU DID NOT SURVIVE. Hint: Learn to judge the value/weight ratio.\n";
constexpr std::string_view GREETING_AND_HELP =
    "Welcome to the death trap.\n\n"
    "Available commands:\n\tl/look\n\tla/look at <item>\n\tn/s/w/e for moving\n"
    "\tget <item>/get all/ga for short,\n\tdrop <item>/drop all\n\ti/inv/inventory\n\tquit\n\thelp\n\n"
    "You are starving. You are trying to find enough stuff to sell\n"
    "for food before you die. Beware, food is very expensive here.\n\n";
constexpr std::size_t SIXTY_FOUR_MIB = std::size_t{64} << 20;

// Everything before the first prompt, taken from a reviewed transcript.
const std::string& opening()
{
    static const std::string text = [] {
        std::string game = read_file(test_data("games/first_steps.out"));
        return game.substr(0, game.find(PROMPT));
    }();
    return text;
}

// The look view of the start cell: the opening without its greeting and help.
std::string start_view() { return opening().substr(GREETING_AND_HELP.size()); }

// The whole stdout of a fresh game that gives these replies, one per prompt, and then meets the end of its input.
std::string game_with(const std::vector<std::string>& replies)
{
    std::string out = opening();
    for (const std::string& reply : replies) out.append(PROMPT).append(reply);
    return out.append(PROMPT).append(EMPTY_HANDED_REPORT);
}

// Byte-exact comparison that reports where two long outputs part, instead of printing megabytes.
::testing::AssertionResult same_bytes(const std::string& got, const std::string& want)
{
    if (got == want) return ::testing::AssertionSuccess();
    auto parted = std::mismatch(got.begin(), got.end(), want.begin(), want.end());
    std::size_t at = static_cast<std::size_t>(parted.first - got.begin());
    std::size_t from = at < 40 ? 0 : at - 40;
    return ::testing::AssertionFailure()
           << "outputs part at byte " << at << " (got " << got.size() << " bytes, want "
           << want.size() << ")\n  got:  " << ::testing::PrintToString(got.substr(from, 80))
           << "\n  want: " << ::testing::PrintToString(want.substr(from, 80));
}

// Checks streamed output against an expected text made of repeated pieces,
// so that hundreds of megabytes never have to sit in memory.
class ExpectedStream {
public:
    struct Piece {
        std::string text;
        std::size_t repeat;
    };
    explicit ExpectedStream(std::vector<Piece> pieces) : pieces_(std::move(pieces))
    {
        skip_empty();
    }

    void feed(std::string_view chunk)
    {
        while (!chunk.empty() && parted_at_ == NONE) {
            if (piece_ == pieces_.size()) {
                parted_at_ = seen_;
                return;
            }
            std::string_view want = std::string_view(pieces_[piece_].text).substr(offset_);
            std::size_t n = std::min(want.size(), chunk.size());
            if (chunk.substr(0, n) != want.substr(0, n)) {
                auto parted = std::mismatch(chunk.begin(), chunk.begin() + static_cast<long>(n),
                                            want.begin());
                parted_at_ = seen_ + static_cast<std::size_t>(parted.first - chunk.begin());
                return;
            }
            seen_ += n;
            offset_ += n;
            chunk.remove_prefix(n);
            if (offset_ == pieces_[piece_].text.size()) {
                offset_ = 0;
                if (++copy_ == pieces_[piece_].repeat) copy_ = 0, ++piece_;
                skip_empty();
            }
        }
    }
    // True when the stream so far equals the whole expected text.
    bool complete() const { return parted_at_ == NONE && piece_ == pieces_.size(); }
    // True when the stream so far equals the start of the expected text.
    bool prefix() const { return parted_at_ == NONE; }
    std::size_t seen() const { return seen_; }

private:
    static constexpr std::size_t NONE = std::string::npos;
    void skip_empty()
    {
        while (piece_ < pieces_.size() &&
               (pieces_[piece_].repeat == 0 || pieces_[piece_].text.empty()))
            ++piece_;
    }
    std::vector<Piece> pieces_;
    std::size_t piece_ = 0;
    std::size_t copy_ = 0;
    std::size_t offset_ = 0;
    std::size_t seen_ = 0;
    std::size_t parted_at_ = NONE;
};

// The game ended by itself with this exit code and kept stderr empty.
::testing::AssertionResult ended_cleanly(const GameRun& run, int exit_code)
{
    if (run.exit_code == exit_code && run.signal == 0 && !run.timed_out && run.err.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "exit code " << run.exit_code << " (want " << exit_code << "), signal " << run.signal
           << (run.timed_out ? ", killed at the deadline" : "") << ", stderr "
           << ::testing::PrintToString(run.err.substr(0, 200));
}

TEST(HugeInput, SixtyFourMebibyteNameIsEchoedWholeInTheFailure)
{
    std::string name(SIXTY_FOUR_MIB, 'x');
    GameRun run = run_game("get " + name + "\n");
    EXPECT_TRUE(ended_cleanly(run, 0));
    EXPECT_TRUE(
        same_bytes(run.out, game_with({"Nothing moved!\nThere is no " + name + " here!\n"})));
}

// Under AddressSanitizer freed memory waits in a quarantine of up to 256 MiB
// before it is reused, which would look like growth; the game runs without it.
std::string without_quarantine()
{
    const char* inherited = std::getenv("ASAN_OPTIONS");
    return "ASAN_OPTIONS="s + (inherited != nullptr ? inherited + ":"s : ""s) +
           "quarantine_size_mb=0";
}

// A file that holds head, then fill repeated, then tail, written piece by
// piece: a test that fed the game from a string would hold the line itself,
// and the forked game would start with those pages as its own.
class InputFile {
public:
    InputFile(std::string_view head, std::size_t repeat, char fill, std::string_view tail)
    {
        const char* dir = std::getenv("TMPDIR");
        std::string name = std::string(dir != nullptr ? dir : "/tmp") + "/starveling-XXXXXX";
        int fd = ::mkstemp(name.data());
        path_ = name;
        const std::string block(std::size_t{1} << 20, fill);
        auto put = [fd](std::string_view text) {
            while (!text.empty()) {
                ssize_t n = ::write(fd, text.data(), text.size());
                if (n <= 0) return;
                text.remove_prefix(static_cast<std::size_t>(n));
            }
        };
        put(head);
        for (std::size_t left = repeat; left > 0; left -= std::min(left, block.size()))
            put(std::string_view(block).substr(0, std::min(left, block.size())));
        put(tail);
        ::close(fd);
    }
    ~InputFile() { ::unlink(path_.c_str()); }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The line is read into one buffer and kept once more as the last command;
// every command only looks at it, and the echo goes out without a copy.
TEST(HugeInput, PeakMemoryStaysWithinTwiceTheLongestLine)
{
    // Above what the same build takes to quit at once: the sanitizers' own
    // memory grows with the program, not with the line.
    constexpr long SLACK_KIB = 12 << 10;
    RunOptions quitting;
    quitting.environment = {without_quarantine()};
    const long baseline_kib = run_game("quit\n", quitting).peak_rss_kib;
    constexpr std::size_t MIB = std::size_t{1} << 20;
    constexpr std::size_t X_BLOCK = std::size_t{1} << 16;  // compared a block at a time
    struct Case {
        std::string command;
        std::size_t size;
        std::string before_name;
        std::string after_name;
    };
    const Case cases[] = {
        {"get ", 16 * MIB, "Nothing moved!\nThere is no ", " here!\n"},
        {"ga ", 16 * MIB, "Nothing moved!\nThere is no ", " here!\n"},
        {"drop ", 16 * MIB, "Nothing moved!\nYou don't have ", "!\n"},
        {"la ", 16 * MIB, "There is no ", " here that you can look at.\n"},
        {"get ", 64 * MIB, "Nothing moved!\nThere is no ", " here!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command + std::to_string(c.size / MIB) + " MiB");
        InputFile input(c.command, c.size, 'x', "\n");
        ExpectedStream want(
            {{opening(), 1},
             {std::string(PROMPT) + c.before_name, 1},
             {std::string(X_BLOCK, 'x'), c.size / X_BLOCK},
             {c.after_name + std::string(PROMPT) + std::string(EMPTY_HANDED_REPORT), 1}});
        RunOptions options;
        options.stdin_path = input.path();
        options.environment = {without_quarantine()};
        options.on_stdout = [&want](std::string_view chunk) { want.feed(chunk); };
        GameRun run = run_game("", options);
        EXPECT_TRUE(ended_cleanly(run, 0));
        EXPECT_TRUE(want.complete())
            << "stdout parts from the expected text near byte " << want.seen();
        const long line_kib = static_cast<long>(c.size >> 10);
        EXPECT_LE(run.peak_rss_kib, baseline_kib + 2 * line_kib + SLACK_KIB)
            << "peak resident memory " << run.peak_rss_kib << " KiB for a line of " << line_kib
            << " KiB, where quitting at once takes " << baseline_kib << " KiB";
    }
}

// A line that never ends grows until memory runs out; the game then ends as
// when input fails: the report, exit code 0, and never a word on stderr.
TEST(HugeInput, ALineThatOutgrowsMemoryEndsTheGameWithTheReport)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer cannot start under a small address-space limit";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "AddressSanitizer cannot start under a small address-space limit";
#endif
#endif
    RunOptions options;
    options.stdin_path = "/dev/zero";
    options.address_space_limit = std::size_t{256} << 20;
    options.timeout = 60s;
    GameRun run = run_game("", options);
    EXPECT_TRUE(ended_cleanly(run, 0));
    EXPECT_TRUE(same_bytes(run.out, game_with({})));
}

TEST(HugeInput, SixtyFourMebibyteLastLineWithoutLineEndIsNotRun)
{
    GameRun run = run_game("get " + std::string(SIXTY_FOUR_MIB, 'x'));
    EXPECT_TRUE(ended_cleanly(run, 0));
    EXPECT_TRUE(same_bytes(run.out, game_with({})));
}

// Each line is an element list that fails at its first empty element, and the
// failure line echoes the whole text back.
TEST(HugeInput, LongListsAndNumbersFailWholeAndAreEchoed)
{
    const std::string commas(100000, ',');
    const std::string nines(100000, '9');
    struct Case {
        std::string line;
        std::string reply;
    };
    const Case cases[] = {
        {"get " + commas, "Nothing moved!\nThere is no " + commas + " here!\n"},
        {"get " + nines + " gold", "Nothing moved!\nThere is no " + nines + " gold here!\n"},
        {"drop cap " + nines, "Nothing moved!\nYou don't have cap " + nines + "!\n"},
        {"la cap" + nines, "There is no cap" + nines + " here that you can look at.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.substr(0, 12));
        GameRun run = run_game(c.line + "\n");
        EXPECT_TRUE(ended_cleanly(run, 0));
        EXPECT_TRUE(same_bytes(run.out, game_with({c.reply})));
    }
}

// Player text reaches the output byte for byte, NUL bytes included, and is
// never taken for a format; stray bytes make a line no command at all.
TEST(StrangeBytes, AreEchoedExactlyOrRefused)
{
    struct Case {
        std::string_view line;
        std::string_view reply;
    };
    const Case cases[] = {
        {"get a\0b"sv, "Nothing moved!\nThere is no a\0b here!\n"sv},
        {"get caps\0"sv, "Nothing moved!\nThere is no caps\0 here!\n"sv},
        {"get \0s"sv, "Nothing moved!\nThere are no \0s here!\n"sv},
        {"get \xc3\xa9p\xff", "Nothing moved!\nThere is no \xc3\xa9p\xff here!\n"},
        {"get cap\t2", "Nothing moved!\nThere is no cap\t2 here!\n"},
        {"ga \0"sv, "Nothing moved!\nThere is no \0 here!\n"sv},
        {"drop \t%n%s%x", "Nothing moved!\nYou don't have \t%n%s%x!\n"},
        {"drop %s\0%n"sv, "Nothing moved!\nYou don't have %s\0%n!\n"sv},
        {"look at %s%n\xfe", "There is no %s%n\xfe here that you can look at.\n"},
        {"l in %x\x80s", "There are no %x\x80s here that you can look at.\n"},
        {"la \0"sv, "There is no \0 here that you can look at.\n"sv},
        {"wear\0%n"sv, "You are scavenging for survival and not playing an RPG character.\n"},
        {"n\0"sv, "what?\n"},
        {"\0"sv, "what?\n"},
        {"quit\0"sv, "what?\n"},
        {"i\t", "what?\n"},
        {"\t", "what?\n"},
        {"l\xff", "what?\n"},
        {"%n%s%x%s%s%s%s", "what?\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.line)));
        GameRun run = run_game(std::string(c.line) + "\n");
        EXPECT_TRUE(ended_cleanly(run, 0));
        EXPECT_TRUE(same_bytes(run.out, game_with({std::string(c.reply)})));
    }
}

TEST(StrangeBytes, WindowsLineEndsAreNotCommands)
{
    GameRun run = run_game("n\r\nl\r\nquit\r\n");
    EXPECT_TRUE(ended_cleanly(run, 0));
    EXPECT_TRUE(same_bytes(run.out, game_with({"what?\n", "what?\n", "what?\n"})));
}

// Each write of the game arrives on its own. A bot that waits for every
// prompt gets one write per command: the reply and the next prompt together,
// and the report alone at the end. Input that is all there when the game
// reads is answered in one write for every command it holds.
TEST(Writes, OneWritePerCommandThatWasWaitedFor)
{
    if (!stdout_packets_supported()) GTEST_SKIP() << "no pipes in packet mode here";
    const std::string prompt(PROMPT);
    const std::string nothing = "Nothing moved!\nThere is no zz here!\n";
    RunOptions options;
    options.stdout_packets = true;
    {
        SCOPED_TRACE("a bot");
        BotRun bot = run_bot({"l\n", "get zz\n", "\n"}, 10s, options);
        EXPECT_TRUE(ended_cleanly(bot.run, 0));
        const std::vector<std::string> want = {opening() + prompt, start_view() + prompt,
                                               nothing + prompt, "what?\n" + prompt,
                                               std::string(EMPTY_HANDED_REPORT)};
        EXPECT_EQ(bot.run.writes, want);
    }
    {
        SCOPED_TRACE("input read ahead");
        InputFile input("l\nget zz\n\n", 0, 'x', "");
        options.stdin_path = input.path();
        GameRun run = run_game("", options);
        EXPECT_TRUE(ended_cleanly(run, 0));
        const std::vector<std::string> want = {
            opening() + prompt, start_view() + prompt + nothing + prompt + "what?\n" + prompt,
            std::string(EMPTY_HANDED_REPORT)};
        EXPECT_EQ(run.writes, want);
    }
}

// A player who stands still grows nothing: a million commands need no more
// memory than a thousand, and every reply is the same.
TEST(EndlessPlayer, AMillionRepeatedLinesFinishInFlatMemory)
{
    constexpr std::size_t MILLION = 1000000;
    constexpr std::size_t THOUSAND = 1000;
    constexpr long MARGIN_KIB = 4096;
    struct Case {
        std::string line;
        std::string reply;
    };
    const Case cases[] = {
        {"l\n", start_view()}, {"!\n", "what?\n"},  // nothing to repeat yet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        long peak_kib[2] = {};
        std::size_t lines[2] = {THOUSAND, MILLION};
        for (int i = 0; i < 2; ++i) {
            ExpectedStream want({{opening(), 1},
                                 {std::string(PROMPT) + c.reply, lines[i]},
                                 {std::string(PROMPT) + std::string(EMPTY_HANDED_REPORT), 1}});
            RunOptions options;
            options.input_repeat = lines[i];
            options.environment = {without_quarantine()};
            options.on_stdout = [&want](std::string_view chunk) { want.feed(chunk); };
            GameRun run = run_game(c.line, options);
            EXPECT_TRUE(ended_cleanly(run, 0));
            EXPECT_TRUE(want.complete())
                << "stdout parts from the expected text near byte " << want.seen();
            peak_kib[i] = run.peak_rss_kib;
        }

        EXPECT_LT(peak_kib[1] - peak_kib[0], MARGIN_KIB)
            << "peak resident memory " << peak_kib[0] << " KiB after a thousand lines, "
            << peak_kib[1] << " KiB after a million";
    }
}

TEST(BrokenStreams, StdinClosedOrADirectoryIsTheEndOfInput)
{
    for (const std::string& stdin_path : {"-"s, test_data("games")}) {
        SCOPED_TRACE(stdin_path);
        RunOptions options;
        options.stdin_path = stdin_path;
        GameRun run = run_game("", options);
        EXPECT_TRUE(ended_cleanly(run, 0));
        EXPECT_TRUE(same_bytes(run.out, game_with({})));
    }
}

// The first prompt cannot be written, so the game stops reading at once and
// its report fails too: exit code 1, however much input is waiting.
TEST(BrokenStreams, StdoutClosedOrFullEndsTheGameWithCode1)
{
    for (const std::string stdout_path : {"-", "/dev/full"}) {
        SCOPED_TRACE(stdout_path);
        RunOptions options;
        options.stdout_path = stdout_path;
        options.input_repeat = 0;
        options.timeout = 10s;
        GameRun run = run_game("l\n", options);
        EXPECT_TRUE(ended_cleanly(run, 1));
        EXPECT_EQ(run.out, "");
    }
}

// Pipes that are slow or non-blocking, at either end, change nothing: a read
// that would block waits, a read of one byte counts, and so does an empty line.
TEST(SlowPipes, EveryCommandRunsAndEveryByteArrives)
{
    const std::string huge_name(200000, 'x');
    const std::string commands = "l\n\n\nget zz\n";
    const std::vector<std::string> replies = {start_view(), "what?\n", "what?\n",
                                              "Nothing moved!\nThere is no zz here!\n"};
    struct Case {
        const char* what;
        std::string input;
        std::vector<std::string> replies;
        std::function<void(RunOptions&)> set_up;
    };
    const Case cases[] = {
        {"one byte per read", commands, replies,
         [](RunOptions& o) { o.input_chunk = 1, o.input_pause = 5ms; }},
        {"non-blocking stdin, a writer that waits, then one byte per read", commands, replies,
         [](RunOptions& o) {
             o.nonblocking_pipes = true;
             o.input_delay = 300ms, o.input_chunk = 1, o.input_pause = 5ms;
         }},
        {"non-blocking stdout, a reader that reads slowly",
         "get " + huge_name + "\nget zz\n",
         {"Nothing moved!\nThere is no " + huge_name + " here!\n",
          "Nothing moved!\nThere is no zz here!\n"},
         [](RunOptions& o) {
             o.nonblocking_pipes = true;
             o.stdout_chunk = 4096, o.stdout_pause = 2ms;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunOptions options;
        options.timeout = 20s;
        c.set_up(options);
        GameRun run = run_game(c.input, options);
        EXPECT_TRUE(ended_cleanly(run, 0));
        EXPECT_TRUE(same_bytes(run.out, game_with(c.replies)));
    }
}

// The reader leaves after the first few kilobytes: between commands of an
// endless game, or in the middle of one command's 64 MiB reply. Either way the
// game must notice the failed write and end, not spin or wait for ever.
TEST(BrokenStreams, ReaderThatGoesAwayEndsTheGamePromptly)
{
    struct Case {
        const char* what;
        std::string input;
        std::size_t repeat;
        std::vector<ExpectedStream::Piece> start;
    };
    const Case cases[] = {
        {"endless looks",
         "l\n",
         0,
         {{opening(), 1}, {std::string(PROMPT) + start_view(), std::string::npos}}},
        {"a huge reply",
         "get " + std::string(SIXTY_FOUR_MIB, 'x') + "\n",
         1,
         {{opening(), 1},
          {std::string(PROMPT) + "Nothing moved!\nThere is no ", 1},
          {"x", SIXTY_FOUR_MIB}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectedStream want(c.start);
        RunOptions options;
        options.input_repeat = c.repeat;
        options.stdout_limit = 4096;
        options.on_stdout = [&want](std::string_view chunk) { want.feed(chunk); };
        options.timeout = 5s;
        GameRun run = run_game(c.input, options);
        EXPECT_TRUE(ended_cleanly(run, 1));
        EXPECT_TRUE(want.prefix());
        EXPECT_GE(want.seen(), options.stdout_limit);
    }
}

}  // namespace
}  // namespace starveling::testing
