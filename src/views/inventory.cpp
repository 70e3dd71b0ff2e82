// The inventory listing with its totals, step cost and purchase estimate.
#include "views/inventory.h"

#include "core/console.h"
#include "game/movement.h"
#include "game/state.h"
#include "items/food.h"
#include "items/naming.h"

namespace starveling {

// Prints what the player carries, items first and then each kind of coin, adding up the worth of
// both for the totals, the step cost and the closing purchase estimate.
void show_inventory()
{
    if (console_discarding()) return;
    double items_total = 0;
    for (const Item& item : inventory.items) {
        out_line(item_full_name(item, false));
        items_total = add_to_total(items_total, item_value(item));
    }
    if (items_total != 0) out_format("The total value of your items is %.2f gold.\n", items_total);
    double coins_total = 0;
    for (int kind = 0; kind < COIN_KIND_COUNT; ++kind) {
        std::int32_t count = inventory.coins[kind];
        if (count != 0) out_line(coin_phrase(kind, count));
        coins_total = add_to_total(coins_total, coin_value(kind, count));
    }
    if (coins_total != 0) out_format("The coins are worth %.2f gold total\n", coins_total);
    out_format("Your possessions wear you down %d points every step you take.\n", step_cost());
    // Taken from the whole pile afresh, not by adding the two totals printed above.
    double grand_total = ext_to_double(pile_value(inventory));
    out_text("You estimate that these possessions could earn you ");
    out_text(estimate_purchase(grand_total, FOOD_NAME_KEY, 3));
    out_line(".");
    // Tests the coins' worth, not their counts, and comes last: the step cost and the estimate are
    // printed even for empty hands.
    if (!(coins_total > 0) && inventory.items.empty()) out_line("You are carrying nothing.");
}

}  // namespace starveling
