// The dispatch table and the loop around it.
#include "control/commands.h"

#include <array>
#include <optional>
#include <string_view>

#include "core/console.h"
#include "game/chest.h"
#include "game/get_drop.h"
#include "game/movement.h"
#include "game/state.h"
#include "views/inventory.h"
#include "views/look.h"
#include "views/look_at.h"

namespace starveling {

namespace {

// What the loop shows after a command before it prompts again, or that the game ends.
enum class AfterCommand { PROMPT, LOOK_VIEW, HELP_AND_LOOK_VIEW, END_GAME };

using Action = AfterCommand (*)(std::string_view rest);

// One way to write a command and what it does. The first literal is the one given to programs,
// through offered_commands and step_command; the others are only understood when typed. Literals
// fill the array from the front, as match_row stops at the first empty one.
struct CommandRow {
    Match match;
    std::array<std::string_view, 4> literals;  // unused slots stay empty
    // Which things may be named after the literal; NONE for a command that names nothing.
    Names names;
    // Also an index: offered_commands keeps one list for each value.
    Offer offer;
    // Gets what follows the matched literal, which is nothing for an EXACT row.
    Action action;
};

// A step that was taken shows the new surroundings; one that was not goes straight back to the
// prompt.
AfterCommand after_step(bool taken)
{
    return taken ? AfterCommand::LOOK_VIEW : AfterCommand::PROMPT;
}

// One instance a direction, so the table's rows tell which way they step.
template <Direction direction>
AfterCommand step(std::string_view /*rest*/)
{
    return after_step(move_player(direction));
}

// Indexed by Direction, so the entry at each direction's value must step that way; step_command
// finds the table's row by comparing with these pointers.
constexpr std::array<Action, 4> step_actions{step<NORTH>, step<SOUTH>, step<WEST>, step<EAST>};

// Returns the outcome along with printing, so that a row of the table can refuse in a single
// expression.
AfterCommand refuse(std::string_view message)
{
    out_line(message);
    return AfterCommand::PROMPT;
}

// Rows are tried from the top; the first that matches is the only one run.
// "look in " must stay above "look ", which would otherwise swallow it. The
// rows offered always are offered in the table's order: "l", "i", "quit".
// clang-format off
const std::array<CommandRow, 22> command_table{{
    {Match::EXACT, {"l", "look"}, Names::NONE, Offer::ALWAYS, [](std::string_view) { return AfterCommand::LOOK_VIEW; }},
    {Match::EXACT, {"i", "inv", "inventory"}, Names::NONE, Offer::ALWAYS, [](std::string_view) { show_inventory(); return AfterCommand::PROMPT; }},
    {Match::EXACT, {"n", "north", "go n", "go north"}, Names::NONE, Offer::NEVER, step<NORTH>},
    {Match::EXACT, {"s", "south", "go s", "go south"}, Names::NONE, Offer::NEVER, step<SOUTH>},
    {Match::EXACT, {"w", "west", "go w", "go west"}, Names::NONE, Offer::NEVER, step<WEST>},
    {Match::EXACT, {"e", "east", "go e", "go east"}, Names::NONE, Offer::NEVER, step<EAST>},
    {Match::EXACT, {"sw", "nw", "se", "ne"}, Names::NONE, Offer::NEVER, [](std::string_view) { return refuse("The concept of diagonal movements makes you squeasy."); }},
    {Match::PREFIX, {"wear", "wield"}, Names::NONE, Offer::NEVER, [](std::string_view) { return refuse("You are scavenging for survival and not playing an RPG character."); }},
    {Match::PREFIX, {"la "}, Names::SEEN, Offer::NEVER, [](std::string_view rest) { look_at(rest, false); return AfterCommand::PROMPT; }},
    {Match::PREFIX, {"look at "}, Names::SEEN, Offer::NEVER, [](std::string_view rest) { look_at(rest, false); return AfterCommand::PROMPT; }},
    {Match::PREFIX, {"look in "}, Names::SEEN, Offer::NEVER, [](std::string_view rest) { look_at(rest, true); return AfterCommand::PROMPT; }},
    {Match::PREFIX, {"look "}, Names::SEEN, Offer::NEVER, [](std::string_view rest) { look_at(rest, false); return AfterCommand::PROMPT; }},
    {Match::PREFIX, {"l at "}, Names::SEEN, Offer::NEVER, [](std::string_view rest) { look_at(rest, false); return AfterCommand::PROMPT; }},
    {Match::PREFIX, {"l in "}, Names::SEEN, Offer::NEVER, [](std::string_view rest) { look_at(rest, true); return AfterCommand::PROMPT; }},
    {Match::PREFIX, {"l "}, Names::SEEN, Offer::NEVER, [](std::string_view rest) { look_at(rest, false); return AfterCommand::PROMPT; }},
    {Match::EXACT, {"open", "open chest", "pry"}, Names::NONE, Offer::BEFORE_CLOSED_CHEST, [](std::string_view) { pry_chest(); return AfterCommand::PROMPT; }},
    {Match::EXACT, {"ga"}, Names::NONE, Offer::NEVER, [](std::string_view) { cmd_get("all"); return AfterCommand::PROMPT; }},
    {Match::PREFIX, {"ga "}, Names::ALL_LYING_HERE, Offer::NEVER, [](std::string_view rest) { cmd_get_all(rest); return AfterCommand::PROMPT; }},
    {Match::PREFIX, {"get "}, Names::LYING_HERE, Offer::NEVER, [](std::string_view rest) { cmd_get(rest); return AfterCommand::PROMPT; }},
    {Match::PREFIX, {"drop "}, Names::CARRIED, Offer::NEVER, [](std::string_view rest) { cmd_drop(rest); return AfterCommand::PROMPT; }},
    {Match::EXACT, {"help", "what", "?"}, Names::NONE, Offer::NEVER, [](std::string_view) { return AfterCommand::HELP_AND_LOOK_VIEW; }},
    {Match::EXACT, {"quit"}, Names::NONE, Offer::ALWAYS, [](std::string_view) { return AfterCommand::END_GAME; }},
}};
// clang-format on

bool matches(Match match, std::string_view literal, std::string_view line)
{
    // A prefix ends where its literal does: "get " has a blank, so "get" alone does not match,
    // while "wear" has none and also takes "wearing". Case counts.
    return match == Match::EXACT ? line == literal : line.starts_with(literal);
}

// Returns the length of the matched literal, or nothing. A literal is never
// empty, so one whose first byte differs is passed over without a compare:
// a program plays a line at every step.
std::optional<std::size_t> match_row(const CommandRow& row, std::string_view line)
{
    for (std::string_view literal : row.literals) {
        // More than a shortcut: every line starts with an empty string, so an unused slot in a
        // PREFIX row would match anything.
        if (literal.empty()) break;
        // The test for an empty line comes first, since line[0] must not be read then.
        if (line.empty() || line[0] != literal[0]) continue;
        if (matches(row.match, literal, line)) return literal.size();
    }
    return std::nullopt;
}

AfterCommand run_line(std::string_view line)
{
    // "look at lamp" fails "l" and "look" as exact words, passes by "la ", and stops at "look at "
    // with "lamp" as the rest. "look lamp" goes on past "look in " to "look ".
    for (const CommandRow& row : command_table) {
        if (auto length = match_row(row, line)) return row.action(line.substr(*length));
    }
    // Reached by an empty line too, as no literal matches one.
    out_line("what?");
    return AfterCommand::PROMPT;
}

}  // namespace

// The text is written by hand and not built from the table, so a command added there has to be
// added here as well.
void show_help()
{
    out_line(
        "Available commands:\n\tl/look\n\tla/look at <item>\n\tn/s/w/e for moving\n"
        "\tget <item>/get all/ga for short,\n\tdrop <item>/drop all\n\ti/inv/inventory\n"
        "\tquit\n\thelp\n\nYou are starving. You are trying to find enough stuff to sell\n"
        "for food before you die. Beware, food is very expensive here.\n");
}

// The table flattened to one entry for each literal, in the same order, so the first match found
// here belongs to the row that run_line would run. Built at the first call; the views point at
// string literals and stay good for the whole run.
const std::vector<CommandWord>& command_words()
{
    static const std::vector<CommandWord> words = [] {
        std::vector<CommandWord> all;
        for (const CommandRow& row : command_table) {
            for (std::string_view literal : row.literals)
                if (!literal.empty()) all.push_back({literal, row.match, row.names});
        }
        return all;
    }();
    return words;
}

const std::vector<std::string_view>& offered_commands(Offer offer)
{
    // Sorts the rows by their offer, the enum's value being the index, so there must be as many
    // lists as values. The order of the table is kept within each list.
    static const std::array<std::vector<std::string_view>, 3> offered = [] {
        std::array<std::vector<std::string_view>, 3> lines;
        for (const CommandRow& row : command_table)
            lines[static_cast<std::size_t>(row.offer)].push_back(row.literals[0]);
        return lines;
    }();
    return offered[static_cast<std::size_t>(offer)];
}

std::string_view step_command(Direction direction)
{
    // Each direction has its own instance of step, so its address marks the row: NORTH finds "n".
    // A direction without a row gives an empty view.
    for (const CommandRow& row : command_table)
        if (row.action == step_actions[direction]) return row.literals[0];
    return {};
}

// Gives "la " for SEEN, "get " for LYING_HERE and "drop " for CARRIED. The trailing blank is part
// of the literal, so a caller makes a whole line by adding the name. Moving rows in the table can
// change which word is found.
std::string_view first_command_naming(Names names)
{
    for (const CommandWord& word : command_words())
        if (word.names == names) return word.literal;
    return {};
}

// Tells which command a line would run without running it; nothing where run_line would answer
// "what?".
std::optional<CommandWord> command_for(std::string_view line)
{
    for (const CommandWord& word : command_words())
        if (matches(word.match, word.literal, line)) return word;
    return std::nullopt;
}

// Runs one line and returns whether the game goes on; only the quit row ends it. An unknown line
// or a refused command still returns true.
bool dispatch_command(std::string_view line)
{
    AfterCommand after = run_line(line);
    if (after == AfterCommand::END_GAME) return false;
    // Help passes both tests: the text is shown first and the look view after it. PROMPT passes
    // neither, as its action has already printed what there was to say.
    if (after == AfterCommand::HELP_AND_LOOK_VIEW) show_help();
    if (after != AfterCommand::PROMPT) show_look_view();
    return true;
}

}  // namespace starveling
