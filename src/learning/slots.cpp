// The slots read the game as valid_actions() does, without naming anything
// unless a slot's line is asked for: a mask is wanted at every step.
#include "learning/slots.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "control/actions.h"
#include "control/commands.h"
#include "control/session.h"
#include "game/state.h"
#include "game/transfer.h"
#include "items/matching.h"
#include "items/things.h"
#include "maze/cell.h"

namespace starveling {

namespace {

// Translates slot numbers into command lines and tests which of them the game allows now. Fixed
// slots take their lines from a table built once, while thing slots find theirs by position in the
// pile lying here or the pile carried. slot_mask and slot_line share fixed_slot_open, so the two
// agree on the fixed slots. slot_line does its own testing, whereas allowed_slot_line relies on a
// mask taken at the same moment.
constexpr std::array<Direction, 4> STEP_SLOTS{NORTH, SOUTH, WEST, EAST};
constexpr std::size_t OPEN_SLOT = 4;
constexpr std::size_t GET_ALL_SLOT = 5;
constexpr std::size_t DROP_ALL_SLOT = 6;
// Slots 0 to 3 are the steps, 4 to 6 open, get all and drop all, and 7 to 9 the commands offered
// always; gets then fill 10 to 25 and drops 26 to 41.
constexpr std::size_t FIRST_ALWAYS_SLOT = 7;
static_assert(SLOT_FIXED > FIRST_ALWAYS_SLOT);

std::string joined(std::string_view command, std::string_view name)
{
    std::string line(command);
    line += name;
    return line;
}

// The fixed slots' lines, each the shortest way the dispatch table offers it.
// The slots are numbered for programs that keep them, so a table that offered
// more or fewer commands always would stop here rather than renumber them.
std::array<std::string, SLOT_FIXED> fixed_slot_lines()
{
    std::array<std::string, SLOT_FIXED> lines;
    for (std::size_t slot = 0; slot < STEP_SLOTS.size(); ++slot)
        lines[slot] = step_command(STEP_SLOTS[slot]);
    lines[OPEN_SLOT] = offered_commands(Offer::BEFORE_CLOSED_CHEST).at(0);
    lines[GET_ALL_SLOT] = joined(first_command_naming(Names::LYING_HERE), ALL_WORD);
    lines[DROP_ALL_SLOT] = joined(first_command_naming(Names::CARRIED), ALL_WORD);
    const std::vector<std::string_view>& always = offered_commands(Offer::ALWAYS);
    // Ten fixed slots less the first seven leave room for exactly three commands; the test also
    // keeps the loop below inside the array.
    if (always.size() != SLOT_FIXED - FIRST_ALWAYS_SLOT)
        throw std::logic_error("the commands offered always do not fill their slots");
    for (std::size_t k = 0; k < always.size(); ++k) lines[FIRST_ALWAYS_SLOT + k] = always[k];
    return lines;
}

const std::string& fixed_slot_line(std::size_t slot)
{
    // Built on the first call and kept until the program ends, so views of these lines stay valid
    // from one turn to the next.
    static const std::array<std::string, SLOT_FIXED> lines = fixed_slot_lines();
    return lines[slot];
}

std::optional<std::string> thing_line(Names names, const ItemPile& pile, std::size_t j)
{
    std::optional<std::string> thing = thing_name(pile, j);
    if (!thing) return std::nullopt;
    return joined(first_command_naming(names), *thing);
}

}  // namespace

std::string slot_name(std::size_t slot)
{
    if (slot < SLOT_FIXED) return fixed_slot_line(slot);
    // One remainder serves both groups because the drops begin exactly SLOT_THINGS after the gets:
    // slot 29 gives (29 - 10) % 16 = 3, and being at least 26 it is a drop, number 3.
    std::size_t j = (slot - SLOT_FIRST_GET) % SLOT_THINGS;
    std::string_view command =
        first_command_naming(slot < SLOT_FIRST_DROP ? Names::LYING_HERE : Names::CARRIED);
    std::string name = joined(command, "#");
    name += std::to_string(j);
    return name;
}

namespace {

// The fixed slot's test, from what slot_mask reads.
bool fixed_slot_open(std::size_t slot, const MazeCell& cell)
{
    if (slot < STEP_SLOTS.size()) return step_is_open(STEP_SLOTS[slot]);
    if (slot == OPEN_SLOT) return has_closed_chest(cell);
    if (slot == GET_ALL_SLOT) return all_moves_something(cell.contents);
    if (slot == DROP_ALL_SLOT) return all_moves_something(inventory);
    return true;
}

}  // namespace

void slot_mask(SlotMask& mask)
{
    // Cleared before the early return, so a finished game yields an all-false mask and no mark
    // survives from an earlier use of the array.
    mask.fill(false);
    if (!session_playing()) return;
    const MazeCell& cell = player_cell_as_made();
    for (std::size_t slot = 0; slot < SLOT_FIXED; ++slot) mask[slot] = fixed_slot_open(slot, cell);
    // Things past the sixteenth get no slot, and without the cap the gets would spill into the
    // drops. Three things lying here mark slots 10, 11 and 12.
    std::size_t lying = std::min(thing_count(cell.contents), SLOT_THINGS);
    std::size_t carried = std::min(thing_count(inventory), SLOT_THINGS);
    std::fill_n(mask.begin() + SLOT_FIRST_GET, lying, true);
    std::fill_n(mask.begin() + SLOT_FIRST_DROP, carried, true);
}

std::optional<std::string> slot_line(std::size_t slot)
{
    if (slot >= SLOT_COUNT || !session_playing()) return std::nullopt;
    // The groups are tested from the highest down, so each subtraction gives a position from 0 to
    // 15. A position past the end of the pile has to come back from thing_name as no name.
    if (slot >= SLOT_FIRST_DROP)
        return thing_line(Names::CARRIED, inventory, slot - SLOT_FIRST_DROP);
    if (slot >= SLOT_FIRST_GET)
        return thing_line(Names::LYING_HERE, player_cell_as_made().contents, slot - SLOT_FIRST_GET);
    if (!fixed_slot_open(slot, player_cell_as_made())) return std::nullopt;
    return fixed_slot_line(slot);
}

std::string_view allowed_slot_line(std::size_t slot, std::string& made)
{
    if (slot < SLOT_FIXED) return fixed_slot_line(slot);
    std::optional<std::string> line = slot_line(slot);
    // A thing's line is moved into the caller's string, so the view returned lasts only while made
    // is alive and unchanged. A fixed slot leaves made untouched.
    made = line ? std::move(*line) : std::string{};
    return made;
}

}  // namespace starveling
