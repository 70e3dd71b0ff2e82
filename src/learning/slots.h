// A fixed action space: numbered slots, each naming at most one valid action at any moment.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "learning/observation.h"

namespace starveling {

// The four steps, open, get all, drop all, l, i and quit; then "get" of the
// j-th thing lying here and "drop" of the j-th thing carried, j below
// SLOT_THINGS, the things in their one order (items/things.h), which
// valid_actions() lists them in too: row j of an observation's things here
// (or carried) is what "get #j" ("drop #j") moves.
inline constexpr std::size_t SLOT_THINGS = OBSERVED_THINGS;
inline constexpr std::size_t SLOT_FIXED = 10;
inline constexpr std::size_t SLOT_FIRST_GET = SLOT_FIXED;
inline constexpr std::size_t SLOT_FIRST_DROP = SLOT_FIRST_GET + SLOT_THINGS;
inline constexpr std::size_t SLOT_COUNT = SLOT_FIRST_DROP + SLOT_THINGS;

using SlotMask = std::array<bool, SLOT_COUNT>;

// What the slot stands for, the same in every game: the line itself for the
// fixed slots, "get #j" and "drop #j" for the others.
std::string slot_name(std::size_t slot);
// True exactly where the slot's line is among session_actions(): nothing once
// the game is over. Reads the game and changes nothing.
void slot_mask(SlotMask& mask);
// The line the slot stands for now, or nothing where the mask is false.
std::optional<std::string> slot_line(std::size_t slot);
// The one refusal of a slot outside 0 to SLOT_COUNT - 1, the slot as written.
inline std::string slot_out_of_range(std::string_view slot)
{
    return "slot " + std::string(slot) + " is out of range: 0 to " + std::to_string(SLOT_COUNT - 1);
}
// slot_line for a slot that the mask of this very moment holds, without
// testing the game again: a fixed slot's line is kept from the start, and a
// thing's is made in `made`. Empty for a thing that no name picks.
std::string_view allowed_slot_line(std::size_t slot, std::string& made);

}  // namespace starveling
