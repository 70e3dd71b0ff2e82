// The quickest whole-game check: quitting at once gives the full report.
#include <gtest/gtest.h>

#include "support/run_game.h"

namespace starveling::testing {
namespace {

TEST(Smoke, QuitAtOnceEndsWithTheReport)
{
    GameRun run = run_game("quit\n");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(run.err.empty());
    EXPECT_TRUE(run.out.ends_with(
        "[life:1000]> byebye\n[life:1000] Game over\nYou managed to collect stuff worth 0.00 gold.\n"
        "With all your possessions, you purchase only hungry dreams. You consume your reward eagerly.\n"
        "YOU DID NOT SURVIVE. Hint: Learn to judge the value/weight ratio.\n"));
}

}  // namespace
}  // namespace starveling::testing
