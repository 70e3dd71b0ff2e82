// The ordered dispatch table: what each command line runs, and the words completion offers.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "maze/cell.h"

namespace starveling {

// Runs one line through the dispatch table, views included. Returns false for
// a line that ends the game ("quit"), which then runs nothing.
bool dispatch_command(std::string_view line);
void show_help();

// How a literal is compared with the line: the whole line, or its start.
enum class Match { EXACT, PREFIX };
// What the name after a command refers to, for completing it.
enum class Names { NONE, LYING_HERE, ALL_LYING_HERE, CARRIED, SEEN };

// When a command is among the valid actions by the shortest way of typing it;
// the steps and the commands that name things are offered by their own rules.
enum class Offer { NEVER, ALWAYS, BEFORE_CLOSED_CHEST };

// One way of typing a command: a command that takes a name ends its literal
// where the name begins, blank included ("get ").
struct CommandWord {
    std::string_view literal;
    Match match;
    Names names;
};
// Every literal the game answers, in the order they are tried.
const std::vector<CommandWord>& command_words();
// The shortest line of each row offered so, in the table's order.
const std::vector<std::string_view>& offered_commands(Offer offer);
// The shortest line that steps that way ("n").
std::string_view step_command(Direction direction);
// The first literal, in the order they are tried, that names things so ("get ").
std::string_view first_command_naming(Names names);
// The word a line runs as: the first that matches it, as the loop tries them.
std::optional<CommandWord> command_for(std::string_view line);

}  // namespace starveling
