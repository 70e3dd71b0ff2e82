// The final report, written once whatever ended the game.
#include "game/game_over.h"

#include <string>

#include "core/console.h"
#include "game/rules.h"
#include "game/state.h"
#include "items/food.h"

namespace starveling {

bool starves(std::int32_t life_left) { return life_left < 1; }

bool starved() { return starves(life); }

double carried_worth() { return ext_to_double(pile_value(inventory)); }

bool worth_survives(double worth) { return worth >= SURVIVAL_GOLD; }

int game_over()
{
    double total = carried_worth();
    std::string purchase = estimate_purchase(total, FOOD_NAME_KEY, 3);
    const char* opening =
        life < 0 ? "You are pulled out from the maze by a supernatural force!" : "byebye";
    const char* verdict = worth_survives(total)
                              ? "SURVIVED! CONGRATULATION. ;)"
                              : "DID NOT SURVIVE. Hint: Learn to judge the value/weight ratio.";
    int written = out_format(
        "%s\n[life:%ld] Game over\nYou managed to collect stuff worth %.2f gold.\n"
        "With all your possessions, you purchase %s. You consume your reward eagerly.\nYOU %s\n",
        opening, long{life}, total, purchase.c_str(), verdict);
    // The report sits in our buffer until this flush, so only the flush can
    // tell whether it really reached its destination.
    bool flushed = console_flush();
    return written < 0 || !flushed ? 1 : 0;
}

}  // namespace starveling
