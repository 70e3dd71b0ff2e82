// The game's lifetime around the dispatch table: start, one line after another, the end.
#include "control/session.h"

#include <new>
#include <string>
#include <utility>

#include "control/commands.h"
#include "core/console.h"
#include "game/game_over.h"
#include "game/state.h"
#include "views/look.h"

namespace starveling {

namespace {

// The loop's own state, beside the game's process-wide objects.
struct Session {
    std::string last_command;
    bool over = false;
    int exit_code = 0;
};

Session session;

void show_greeting() { out_line("Welcome to the death trap.\n"); }

// A game that is over repeats nothing, so the last command's memory, as large
// as the longest line played, goes back at once rather than at exit.
void finish()
{
    session.exit_code = game_over();
    session.over = true;
    std::string{}.swap(session.last_command);
}

// Hunger ends the game as soon as life falls below 1; otherwise the game waits
// for the next line behind the prompt.
void prompt_or_finish()
{
    if (life < 1) {
        finish();
        return;
    }
    // Every command prompts, so the prompt is put together without printf.
    std::string prompt = "[life:";
    prompt += std::to_string(life);
    prompt += "]> ";
    out_prompt(prompt);
}

// last_command is the line's one copy. A line that fit in memory once may not fit
// twice, and then the game ends as on a failure of input: the report needs little
// memory.
bool remember_or_recall(std::string_view& line)
{
    if (line == "!") {
        line = session.last_command;
        return true;
    }
    try {
        session.last_command = line;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace

void session_start()
{
    session = Session{};
    show_greeting();
    show_help();
    show_look_view();
    prompt_or_finish();
}

void session_play_line(std::string_view line)
{
    if (session.over) return;
    if (line == QUIT_COMMAND || !remember_or_recall(line)) {
        finish();
        return;
    }
    dispatch_command(line);
    prompt_or_finish();
}

void session_end_input()
{
    if (!session.over) finish();
}

bool session_over() { return session.over; }

int session_exit_code() { return session.exit_code; }

// A failed write to the console ends the game too, since nobody can read it any
// more and it must not run on unseen.
int command_loop()
{
    session_start();
    std::string_view line;
    while (!session_over()) {
        if (console_flush_before_read() && console_read_line(line))
            session_play_line(line);
        else
            session_end_input();
    }
    return session_exit_code();
}

void swap_active_game(SavedGame& saved)
{
    swap_game_state(saved.state);
    std::swap(session.last_command, saved.last_command);
    std::swap(session.over, saved.over);
    std::swap(session.exit_code, saved.exit_code);
}

SavedGame copy_saved_game(const SavedGame& saved)
{
    return {copy_game_state(saved.state), saved.last_command, saved.over, saved.exit_code};
}

}  // namespace starveling
