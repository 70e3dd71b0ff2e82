// Steps through the maze: what they cost by weight carried, the hunger warnings, and rock.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/movement.h"
#include "game/rules.h"
#include "maze/store.h"
#include "support/game_fixture.h"

namespace starveling::testing {
namespace {

// Material rows by name, so the cases below read as what they carry.
constexpr std::int32_t IRON = 0, PLATINUM = 2, GOLD = 3, BRONZE = 5, SILK = 8, LEATHER = 10;
constexpr std::int32_t SHIRT = 0, TIE = 1, BATTLESUIT = 5, CROWN = 9;
constexpr std::int32_t AWESOME = 0, GOOD = 2, THRASHED = 6;

using Coins = std::array<std::int32_t, COIN_KIND_COUNT>;

struct CostCase {
    const char* carried;
    std::vector<Item> items;
    Coins coins;
    std::int32_t expected;
};

using StepCost = GameTest;

// One plus the weight carried, truncated: a hundred coins weigh one point, an
// item weighs what its material weighs.
TEST_F(StepCost, IsOnePlusTheWeightCarriedTruncated)
{
    const CostCase cases[] = {
        {"nothing", {}, {}, 1},
        {"99 wood coins", {}, {0, 0, 0, 0, 0, 99}, 1},
        {"99 platinum coins", {}, {99, 0, 0, 0, 0, 0}, 1},
        {"99 coins over four kinds", {}, {40, 30, 0, 20, 0, 9}, 1},
        {"100 platinum coins", {}, {100, 0, 0, 0, 0, 0}, 2},
        {"100 wood coins", {}, {0, 0, 0, 0, 0, 100}, 2},
        {"250 silver coins", {}, {0, 0, 250, 0, 0, 0}, 3},
        {"250 copper coins", {}, {0, 0, 0, 0, 250, 0}, 3},
        // Each share rounds on its own and the sum falls a hair short of one.
        {"53/15/3/3/14/12 coins", {}, {53, 15, 3, 3, 14, 12}, 1},
        {"one iron shirt", {{IRON, SHIRT, GOOD}}, {}, 4},
        {"one gold crown", {{GOLD, CROWN, GOOD}}, {}, 4},
        {"one platinum battlesuit", {{PLATINUM, BATTLESUIT, AWESOME}}, {}, 5},
        {"one bronze tie", {{BRONZE, TIE, THRASHED}}, {}, 3},
        {"one silk shirt", {{SILK, SHIRT, GOOD}}, {}, 1},
        {"ten silk ties", std::vector<Item>(10, Item{SILK, TIE, GOOD}), {}, 2},
        {"two leather shirts", {{LEATHER, SHIRT, GOOD}, {LEATHER, SHIRT, THRASHED}}, {}, 2},
        // Kind and condition weigh nothing: an iron tie weighs what an iron battlesuit does.
        {"one thrashed iron tie", {{IRON, TIE, THRASHED}}, {}, 4},
        {"one awesome iron battlesuit", {{IRON, BATTLESUIT, AWESOME}}, {}, 4},
        // 1 + 0.5 + 2.7
        {"50 gold coins and a bronze tie", {{BRONZE, TIE, GOOD}}, {0, 50, 0, 0, 0, 0}, 4},
        // 1 + 1 + 3 + 4
        {"100 gold coins, iron and platinum",
         {{IRON, SHIRT, GOOD}, {PLATINUM, TIE, GOOD}},
         {0, 100, 0, 0, 0, 0},
         9},
    };
    for (const CostCase& c : cases) {
        inventory.items = c.items;
        inventory.coins = c.coins;
        EXPECT_EQ(step_cost(), c.expected) << c.carried;
    }
}

struct DrainCase {
    std::int32_t life_before;
    std::int32_t amount;
    const char* expected_output;
    std::int32_t life_after;
};

using DrainLife = GameTest;

// A warning is written when the fall starts at or above its level and ends below it.
TEST_F(DrainLife, WarnsForEveryThresholdTheFallCrosses)
{
    const DrainCase cases[] = {
        {800, 1, "You are so hungry!\n", 799},
        {801, 1, "", 800},
        {800, 0, "", 800},
        {799, 1, "", 798},
        {799, 700, "You are famished!\n", 99},
        {799, 2000, "You are famished!\nYou are about to collapse any second!\n", -1201},
        {1000, 900, "You are so hungry!\nYou are famished!\n", 100},
        {900, 850, "You are so hungry!\nYou are famished!\nYou are about to collapse any second!\n",
         50},
        {150, 1, "You are famished!\n", 149},
        {151, 1, "", 150},
        {75, 10, "You are about to collapse any second!\n", 65},
        {70, 1, "You are about to collapse any second!\n", 69},
        {71, 1, "", 70},
        {10, 20, "", -10},
        {-10, 5, "", -15},
    };
    for (const DrainCase& c : cases) {
        life = c.life_before;
        drain_life(c.amount);
        EXPECT_EQ(output(), c.expected_output) << c.life_before << " lowered by " << c.amount;
        EXPECT_EQ(life, c.life_after) << c.life_before << " lowered by " << c.amount;
    }
}

// Life only falls, so a long walk down hears each warning exactly once.
TEST_F(DrainLife, EachWarningComesOncePerGame)
{
    for (int i = 0; i < 12; ++i) drain_life(100);
    EXPECT_EQ(output(),
              "You are so hungry!\nYou are famished!\nYou are about to collapse any second!\n");
    EXPECT_EQ(life, -200);
}

struct StepCase {
    Direction direction;
    std::int32_t x;
    std::int32_t y;
};

// North is one row up (y - 1), east one column on (x + 1).
constexpr StepCase step_cases[] = {
    {NORTH, 0, -1},
    {SOUTH, 0, 1},
    {WEST, -1, 0},
    {EAST, 1, 0},
};

class MovePlayer : public GameTest {
protected:
    // The player's cell and its four neighbours, laid out by hand.
    void lay_out(std::int32_t here_wall, std::array<std::int32_t, 4> neighbour_walls)
    {
        cell_at(maze, 0, 0, default_cell, NORTH).is_wall = here_wall;
        for (const StepCase& step : step_cases)
            cell_at(maze, step.x, step.y, default_cell, NORTH).is_wall =
                neighbour_walls[step.direction];
    }
};

TEST_F(MovePlayer, RockRefusesTheStepAndCostsNothing)
{
    for (std::int32_t rock : {2, 1, -1}) {
        lay_out(0, {rock, rock, rock, rock});
        inventory.items = {{PLATINUM, BATTLESUIT, AWESOME}};
        ItemPile carried = inventory;
        for (const StepCase& step : step_cases) {
            EXPECT_FALSE(move_player(step.direction));
            EXPECT_EQ(output(), "You cannot go that way.\n");
            EXPECT_EQ(life, START_LIFE);
            EXPECT_EQ(pos_x, 0);
            EXPECT_EQ(pos_y, 0);
            EXPECT_EQ(inventory, carried);
        }
    }
}

TEST_F(MovePlayer, AStepMovesOneCellAndPaysTheStepCost)
{
    for (const StepCase& step : step_cases) {
        reset_game_state();
        lay_out(0, {0, 0, 0, 0});
        inventory.items = {{IRON, SHIRT, GOOD}};  // a step costs 4
        EXPECT_TRUE(move_player(step.direction));
        EXPECT_EQ(output(), "");
        EXPECT_EQ(pos_x, step.x);
        EXPECT_EQ(pos_y, step.y);
        EXPECT_EQ(life, START_LIFE - 4);
    }
}

// Only the target counts: the walls around the player's own cell do not stop a step out.
TEST_F(MovePlayer, OnlyTheTargetCellDecides)
{
    lay_out(2, {2, 2, 2, 0});
    EXPECT_FALSE(move_player(NORTH));
    EXPECT_TRUE(move_player(EAST));
    EXPECT_EQ(output(), "You cannot go that way.\n");
    EXPECT_EQ(pos_x, 1);
    EXPECT_EQ(pos_y, 0);
    EXPECT_EQ(life, START_LIFE - 1);
}

TEST_F(MovePlayer, TheStepPaysAfterMovingAndWarnsOfHunger)
{
    lay_out(0, {0, 0, 0, 0});
    life = 801;
    inventory.items = {{PLATINUM, BATTLESUIT, AWESOME}};  // a step costs 5
    EXPECT_TRUE(move_player(SOUTH));
    EXPECT_EQ(output(), "You are so hungry!\n");
    EXPECT_EQ(life, 796);
}

// A step never ends the game itself, and life may go below zero on the way.
TEST_F(MovePlayer, AStepIsTakenInFullEvenWhenItStarves)
{
    lay_out(0, {0, 0, 0, 0});
    life = 3;
    inventory.items = {{PLATINUM, BATTLESUIT, AWESOME}};
    EXPECT_TRUE(move_player(WEST));
    EXPECT_EQ(pos_x, -1);
    EXPECT_EQ(life, -2);
}

// A target that was never revealed is made from the all-zero cell with the
// code of north, whichever way the step goes.
TEST_F(MovePlayer, AnUnrevealedTargetIsMadeFromTheDefaultCell)
{
    for (const StepCase& step : step_cases) {
        reset_game_state();
        move_player(step.direction);
        const MazeCell* made = find_cell(maze, step.x, step.y);
        ASSERT_NE(made, nullptr);
        Maze scratch;
        const MazeCell& expected = cell_at(scratch, step.x, step.y, default_cell, NORTH);
        EXPECT_EQ(made->is_wall, expected.is_wall);
        EXPECT_EQ(made->heading, expected.heading);
        EXPECT_EQ(made->adjective, expected.adjective);
        EXPECT_EQ(made->chest_strength, expected.chest_strength);
        EXPECT_EQ(made->contents, expected.contents);
    }
}

}  // namespace
}  // namespace starveling::testing
