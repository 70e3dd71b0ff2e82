// The game's lifetime around the dispatch table: start, one line after another, the end.
#include "control/session.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <new>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "control/actions.h"
#include "control/commands.h"
#include "control/completion.h"
#include "core/bytes.h"
#include "core/checksum.h"
#include "core/console.h"
#include "game/game_over.h"
#include "game/reach.h"
#include "game/state.h"
#include "maze/store.h"
#include "views/look.h"

namespace starveling {

SessionState active_session;

namespace {

// What the console captures is the active game's own output from the start.
[[maybe_unused]] const bool output_handed_over =
    (console_keep_output_in(active_session.output), true);

// The first bytes of a saved game; a change to what is saved changes the last word.
// Behind them, the CRC-32 of all that follows.
constexpr std::string_view SAVED_GAME_KIND = "starveling game ";
constexpr std::string_view SAVED_GAME_MAGIC = "starveling game 2\n";

void show_greeting() { out_line("Welcome to the death trap.\n"); }

// A game that is over repeats nothing, so the last command's memory, as large
// as the longest line played, goes back at once rather than at exit.
void finish()
{
    active_session.exit_code = game_over();
    active_session.over = true;
    std::string{}.swap(active_session.last_command);
}

// Hunger ends the game as soon as life falls below 1; otherwise the game waits
// for the next line behind the prompt.
void prompt_or_finish()
{
    if (starved()) {
        finish();
        return;
    }
    // Every command prompts, so the prompt is put together in place, without
    // printf or a string: "[life:", the number, "]> ".
    constexpr std::string_view open = "[life:";
    constexpr std::string_view close = "]> ";
    std::array<char, open.size() + 11 + close.size()> prompt{};
    char* end = std::copy(open.begin(), open.end(), prompt.data());
    end = std::to_chars(end, prompt.data() + prompt.size(), life).ptr;
    end = std::copy(close.begin(), close.end(), end);
    out_prompt({prompt.data(), static_cast<std::size_t>(end - prompt.data())});
}

// last_command is the line's one copy. A line that fit in memory once may not fit
// twice, and then the game ends as on a failure of input: the report needs little
// memory.
bool remember_or_recall(std::string_view& line)
{
    if (line == "!") {
        line = active_session.last_command;
        return true;
    }
    try {
        active_session.last_command = line;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace

void session_start()
{
    // What was printed before the start is still the player's to take.
    SessionState fresh;
    fresh.output = std::move(active_session.output);
    active_session = std::move(fresh);
    show_greeting();
    show_help();
    show_look_view();
    prompt_or_finish();
}

void session_play_line(std::string_view line)
{
    if (active_session.over) return;
    if (!remember_or_recall(line) || !dispatch_command(line)) {
        finish();
        return;
    }
    prompt_or_finish();
}

void session_end_input()
{
    if (!active_session.over) finish();
}

bool session_over() { return active_session.over; }

bool session_playing() { return !active_session.over && !starved(); }

int session_exit_code() { return active_session.exit_code; }

SessionStanding session_standing()
{
    double worth = carried_worth();
    return {life, pos_x, pos_y, worth, worth_survives(worth)};
}

std::vector<std::string> session_actions()
{
    if (!session_playing()) return {};
    return valid_actions();
}

std::vector<std::string> session_completions(std::string_view typed)
{
    if (active_session.over) return {};
    return complete_command(typed).candidates;
}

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

// What the game has printed is in its session already (core/console.h): both
// records change hands whole, their buffers with them, and nothing is flushed.
// The session is traded member by member: a swap of the whole record moves
// each string three times, through a temporary, where string::swap trades
// their buffers once.
void swap_active_game(SavedGame& saved) noexcept
{
    swap_game_state(saved.state);
    // Naming every member fails to compile when the session gains one, until it is traded here.
    auto& [last_command, over, exit_code, output] = active_session;
    last_command.swap(saved.session.last_command);
    std::swap(over, saved.session.over);
    std::swap(exit_code, saved.session.exit_code);
    output.swap(saved.session.output);
}

SavedGame copy_saved_game(const SavedGame& saved)
{
    return {copy_game_state(saved.state), saved.session};
}

std::string saved_game_bytes(const SavedGame& saved)
{
    // Naming every member fails to compile when the session gains one, until it
    // is placed here. The output not taken yet is the front's, not the game's.
    [[maybe_unused]] const auto& [last_command, over, exit_code, output] = saved.session;
    std::string out(SAVED_GAME_MAGIC);
    put_u32(out, 0);  // the checksum, once what it sums is there
    // Most cells hold nothing: then a cell is 44 bytes, and its chunk's head is shared.
    out.reserve(out.size() + 128 + last_command.size() + 48 * cell_count(saved.state.maze));
    put_text(out, last_command);
    put_u32(out, over ? 1 : 0);
    put_i32(out, exit_code);
    put_game_state(out, saved.state);
    // Another world's number follows the game; world 0's bytes end before it,
    // as they did before there were worlds.
    if (saved.state.maze.world != 0) put_u32(out, saved.state.maze.world);
    std::string checksum;
    put_u32(checksum, crc32(std::string_view(out).substr(SAVED_GAME_MAGIC.size() + 4)));
    out.replace(SAVED_GAME_MAGIC.size(), 4, checksum);
    return out;
}

namespace {

// The session's own fields, as the loop leaves them: a game over has said its
// last word and forgotten its last command, one going on has no exit code yet.
void read_session_fields(ByteReader& reader, SessionState& session)
{
    // As in saved_game_bytes, every member named; the output starts empty.
    [[maybe_unused]] auto& [last_command, over, exit_code, output] = session;
    last_command = read_text(reader);
    std::uint32_t over_word = read_u32(reader);
    if (over_word > 1) refuse(reader, "whether the game is over is neither yes nor no");
    over = over_word == 1;
    exit_code = read_i32(reader);
    if (exit_code != 0 && !(over && exit_code == 1))
        refuse(reader, "an exit code the game never gives");
    if (over && !last_command.empty()) refuse(reader, "a game over still remembers a last command");
}

// The bytes after the header, if the header is this version's and its checksum holds.
std::optional<std::string_view> checked_body(std::string_view bytes, std::string_view& refusal)
{
    if (!bytes.starts_with(SAVED_GAME_MAGIC)) {
        refusal = bytes.starts_with(SAVED_GAME_KIND)
                      ? "a saved game of another version of the game; this one reads version 2"
                      : "not a saved starveling game";
        return std::nullopt;
    }
    ByteReader header{bytes.substr(SAVED_GAME_MAGIC.size()), false, {}};
    std::uint32_t checksum = read_u32(header);
    if (header.failed) {
        refusal = header.refusal;
        return std::nullopt;
    }
    if (crc32(header.rest) != checksum) {
        refusal = "the checksum does not match: the bytes were changed or cut short";
        return std::nullopt;
    }
    return header.rest;
}

}  // namespace

SavedGameRead saved_game_from_bytes(std::string_view bytes)
{
    SavedGameRead read;
    std::optional<std::string_view> body = checked_body(bytes, read.refusal);
    if (!body) return read;
    ByteReader reader{*body, false, {}};
    SavedGame saved;
    read_session_fields(reader, saved.session);
    saved.state = read_game_state(reader);
    if (!reader.failed && !reader.rest.empty()) {
        saved.state.maze.world = read_u32(reader);
        // World 0 is written by leaving the number out, so that its bytes are one.
        if (!reader.failed && saved.state.maze.world == 0)
            refuse(reader, "a world number of 0, which is written by leaving it out");
    }
    if (!reader.failed && !reader.rest.empty())
        refuse(reader, "bytes follow the end of the saved game");
    if (reader.failed) {
        read.refusal = reader.refusal;
        return read;
    }
    read.refusal = unreachable_state(saved.state, saved.session.over);
    if (read.refusal.empty()) read.game = std::move(saved);
    return read;
}

}  // namespace starveling
