// Valid actions from the dispatch table, the exits of the cells already made and the
// one name of each thing of a pile, so that no command is tried to find them.
#include "control/actions.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "control/commands.h"
#include "game/game_over.h"
#include "game/state.h"
#include "game/transfer.h"
#include "items/matching.h"
#include "items/things.h"
#include "maze/cell.h"
#include "maze/store.h"
#include "views/look_at.h"

namespace starveling {

namespace {

void add_steps(std::vector<std::string>& actions)
{
    for (Direction direction : {NORTH, SOUTH, WEST, EAST})
        if (step_is_open(direction)) actions.emplace_back(step_command(direction));
}

void add_offered(std::vector<std::string>& actions, Offer offer)
{
    for (std::string_view line : offered_commands(offer)) actions.emplace_back(line);
}

std::string joined(std::string_view command, std::string_view name)
{
    std::string line(command);
    line += name;
    return line;
}

// One line for each thing of the pile, and one for all of them.
void add_transfers(std::vector<std::string>& actions, Names names, const ItemPile& pile,
                   const std::vector<std::string>& things)
{
    std::string_view command = first_command_naming(names);
    for (const std::string& thing : things) actions.push_back(joined(command, thing));
    if (all_moves_something(pile)) actions.push_back(joined(command, ALL_WORD));
}

// Looking finds what is carried before what lies here, so a thing here named as
// a carried one is looked at through that one's line; each line comes once.
void add_looks(std::vector<std::string>& actions, const MazeCell& here,
               const std::vector<std::string>& carried, const std::vector<std::string>& lying,
               bool chest)
{
    std::string_view command = first_command_naming(Names::SEEN);
    std::unordered_set<std::string> added;
    for (const ItemPile* pile : look_at_order(here.contents)) {
        for (const std::string& thing : pile == &inventory ? carried : lying) {
            std::string line = joined(command, thing);
            if (added.insert(line).second) actions.push_back(std::move(line));
        }
    }
    if (chest) actions.push_back(joined(command, CHEST_NAME));
}

}  // namespace

std::vector<std::string> valid_actions()
{
    std::vector<std::string> actions;
    if (starved()) return actions;
    add_steps(actions);
    const MazeCell& here = player_cell_as_made();
    bool chest = has_closed_chest(here);
    if (chest) add_offered(actions, Offer::BEFORE_CLOSED_CHEST);
    std::vector<std::string> lying = thing_names(here.contents);
    std::vector<std::string> carried = thing_names(inventory);
    add_transfers(actions, Names::LYING_HERE, here.contents, lying);
    add_transfers(actions, Names::CARRIED, inventory, carried);
    add_looks(actions, here, carried, lying, chest);
    add_offered(actions, Offer::ALWAYS);
    return actions;
}

}  // namespace starveling
