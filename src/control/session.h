// One game played a line at a time: what every front drives, the console program among them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/state.h"

namespace starveling {

// Plays the start of the active game, whose state must be as a fresh process has
// it: the greeting, the help, the look view and the first prompt. The session's
// own state (the last command, whether the game is over) starts afresh here.
void session_start();
// Plays one command line, given without its line end: the reply and the next
// prompt, or, when the line ends the game, the reply and the final report.
void session_play_line(std::string_view line);
// The input has ended, or can no longer be read: the final report, unless the
// game is over already.
void session_end_input();
bool session_over();
// Whether the player can act now: the game is not over and has not starved.
// A game ended by "quit" or by the end of its input still has life left, and
// one that starved ends before its next prompt.
bool session_playing();
// Once the game is over: 0 when the final report was written, 1 when it was not.
int session_exit_code();

// What a program playing the game reads between lines: where the player
// stands, and what the things carried are worth as the final report values
// them, and whether that worth survives.
struct SessionStanding {
    std::int32_t life;
    std::int32_t x;
    std::int32_t y;
    double worth;
    bool survives;
};
SessionStanding session_standing();
// valid_actions() while the player can act; nothing once the game is over.
std::vector<std::string> session_actions();
// What Tab offers for the text before the cursor while the game goes on;
// nothing once it is over, as there is no prompt to type at.
std::vector<std::string> session_completions(std::string_view typed);

// Plays one whole game on the console and returns the process exit code: the
// session, fed by the console's reading and flushing.
int command_loop();

// The session's own state beside the game's: the last command, for "!",
// whether the game is over and how it ended, and what the game has printed
// that its player has not taken yet (the console keeps it here while it
// captures, core/console.h). A new one is a game not yet started.
struct SessionState {
    std::string last_command;
    bool over = false;
    int exit_code = 0;
    std::string output;
};

// The session of the game being played.
extern SessionState active_session;

// A game held apart from the one being played: its state and its session's. A
// new one is a game as a fresh process starts it, not yet started.
struct SavedGame {
    GameState state;
    SessionState session;
};

// Trades the held game for the active one in constant time; several games live in
// one process this way, one of them active at a time. Buffers change hands and
// nothing is allocated or flushed, so a trade cannot fail.
void swap_active_game(SavedGame& saved) noexcept;
// A copy that goes on exactly as the original would and shares nothing with it.
SavedGame copy_saved_game(const SavedGame& saved);
// The held game as bytes that saved_game_from_bytes turns back into a game
// that goes on exactly as this one would, behind a header with the format's
// version and a checksum of the rest.
std::string saved_game_bytes(const SavedGame& saved);
// A game read back, or, when there is none, why: the bytes were cut or
// changed, another version of the game wrote them, or they hold a game no
// started game reaches (game/reach.h says what one can).
struct SavedGameRead {
    std::optional<SavedGame> game;
    std::string_view refusal;  // words for whoever handed the bytes over; empty with a game
};
SavedGameRead saved_game_from_bytes(std::string_view bytes);

}  // namespace starveling
