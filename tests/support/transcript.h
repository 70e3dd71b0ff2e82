// Reading a game's output back: the fixed start-up texts, the turns between prompts, the look view's shape.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace starveling::testing {

// The greeting as printed: its own line end plus the one appended.
inline constexpr std::string_view GREETING = "Welcome to the death trap.\n\n";
// The command list as printed, with the line end appended after its last line.
inline constexpr std::string_view HELP =
    "Available commands:\n\tl/look\n\tla/look at <item>\n\tn/s/w/e for moving\n"
    "\tget <item>/get all/ga for short,\n\tdrop <item>/drop all\n\ti/inv/inventory\n"
    "\tquit\n\thelp\n\nYou are starving. You are trying to find enough stuff to sell\n"
    "for food before you die. Beware, food is very expensive here.\n\n";

// The final report of a game that ends at once, carrying nothing, with full life.
inline constexpr const char* EMPTY_HANDED_REPORT =
    "byebye\n"
    "[life:1000] Game over\n"
    "You managed to collect stuff worth 0.00 gold.\n"
    "With all your possessions, you purchase only hungry dreams. You consume your reward eagerly.\n"
    "YOU DID NOT SURVIVE. Hint: Learn to judge the value/weight ratio.\n";

// What followed one prompt, up to the next prompt or the end of the output.
struct Turn {
    std::int32_t life;
    std::string output;
};

struct Transcript {
    std::string startup;  // everything before the first prompt
    std::vector<Turn> turns;
};

// Splits at every "[life:N]> ". Nothing else the game prints contains that.
Transcript split_transcript(std::string_view output);

// Checks that the text is exactly one look view: nine map rows of eleven
// glyphs with the player in the middle, each beside a text line or closed by
// " |", the tunnel line at the given position (as printed, e.g. " +0, +1"),
// and the exits line. Lines past the ninth carry a blank field instead of a row.
::testing::AssertionResult is_look_view(std::string_view text, std::string_view position);

// The text lines of a look view, without the map column; empty when it has not the shape.
std::vector<std::string> look_view_texts(std::string_view text);
// The nine map rows of a look view; empty when it has not the shape.
std::vector<std::string> look_view_rows(std::string_view text);

}  // namespace starveling::testing
