// The game a line at a time through the session, and games held apart: each goes on as if alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "control/actions.h"
#include "control/session.h"
#include "game/state.h"
#include "maze/store.h"
#include "support/game_fixture.h"
#include "support/run_game.h"

namespace starveling::testing {
namespace {

const char* const GAMES[] = {"first_steps", "chest_loot", "get_drop", "starved", "starved_to_zero"};

std::string game_file(const std::string& name) { return read_file(test_data("games/" + name)); }

// The lines the console would read from a script: each ended by a line feed. A
// last line cut off by the end of input is never played.
std::vector<std::string> script_lines(std::string_view script)
{
    std::vector<std::string> lines;
    for (std::size_t end; (end = script.find('\n')) != std::string_view::npos;) {
        lines.emplace_back(script.substr(0, end));
        script.remove_prefix(end + 1);
    }
    return lines;
}

// One recorded game played a step at a time: what each call printed, in order.
struct SteppedGame {
    explicit SteppedGame(std::vector<std::string> script) : lines(std::move(script)) {}
    std::vector<std::string> lines;
    std::size_t next = 0;
    std::string printed;
};

class Session : public GameTest {
protected:
    // Plays the active game's next line, or ends its input when none are left.
    static std::string step(SteppedGame& game)
    {
        if (game.next < game.lines.size())
            session_play_line(game.lines[game.next++]);
        else
            session_end_input();
        return output();
    }
};

// Each call leaves the output where a reader waiting for the game would stop:
// at the prompt, or at the end of the report; the calls together print the
// recording exactly.
TEST_F(Session, EveryRecordedGameStepByStepIsItsRecording)
{
    for (const char* name : GAMES) {
        SCOPED_TRACE(name);
        reset_game_state();
        SteppedGame game(script_lines(game_file(std::string(name) + ".in")));
        session_start();
        game.printed = output();
        EXPECT_TRUE(game.printed.ends_with("[life:1000]> "));
        while (!session_over()) {
            std::string reply = step(game);
            EXPECT_TRUE(reply.ends_with("]> ") != session_over()) << reply;
            if (session_over()) {
                EXPECT_TRUE(reply.ends_with("ratio.\n") || reply.ends_with(";)\n"));
            }
            game.printed += reply;
        }
        EXPECT_EQ(game.printed, game_file(std::string(name) + ".out"));
        EXPECT_EQ(session_exit_code(), 0);
    }
}

// After the end nothing more is played or printed, whatever comes.
TEST_F(Session, AGameOverStaysOverAndSilent)
{
    session_start();
    session_play_line("quit");
    ASSERT_TRUE(session_over());
    output();
    for (std::string_view line : {"n", "quit", "!"}) session_play_line(line);
    session_end_input();
    EXPECT_EQ(output(), "");
    EXPECT_EQ(pos_y, 0);
}

// "!" repeats the game's own last command, not the one another game played in between.
TEST_F(Session, TwoGamesInTurnEachGiveTheirRecording)
{
    struct Held {
        SavedGame saved;
        SteppedGame game;
    };
    Held held[2] = {{{}, SteppedGame(script_lines(game_file("first_steps.in")))},
                    {{}, SteppedGame(script_lines(game_file("chest_loot.in")))}};
    for (Held& each : held) {
        swap_active_game(each.saved);
        session_start();
        each.game.printed = output();
        swap_active_game(each.saved);
    }
    for (bool playing = true; playing;) {
        playing = false;
        for (Held& each : held) {
            swap_active_game(each.saved);
            if (!session_over()) {
                each.game.printed += step(each.game);
                playing = true;
            }
            swap_active_game(each.saved);
        }
    }
    EXPECT_EQ(held[0].game.printed, game_file("first_steps.out"));
    EXPECT_EQ(held[1].game.printed, game_file("chest_loot.out"));
}

// A copy made halfway goes on exactly as the original does, and playing either
// leaves the other as it was: it holds no cell, pile or number of the other.
TEST_F(Session, ACopyGoesOnAloneAndAlike)
{
    const std::vector<std::string> lines = script_lines(game_file("chest_loot.in"));
    const std::string recording = game_file("chest_loot.out");
    SavedGame original;
    swap_active_game(original);
    session_start();
    SteppedGame game(lines);
    game.printed = output();
    for (int i = 0; i < 12; ++i) game.printed += step(game);
    swap_active_game(original);

    SavedGame copy = copy_saved_game(original);
    const std::size_t cells = cell_count(copy.state.maze);
    const std::int32_t life_then = copy.state.life;
    SteppedGame copied = game;

    swap_active_game(original);
    while (!session_over()) game.printed += step(game);
    swap_active_game(original);
    EXPECT_EQ(game.printed, recording);
    EXPECT_EQ(cell_count(copy.state.maze), cells);
    EXPECT_EQ(copy.state.life, life_then);
    EXPECT_FALSE(copy.session.over);

    swap_active_game(copy);
    while (!session_over()) copied.printed += step(copied);
    swap_active_game(copy);
    EXPECT_EQ(copied.printed, recording);
}

// Every cell of a copy is its own, with the same contents.
TEST_F(Session, ACopiedMazeHasEqualCellsOfItsOwn)
{
    session_start();
    for (std::string_view line : {"n", "pry", "pry", "pry", "e", "s", "e"}) session_play_line(line);
    output();
    const Maze copy = copy_maze(maze);
    ASSERT_EQ(cell_count(copy), cell_count(maze));
    std::size_t compared = 0;
    for_each_cell(maze, [&](std::int32_t x, std::int32_t y, const MazeCell& cell) {
        const MazeCell* twin = find_cell(copy, x, y);
        ASSERT_NE(twin, nullptr);
        EXPECT_NE(twin, &cell);
        EXPECT_EQ(twin->is_wall, cell.is_wall);
        EXPECT_EQ(twin->chest_strength, cell.chest_strength);
        EXPECT_EQ(twin->adjective, cell.adjective);
        EXPECT_EQ(twin->contents, cell.contents);
        ++compared;
    });
    EXPECT_EQ(compared, cell_count(maze));
}

// The generator's state belongs to the game: one set aside keeps its own.
TEST_F(Session, TheRandomStateTravelsWithItsGame)
{
    SavedGame saved;
    saved.state.random = 12345;
    random_restore(678);
    swap_active_game(saved);
    EXPECT_EQ(random_state(), 12345u);
    EXPECT_EQ(saved.state.random, 678u);
    swap_active_game(saved);
    EXPECT_EQ(random_state(), 678u);
}

// What a program reads between lines is what the report says at the end:
// chest_loot ends at +2, +0 (the row printed negated), with life 936 and a load
// worth 2002.88 gold, which does not survive.
TEST_F(Session, TheStandingIsWhatTheReportSays)
{
    session_start();
    for (const std::string& line : script_lines(game_file("chest_loot.in")))
        session_play_line(line);
    SessionStanding standing = session_standing();
    EXPECT_EQ(standing.life, 936);
    EXPECT_EQ(standing.x, 2);
    EXPECT_EQ(standing.y, 0);
    char worth[32];
    std::snprintf(worth, sizeof worth, "%.2f", standing.worth);
    EXPECT_STREQ(worth, "2002.88");
    EXPECT_FALSE(standing.survives);
    session_end_input();
    EXPECT_NE(output().find("worth 2002.88 gold"), std::string::npos);
}

// The player acts while the game goes on: not once it is over, whatever life
// is left, and not in a game that has starved before the loop could end it.
TEST_F(Session, ThePlayerActsUntilTheGameIsOverOrStarved)
{
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        bool end_input;
        std::int32_t life;  // set after the lines; 0 leaves it as played
        bool playing;
    };
    const std::vector<Case> cases{
        {"a fresh game", {}, false, 0, true},
        {"on its last point of life", {}, false, 1, true},
        {"after a step", {"n"}, false, 0, true},
        {"after quit", {"quit"}, false, 0, false},
        {"after the end of input", {}, true, 0, false},
        {"starved, not yet ended", {}, false, -4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_game_state();
        session_start();
        for (const std::string& line : c.lines) session_play_line(line);
        if (c.end_input) session_end_input();
        if (c.life != 0) life = c.life;
        EXPECT_EQ(session_playing(), c.playing);
        EXPECT_EQ(session_actions().empty(), !c.playing);
    }
}

// "quit" and the end of input leave life, and the game would still list what
// it could do; the session lists nothing once the game is over.
TEST_F(Session, AGameOverHasNoActionsThoughLifeIsLeft)
{
    for (bool by_quit : {true, false}) {
        reset_game_state();
        session_start();
        EXPECT_EQ(session_actions(), valid_actions());
        EXPECT_FALSE(session_actions().empty());
        if (by_quit)
            session_play_line("quit");
        else
            session_end_input();
        EXPECT_TRUE(session_actions().empty());
        EXPECT_FALSE(valid_actions().empty());
    }
}

}  // namespace
}  // namespace starveling::testing
