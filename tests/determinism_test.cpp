// The same commands give the same bytes: run after run, with or without arguments, and in-process as through the binary.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "control/commands.h"
#include "control/session.h"
#include "core/console.h"
#include "game/state.h"
#include "support/run_game.h"

namespace starveling::testing {
namespace {

// A long wander through the maze: after every step any chest is pried at
// until it bursts, what lies there is examined and taken, and every tenth
// step the inventory is shown and everything dropped and looked at again.
std::string wandering_script()
{
    constexpr std::string_view route =
        "neeneeeseeeeeeesssessessweesssswwwnnwwnnwwwwwwweesswwsssseesneesseswswessswwsssweseeseenn"
        "eeeeenseeeesnennwwnnnnwwswsnnwwwssssewnnnneennwnseseennnnneennesseenswwwwwnnnneeeeeeesnee";
    std::string script;
    int steps = 0;
    for (char direction : route) {
        script += direction;
        script += "\nopen\n!\n!\n!\nla all\nl in all\nga\n";
        if (++steps % 10 == 0) script += "i\ndrop all\nlook at all\nl\n";
    }
    return script + "quit\n";
}

struct InProcessRun {
    std::string out;
    int exit_code;
};

InProcessRun run_in_process(const std::string& input)
{
    reset_game_state();
    console_capture(input);
    int exit_code = command_loop();
    InProcessRun run{console_take_output(), exit_code};
    console_reset();
    return run;
}

TEST(Determinism, TheSameWanderGivesTheSameBytesEveryWay)
{
    const std::string script = wandering_script();
    GameRun first = run_game(script);
    ASSERT_EQ(first.exit_code, 0);
    ASSERT_EQ(first.err, "");
    // The wander must reach the loot and the end of the game, or it proves little.
    EXPECT_NE(first.out.find("The chest bursts into pieces!"), std::string::npos);
    EXPECT_NE(first.out.find("You take "), std::string::npos);
    EXPECT_NE(first.out.find(" Game over\n"), std::string::npos);

    GameRun second = run_game(script);
    EXPECT_EQ(second.exit_code, 0);
    EXPECT_TRUE(second.out == first.out) << "a second run of the binary differs";

    RunOptions with_arguments;
    with_arguments.arguments = {"--seed", "42", "x"};
    GameRun third = run_game(script, with_arguments);
    EXPECT_EQ(third.exit_code, 0);
    EXPECT_TRUE(third.out == first.out) << "command-line arguments changed the game";

    InProcessRun inside = run_in_process(script);
    EXPECT_EQ(inside.exit_code, 0);
    EXPECT_TRUE(inside.out == first.out) << "the in-process game differs from the binary";
    // Twice in one process: nothing of the first game may leak into the second.
    EXPECT_TRUE(run_in_process(script).out == first.out) << "a second in-process game differs";
}

}  // namespace
}  // namespace starveling::testing
