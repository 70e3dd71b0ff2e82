// The end of a game: the one final report, its verdict, and the exit code of the process.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "game/game_over.h"
#include "support/game_fixture.h"
#include "support/run_game.h"
#include "support/transcript.h"

namespace starveling::testing {
namespace {

// The values here are grouped in the order an Item is initialised: material, kind, condition. So
// {GOLD, CROWN, AVERAGE} is {3, 9, 3}, and swapping two of them would still compile.
constexpr std::int32_t PLATINUM = 2, GOLD = 3, SILK = 8;
constexpr std::int32_t SHIRT = 0, BATTLESUIT = 5, CROWN = 9;
constexpr std::int32_t AWESOME = 0, EXCELLENT = 1, AVERAGE = 3;

using Coins = std::array<std::int32_t, COIN_KIND_COUNT>;

// One row gives the whole state the report depends on, plus its full expected text; situation
// serves only as the label on a failure.
struct ReportCase {
    const char* situation;
    std::int32_t life;
    std::vector<Item> items;
    // Slots are positional: platinum first, gold second, wood last. A platinum coin counts as 10
    // gold, so {1000, 0, 0, 0, 0, 0} is worth 10000.
    Coins coins;
    const char* expected;
};

using GameOver = GameTest;

TEST_F(GameOver, WritesOneReportFromLifeAndWhatIsCarried)
{
    // Two separate decisions are pinned. Life picks the opening line: 0 still says byebye, and
    // only a negative value gives the supernatural force. Worth alone picks the verdict, so life
    // -3 with 10000 gold survives while life 1000 with a silk shirt does not. The verdict compares
    // the unrounded sum with 10000, which is why two rows print 10000.00 and still fail. In the
    // last row the count fits 32 bits but its worth, 20000000000, does not.
    const ReportCase cases[] = {
        {"nothing carried", 1000, {}, {}, EMPTY_HANDED_REPORT},
        {"life exactly 0",
         0,
         {},
         {},
         "byebye\n[life:0] Game over\nYou managed to collect stuff worth 0.00 gold.\n"
         "With all your possessions, you purchase only hungry dreams. You consume your reward eagerly.\n"
         "YOU DID NOT SURVIVE. Hint: Learn to judge the value/weight ratio.\n"},
        {"life below 0",
         -7,
         {},
         {},
         "You are pulled out from the maze by a supernatural force!\n[life:-7] Game over\n"
         "You managed to collect stuff worth 0.00 gold.\n"
         "With all your possessions, you purchase only hungry dreams. You consume your reward eagerly.\n"
         "YOU DID NOT SURVIVE. Hint: Learn to judge the value/weight ratio.\n"},
        {"exactly 10000 gold coins",
         500,
         {},
         {0, 10000, 0, 0, 0, 0},
         "byebye\n[life:500] Game over\nYou managed to collect stuff worth 10000.00 gold.\n"
         "With all your possessions, you purchase a roast chicken, a loaf of rye bread and a raw onion. "
         "You consume your reward eagerly.\n"
         "YOU SURVIVED! CONGRATULATION. ;)\n"},
        // 9999 + 100 * 0.0099999998: it prints as 10000.00 and is still short.
        {"9999 gold and 100 wood coins",
         500,
         {},
         {0, 9999, 0, 0, 0, 100},
         "byebye\n[life:500] Game over\nYou managed to collect stuff worth 10000.00 gold.\n"
         "With all your possessions, you purchase a roast chicken, a loaf of rye bread and a raw onion. "
         "You consume your reward eagerly.\n"
         "YOU DID NOT SURVIVE. Hint: Learn to judge the value/weight ratio.\n"},
        // 9999.99977648...
        {"a million wood coins",
         500,
         {},
         {0, 0, 0, 0, 0, 1000000},
         "byebye\n[life:500] Game over\nYou managed to collect stuff worth 10000.00 gold.\n"
         "With all your possessions, you purchase a roast chicken, a loaf of rye bread and a raw onion. "
         "You consume your reward eagerly.\n"
         "YOU DID NOT SURVIVE. Hint: Learn to judge the value/weight ratio.\n"},
        {"starved with 10000 gold in platinum",
         -3,
         {},
         {1000, 0, 0, 0, 0, 0},
         "You are pulled out from the maze by a supernatural force!\n[life:-3] Game over\n"
         "You managed to collect stuff worth 10000.00 gold.\n"
         "With all your possessions, you purchase a roast chicken, a loaf of rye bread and a raw onion. "
         "You consume your reward eagerly.\n"
         "YOU SURVIVED! CONGRATULATION. ;)\n"},
        // 450 each; 900 buys one loaf and leaves nothing.
        {"two gold crowns",
         12,
         {{GOLD, CROWN, AVERAGE}, {GOLD, CROWN, AVERAGE}},
         {},
         "byebye\n[life:12] Game over\nYou managed to collect stuff worth 900.00 gold.\n"
         "With all your possessions, you purchase a loaf of rye bread. You consume your reward eagerly.\n"
         "YOU DID NOT SURVIVE. Hint: Learn to judge the value/weight ratio.\n"},
        // 4800.0002: 3000, then 1500 of the 1800 left, then 210 of the 300 left.
        {"a platinum battlesuit",
         1,
         {{PLATINUM, BATTLESUIT, AWESOME}},
         {},
         "byebye\n[life:1] Game over\nYou managed to collect stuff worth 4800.00 gold.\n"
         "With all your possessions, you purchase a pot of lentil stew, a dozen eggs and a handful of dried figs. "
         "You consume your reward eagerly.\n"
         "YOU DID NOT SURVIVE. Hint: Learn to judge the value/weight ratio.\n"},
        // 1.99999996 prints as 2.00 and buys nothing.
        {"a silk shirt",
         1000,
         {{SILK, SHIRT, EXCELLENT}},
         {},
         "byebye\n[life:1000] Game over\nYou managed to collect stuff worth 2.00 gold.\n"
         "With all your possessions, you purchase only hungry dreams. You consume your reward eagerly.\n"
         "YOU DID NOT SURVIVE. Hint: Learn to judge the value/weight ratio.\n"},
        // Never more than three purchases, however rich.
        {"two billion platinum coins",
         1000,
         {},
         {2000000000, 0, 0, 0, 0, 0},
         "byebye\n[life:1000] Game over\nYou managed to collect stuff worth 20000000000.00 gold.\n"
         "With all your possessions, you purchase a feast fit for a king, a feast fit for a king and "
         "a feast fit for a king. You consume your reward eagerly.\n"
         "YOU SURVIVED! CONGRATULATION. ;)\n"},
    };
    // The cases share one fixture, so life, items and coins are all overwritten each time round; a
    // field left out would carry over from the row before.
    for (const ReportCase& c : cases) {
        life = c.life;
        inventory.items = c.items;
        inventory.coins = c.coins;
        EXPECT_EQ(game_over(), 0) << c.situation;
        // Comparing with a single report works only because output() yields what was written since
        // the previous call; text left from an earlier case would fail here.
        EXPECT_EQ(output(), c.expected) << c.situation;
    }
}

TEST_F(GameOver, ChangesNothing)
{
    // Negative life would reveal a clamp to zero, and six different coin counts would reveal slots
    // that were cleared, spent or swapped by the purchases.
    life = -40;
    inventory.items = {{GOLD, CROWN, AVERAGE}};
    inventory.coins = {1, 2, 3, 4, 5, 6};
    ItemPile carried = inventory;
    game_over();
    EXPECT_EQ(life, -40);
    EXPECT_EQ(inventory, carried);
}

// What every end-to-end run must show: no complaint on stderr, a normal exit.
void expect_clean_exit(const GameRun& run, int exit_code)
{
    // A process killed by a signal has no meaningful exit code, so the signal is checked too.
    // These are EXPECTs, so one failing run reports all three facts.
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exit_code, exit_code);
    // This holds for runs that exit with 1 as well: a failed write is reported through the exit
    // code alone.
    EXPECT_EQ(run.err, "");
}

TEST(GameOverRun, QuitAtTheFirstPromptGivesTheEmptyHandedReport)
{
    GameRun run = run_game("quit\n");
    expect_clean_exit(run, 0);
    Transcript transcript = split_transcript(run.out);
    std::string start = std::string(GREETING) + std::string(HELP);
    // This has to be an ASSERT: substr below throws when the startup text is shorter than the
    // greeting and help.
    ASSERT_TRUE(transcript.startup.starts_with(start)) << transcript.startup;
    EXPECT_TRUE(is_look_view(transcript.startup.substr(start.size()), " +0, +0"));
    // Stopping here on a wrong count keeps turns[0] from being read out of an empty list.
    ASSERT_EQ(transcript.turns.size(), 1u);
    EXPECT_EQ(transcript.turns[0].life, 1000);
    EXPECT_EQ(transcript.turns[0].output, EMPTY_HANDED_REPORT);
}

// The end of input, however it comes, ends the game as quit does. A last line
// without its line end is never run.
TEST(GameOverRun, EndOfInputEndsTheGameAsQuitDoes)
{
    struct Pair {
        const char* input;
        const char* same_as;
    };
    // In "l\nn" the l is played and the unfinished n is dropped, so the output equals that of
    // "l\nquit\n". The last pair shows the opposite edge: a complete line after quit is not played
    // either.
    const Pair pairs[] = {
        {"", "quit\n"},        {"quit", "quit\n"},       {"n", "quit\n"},         {"i", "quit\n"},
        {"l\nn", "l\nquit\n"}, {"n\nquit", "n\nquit\n"}, {"quit\nn\n", "quit\n"},
    };
    for (const Pair& pair : pairs) {
        GameRun run = run_game(pair.input);
        // The reference is a second, separate process, so the comparison also relies on equal
        // commands giving equal output from one run to the next.
        GameRun expected = run_game(pair.same_as);
        expect_clean_exit(run, 0);
        EXPECT_EQ(run.out, expected.out) << "input: " << pair.input;
    }
}

TEST(GameOverRun, TheReportFollowsTheLastPromptOnItsLine)
{
    GameRun run = run_game("");
    expect_clean_exit(run, 0);
    // The report starts straight after the prompt's "> " with no line break between, and life is
    // still 1000 because no command was run.
    EXPECT_TRUE(run.out.ends_with(std::string("[life:1000]> ") + EMPTY_HANDED_REPORT));
}

// Standard input that is closed reads as its end.
TEST(GameOverRun, AClosedInputIsTheEndOfInput)
{
    RunOptions closed_input;
    // "-" asks run_game for a closed stream, not for a file of that name.
    closed_input.stdin_path = "-";
    GameRun run = run_game("", closed_input);
    expect_clean_exit(run, 0);
    EXPECT_EQ(run.out, run_game("").out);
}

TEST(GameOverRun, AReportThatCannotBeWrittenExitsWithOne)
{
    struct Redirect {
        const char* stdin_path;
        const char* stdout_path;
        const char* input;
    };
    // Writes to /dev/full fail with "no space left", while "-" leaves no output descriptor at all.
    // Both must end in exit code 1, whether the input is empty, closed or a script that finishes
    // with quit.
    const Redirect cases[] = {
        {"/dev/null", "/dev/full", ""},
        {"-", "-", ""},
        {"", "/dev/full", "n\ne\nl\ni\nquit\n"},
        {"", "-", "quit\n"},
    };
    for (const Redirect& c : cases) {
        RunOptions options;
        options.stdin_path = c.stdin_path;
        options.stdout_path = c.stdout_path;
        GameRun run = run_game(c.input, options);
        // Failures inside expect_clean_exit are located in the helper, the same for every row; the
        // trace adds which redirection was running.
        SCOPED_TRACE(std::string("stdin ") + c.stdin_path + ", stdout " + c.stdout_path);
        expect_clean_exit(run, 1);
    }
}

// Both -1 defaults differ from the values the test expects, so a setup step that returns early
// makes the test fail instead of passing unnoticed.
struct UnreadGame {
    off_t consumed = -1;  // how far the game read into its input
    int exit_code = -1;
    std::string err;
};

// Plays a script whose open file the game shares with us, so that its read
// position can be seen afterwards, with standard output on a full device.
UnreadGame play_into_full_device(const std::string& script)
{
    UnreadGame game;
    // mkstemp overwrites the X's in place, so the paths must be writable arrays and not pointers
    // to literals.
    char input_path[] = "/tmp/starveling-input-XXXXXX";
    char err_path[] = "/tmp/starveling-err-XXXXXX";
    int input = ::mkstemp(input_path);
    int err = ::mkstemp(err_path);
    if (input < 0 || err < 0) return game;
    ::unlink(input_path);
    ::unlink(err_path);
    // A short write would leave a truncated script, so the byte count must match. Writing leaves
    // the position at the end of the file, hence the rewind before the fork.
    if (::write(input, script.data(), script.size()) != static_cast<ssize_t>(script.size()))
        return game;
    ::lseek(input, 0, SEEK_SET);
    // After fork, parent and child descriptors refer to the same open file and share one position.
    // That is how the child's reads become visible here; opening the file again in the child would
    // break it.
    pid_t pid = ::fork();
    // If exec fails, _exit ends the child without flushing output buffers copied from the test
    // process, and 127 cannot be mistaken for the expected 1.
    if (pid == 0) {
        int full = ::open("/dev/full", O_WRONLY);
        ::dup2(input, STDIN_FILENO);
        ::dup2(full, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        ::execl(STARVELING_BINARY, STARVELING_BINARY, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // WEXITSTATUS means something only after a normal exit; a child ended by a signal leaves
    // exit_code at -1.
    if (WIFEXITED(status)) game.exit_code = WEXITSTATUS(status);
    // Seeking by 0 from the current position moves nothing and returns the offset.
    game.consumed = ::lseek(input, 0, SEEK_CUR);
    // The file's name is already unlinked, so it is reached through its descriptor. On Linux this
    // opens it afresh from the start, although err itself stands after whatever the child wrote.
    game.err = read_file("/dev/fd/" + std::to_string(err));
    ::close(input);
    ::close(err);
    return game;
}

// Nobody can see a game whose output cannot be written, so it stops at the
// first failed write, before it reads a single command, instead of playing
// its input through unseen.
TEST(GameOverRun, AGameThatCannotBeSeenStopsAtOnce)
{
    std::string script;
    // The script is 200000 bytes of valid commands, so input is plentiful and the game cannot be
    // stopping because it ran out.
    for (int i = 0; i < 100000; ++i) script += "l\n";
    UnreadGame game = play_into_full_device(script);
    EXPECT_EQ(game.exit_code, 1);
    // Even a single buffered read would move the position off 0, so this proves that no input was
    // fetched, not merely that no command was played.
    EXPECT_EQ(game.consumed, 0);
    EXPECT_EQ(game.err, "");
}

TEST(GameOverRun, ArgumentsChangeNothing)
{
    const std::string script = "n\ne\nl\ni\nhelp\ns\nw\nget all\nquit\n";
    GameRun plain = run_game(script);
    RunOptions with_arguments;
    // The arguments look like options, like a game command, and like nothing at all; the output
    // must match the run without them byte for byte.
    with_arguments.arguments = {"--help", "-v", "quit", ""};
    GameRun run = run_game(script, with_arguments);
    expect_clean_exit(run, 0);
    EXPECT_EQ(run.out, plain.out);
}

}  // namespace
}  // namespace starveling::testing
