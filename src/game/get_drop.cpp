// Get and drop: the "all" forms, the chest refusal, the sentences and the life they cost.
#include "game/get_drop.h"

#include "core/console.h"
#include "game/movement.h"
#include "game/rules.h"
#include "game/state.h"
#include "game/transfer.h"
#include "items/english.h"
#include "items/matching.h"
#include "maze/cell.h"

namespace starveling {

namespace {

void report_moved(std::string_view verb, const MovedList& moved)
{
    out_text(verb);
    out_text(join_english(moved));
    out_line(".");
}

// A batch of coins is one entry however many it holds, so taking 500 gold and a hammer counts as
// two things and costs 4 life.
std::int32_t charge(std::int32_t per_thing, const MovedList& moved)
{
    return per_thing * static_cast<std::int32_t>(moved.size());
}

void get_named(std::string_view argument, bool all)
{
    MazeCell& here = player_cell();
    // Tested before the transfer, so a refusal moves nothing and costs no life.
    if (names_closed_chest(here, argument)) {
        out_line("You cannot take the chest.");
        return;
    }
    MovedList moved = transfer_items(here.contents, inventory, argument, all);
    // An empty list means transfer_items has already printed "Nothing moved!" and put both piles
    // back; this sentence follows it, and returning here skips the charge.
    if (moved.empty()) {
        for (std::string_view piece : nothing_named_here(argument)) out_text(piece);
        out_line("!");
        return;
    }
    // Reported before the charge, so that a hunger warning from drain_life follows the sentence.
    report_moved("You take ", moved);
    drain_life(charge(GET_COST_PER_THING, moved));
}

}  // namespace

void cmd_get(std::string_view argument)
{
    bool all = take_all_prefix(argument);
    get_named(argument, all);
}

void cmd_get_all(std::string_view names) { get_named(names, true); }

void cmd_drop(std::string_view argument)
{
    MazeCell& here = player_cell();
    bool all = take_all_prefix(argument);
    // The same transfer as a get with the piles exchanged; dropped items go to the front of the
    // cell's list.
    MovedList moved = transfer_items(inventory, here.contents, argument, all);
    if (moved.empty()) {
        out_text("You don't have ");
        out_text(argument);
        out_line("!");
        return;
    }
    report_moved("You drop ", moved);
    drain_life(charge(DROP_COST_PER_THING, moved));
}

}  // namespace starveling
