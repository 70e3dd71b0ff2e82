// libFuzzer target: arbitrary bytes played as one whole game through the real command loop.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "control/commands.h"
#include "control/session.h"
#include "core/console.h"
#include "game/rules.h"
#include "game/state.h"

namespace {

using namespace starveling;

// What every game must leave behind, whatever it was fed: a fault here is a
// finding just as a crash is.
void require(bool holds)
{
    if (!holds) std::abort();
}

bool pile_is_sound(const ItemPile& pile)
{
    for (std::int32_t count : pile.coins)
        if (count < 0) return false;
    for (const Item& item : pile.items) {
        if (item.material < 0 || item.material >= MATERIAL_COUNT) return false;
        if (item.kind < 0 || item.kind >= ITEM_KIND_COUNT) return false;
        if (item.condition < 0 || item.condition >= CONDITION_COUNT) return false;
    }
    return true;
}

void check_the_end(int exit_code, std::string_view output)
{
    require(exit_code == 0);  // a captured console never fails a write
    require(life <= START_LIFE);
    require(output.starts_with("Welcome to the death trap.\n"));
    require(
        output.ends_with("YOU DID NOT SURVIVE. Hint: Learn to judge the value/weight ratio.\n") ||
        output.ends_with("YOU SURVIVED! CONGRATULATION. ;)\n"));
    require(output.find(" Game over\n") == output.rfind(" Game over\n"));  // one report only
    require(pile_is_sound(inventory));
    for_each_cell(maze, [](std::int32_t, std::int32_t, const MazeCell& cell) {
        require(pile_is_sound(cell.contents));
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    reset_game_state();
    console_capture(std::string(reinterpret_cast<const char*>(data), size));
    int exit_code = command_loop();
    check_the_end(exit_code, console_take_output());
    // Everything freed before the next input: libFuzzer runs an input that ends
    // with more allocations than frees again, to look for a leak.
    console_reset();
    reset_game_state();
    return 0;
}
