// Look at and look in: the search order, the descriptions and the chest messages.
#include "views/look_at.h"

#include <string_view>

#include "core/console.h"
#include "game/state.h"
#include "items/english.h"
#include "items/food.h"
#include "items/matching.h"
#include "items/naming.h"
#include "maze/cell.h"

namespace starveling {

namespace {

// Answers a look at or into something by matching a name against what the player carries and what
// lies in the cell. One Search passes by reference through the pile, item and coin searches, which
// print each hit as they meet it and add to its count. look_at then reads that count: zero leads
// to the chest or nothing-here messages, and a listing with hits ends in one estimate for its
// items. look_at_finds asks the same question without printing.
struct Search {
    std::string_view name;
    bool look_in;
    bool all_mode;
    int found = 0;
    double items_total = 0;  // only listing mode prints it
};

// Looking in takes precedence over listing mode. A plain listing gets the coin phrase alone,
// without its worth.
void describe_coins(const ItemPile& pile, int kind, const Search& search)
{
    std::int32_t count = pile.coins[kind];
    out_line(coin_phrase(kind, count));
    if (search.look_in)
        out_line("They are just normal coins.");
    else if (!search.all_mode)
        out_format("The coins are worth %.2f gold total\n", ext_to_double(coin_value(kind, count)));
}

// A count in the name is honoured again from one past each hit, so "shirt 2"
// over four equal shirts describes the second and the fourth.
int search_items(const ItemPile& pile, Search& search)
{
    int described = 0;
    for (int p = match_item(pile, search.name, search.all_mode, 0); p != NOT_FOUND;
         p = match_item(pile, search.name, search.all_mode, p + 1)) {
        Extended value = describe_item(pile, p, search.look_in, search.all_mode);
        search.items_total = add_to_total(search.items_total, value);
        ++described;
    }
    search.found += described;
    return described;
}

// Coins count as hits but add nothing to items_total, so a listing of coins alone still reaches
// the closing estimate, with a total of 0.
int search_coins(const ItemPile& pile, Search& search)
{
    int described = 0;
    for (int kind = match_coin_kind(pile, search.name, search.all_mode, 0); kind != NOT_FOUND;
         kind = match_coin_kind(pile, search.name, search.all_mode, kind + 1)) {
        describe_coins(pile, kind, search);
        ++described;
    }
    search.found += described;
    return described;
}

// Listing mode shows what lies here, and the inventory only when nothing does;
// otherwise what is carried comes first and the first pile with a hit ends it.
void search_piles(const ItemPile& here, Search& search)
{
    if (search.all_mode) {
        search_items(here, search);
        search_coins(here, search);
        // Tested only after both searches, so items lying here do not hide the coins beside them.
        if (search.found > 0) return;
        search_items(inventory, search);
        search_coins(inventory, search);
        return;
    }
    for (const ItemPile* pile : look_at_order(here)) {
        // Every match in this pile is described before the return; a carried item with the name
        // keeps the carried coins and the whole cell from being searched.
        if (search_items(*pile, search) > 0) return;
        if (search_coins(*pile, search) > 0) return;
    }
}

// Only a listing with no name left brings up the chest by itself.
bool chest_answers(const MazeCell& here, std::string_view name, bool all_mode)
{
    return all_mode && name.empty() && has_closed_chest(here);
}

void report_nothing_found(const MazeCell& here, const Search& search)
{
    if (chest_answers(here, search.name, search.all_mode)) {
        out_line("You see a closed chest here. You can try to <open> it.");
    } else if (names_closed_chest(here, search.name)) {
        out_line(search.look_in
                     ? "The chest is closed. You cannot see inside. You can try to <open> it."
                     : "There is a chest here. It is closed. You can try to <open> it.");
    } else {
        for (std::string_view piece : nothing_named_here(search.name)) out_text(piece);
        out_line(" that you can look at.");
    }
}

}  // namespace

// The array holds pointers, not copies, so the pile passed in must outlive it.
std::array<const ItemPile*, 2> look_at_order(const ItemPile& here) { return {&inventory, &here}; }

bool look_at_finds(const MazeCell* here, std::string_view name, bool all)
{
    // Const like here->contents, so the conditional below yields a reference to one of the two
    // piles and copies neither; static, it outlives the pointers taken to it.
    static const ItemPile nothing;
    for (const ItemPile* pile : look_at_order(here != nullptr ? here->contents : nothing)) {
        if (match_item(*pile, name, all, 0) != NOT_FOUND) return true;
        if (match_coin_kind(*pile, name, all, 0) != NOT_FOUND) return true;
    }
    // Without a cell only the inventory can match.
    if (here == nullptr) return false;
    return names_closed_chest(*here, name) || chest_answers(*here, name, all);
}

void look_at(std::string_view name, bool look_in)
{
    const MazeCell& here = player_cell();
    bool all_mode = take_all_prefix(name);
    Search search{name, look_in, all_mode};
    search_piles(here.contents, search);
    if (search.found == 0) {
        report_nothing_found(here, search);
    } else if (all_mode) {
        out_text("You estimate that with them you could probably buy ");
        out_text(estimate_purchase(search.items_total, FOOD_NAME_KEY, 1));
        out_line(".");
    }
}

// The position is used unchecked and must be a valid index into the pile's items. The value goes
// back to the caller for the listing's total.
Extended describe_item(const ItemPile& pile, int position, bool look_in, bool all_mode)
{
    const Item& item = pile.items[static_cast<std::size_t>(position)];
    // The listing form leaves its line open, for the look-in sentence or the bare newline below to
    // finish. Both forms take the same three names in the same order, and %s needs each to end in
    // a NUL.
    out_format(all_mode ? "You see a %s made of %s, in %s condition. "
                        : "It is a %s made of %s. It is in %s condition.\n",
               item_kinds[item.kind].name.data(), materials[item.material].name.data(),
               conditions[item.condition].name.data());
    Extended value = item_value(item);
    if (look_in) {
        out_line("It does not hide anything interesting inside thereof.");
    } else if (all_mode) {
        out_text("\n");
    } else {
        out_text("You estimate that with it you could probably buy ");
        out_text(estimate_purchase(ext_to_double(value), FOOD_NAME_KEY, 1));
        out_line(".");
    }
    return value;
}

}  // namespace starveling
