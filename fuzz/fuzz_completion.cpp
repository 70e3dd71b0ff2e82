// libFuzzer target: the input's whole lines played as a game, then Tab pressed on its last,
// unfinished line and on each of that line's beginnings.
//
// Completion must only look: a candidate that changed the game (life, place, piles, cells,
// the generator) or printed anything is a finding, and so is a completed get, drop or look
// line that the game then refuses.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "control/commands.h"
#include "control/completion.h"
#include "control/session.h"
#include "core/console.h"
#include "core/random.h"
#include "game/state.h"
#include "maze/store.h"

namespace {

using namespace starveling;

// Every beginning of a longer last line would cost more than the rest of the input.
constexpr std::size_t MOST_BEGINNINGS = 128;
constexpr std::uint32_t PROBE_SEED = 0x5eed;

void require(bool holds)
{
    if (!holds) std::abort();
}

struct Snapshot {
    std::int32_t life;
    std::int32_t x;
    std::int32_t y;
    ItemPile carried;
    std::vector<std::tuple<std::int32_t, std::int32_t, MazeCell>> cells;
};

bool same_cell(const MazeCell& a, const MazeCell& b)
{
    return a.is_wall == b.is_wall && a.adjective == b.adjective &&
           a.chest_strength == b.chest_strength && a.heading == b.heading &&
           a.contents == b.contents;
}

Snapshot snapshot()
{
    Snapshot now{life, pos_x, pos_y, inventory, {}};
    for_each_cell(maze, [&](std::int32_t x, std::int32_t y, const MazeCell& cell) {
        now.cells.emplace_back(x, y, cell);
    });
    return now;
}

void require_unchanged(const Snapshot& before)
{
    Snapshot after = snapshot();
    require(after.life == before.life && after.x == before.x && after.y == before.y);
    require(after.carried == before.carried);
    require(after.cells.size() == before.cells.size());
    for (std::size_t i = 0; i < after.cells.size(); ++i) {
        const auto& [x, y, cell] = after.cells[i];
        const auto& [x0, y0, cell0] = before.cells[i];
        require(x == x0 && y == y0 && same_cell(cell, cell0));
    }
}

// The generator is set to a known state before completing, so that any draw or
// reseed shows in the next number.
bool generator_untouched()
{
    std::uint64_t expected = random_seeded_state(PROBE_SEED);
    return random_next() == random_advance(expected);
}

bool refused(std::string_view reply)
{
    for (std::string_view refusal : {"what?", "Nothing moved!", "You cannot take the chest.",
                                     " that you can look at.", "You don't have "})
        if (reply.find(refusal) != std::string_view::npos) return true;
    return false;
}

// Plays a completed line that names something and puts back what it changed:
// get, drop and look change no more than life, the inventory and the player's cell.
void require_accepted(const std::string& line)
{
    std::optional<CommandWord> word = command_for(line);
    if (!word || word->names == Names::NONE || line == word->literal) return;
    if (find_cell(maze, pos_x, pos_y) == nullptr) return;
    MazeCell& here = player_cell();
    const std::int32_t life_before = life;
    const ItemPile carried_before = inventory;
    const ItemPile here_before = here.contents;
    dispatch_command(line);
    require(!refused(console_take_output()));
    life = life_before;
    inventory = carried_before;
    here.contents = here_before;
}

void complete_each_beginning(std::string_view last_line)
{
    const Snapshot before = snapshot();
    std::size_t from = last_line.size() > MOST_BEGINNINGS ? last_line.size() : 0;
    std::vector<std::string> completed;
    for (std::size_t length = from; length <= last_line.size(); ++length) {
        std::string_view typed = last_line.substr(0, length);
        random_seed(PROBE_SEED);
        Completions found = complete_command(typed);
        require(generator_untouched());
        require(console_take_output().empty());
        require(found.start <= typed.size());
        for (const std::string& candidate : found.candidates)
            completed.push_back(std::string(typed.substr(0, found.start)) + candidate);
    }
    // Once for all the beginnings: a change made would stay, and comparing every cell
    // after each of them would cost most of the fuzzer's time.
    require_unchanged(before);
    for (const std::string& line : completed) require_accepted(line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t end_of_lines = input.rfind('\n') + 1;  // 0 when there is no whole line
    reset_game_state();
    console_capture(std::string(input.substr(0, end_of_lines)));
    command_loop();
    console_take_output();
    complete_each_beginning(input.substr(end_of_lines));
    // Everything freed before the next input, so libFuzzer sees no growth to chase.
    console_reset();
    reset_game_state();
    return 0;
}
