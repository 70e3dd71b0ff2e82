// Completion from the dispatch table and from the piles a command names things in. Every
// name offered is one the game's own matching accepts, tried on copies of the piles.
#include "control/completion.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "control/commands.h"
#include "game/state.h"
#include "game/transfer.h"
#include "items/counts.h"
#include "items/matching.h"
#include "items/naming.h"
#include "maze/store.h"

namespace starveling {

namespace {

constexpr std::string_view ALL = "all";
constexpr std::string_view ALL_PREFIX = "all ";
constexpr std::string_view CHEST = "chest";

// The text that would replace the typed text from start on.
struct Candidate {
    std::size_t start;
    std::string text;
};

// Where a name is being typed: its text so far, and where it starts in the line.
struct NameSpot {
    std::string_view text;
    std::size_t start;
};

// find_cell, never cell_at: completion must not make a cell or reseed the generator.
const MazeCell* here() { return find_cell(maze, pos_x, pos_y); }

const ItemPile& pile_here()
{
    static const ItemPile nothing;
    const MazeCell* cell = here();
    return cell != nullptr ? cell->contents : nothing;
}

bool closed_chest_here()
{
    const MazeCell* cell = here();
    return cell != nullptr && cell->chest_strength > 0;
}

// The forms a thing is named by, the fullest first ("good iron cap", "iron cap",
// "good cap", "cap"). A listing shows each thing once, by the fullest of them
// that goes on from what was typed.
constexpr int FORMS_FULLEST_FIRST[] = {3, 2, 4, 1};

// Each item's name in one form; outside "all" the second and later items of
// one name carry the count that picks them ("fur crown 2").
std::vector<std::string> names_in_form(const ItemPile& pile, int form, bool all)
{
    std::vector<std::string> names;
    std::map<std::string, int> seen;
    for (const Item& item : pile.items) {
        std::string name = item_name_form(item, form);
        int rank = ++seen[name];
        if (!all && rank > 1) name.append(1, ' ').append(std::to_string(rank));
        names.push_back(std::move(name));
    }
    return names;
}

// The first of a thing's names that goes on from the typed text and that the
// game accepts, or nothing.
template <typename Accepts>
std::optional<std::string> first_going_on(const std::vector<std::string>& names,
                                          std::string_view typed, const Accepts& accepts)
{
    for (const std::string& name : names)
        if (name.starts_with(typed) && accepts(name)) return name;
    return std::nullopt;
}

// An article is offered once the player has typed it: matching takes either
// before any name.
std::vector<std::string> with_typed_article(const std::vector<std::string>& names,
                                            std::string_view typed)
{
    std::vector<std::string> texts;
    for (const std::string& name : names) {
        for (std::string_view article : {"", "a ", "an "})
            if (typed.starts_with(article)) texts.push_back(std::string(article) + name);
    }
    return texts;
}

// One name for each item of the pile that goes on from the typed text.
template <typename Accepts>
std::vector<std::string> item_names_from(const ItemPile& pile, std::string_view typed, bool all,
                                         const Accepts& accepts)
{
    std::vector<std::vector<std::string>> by_form;
    for (int form : FORMS_FULLEST_FIRST) by_form.push_back(names_in_form(pile, form, all));
    std::vector<std::string> names;
    for (std::size_t i = 0; i < pile.items.size(); ++i) {
        std::vector<std::string> forms;
        forms.reserve(by_form.size());
        for (const std::vector<std::string>& form : by_form) forms.push_back(form[i]);
        if (auto name = first_going_on(with_typed_article(forms, typed), typed, accepts))
            names.push_back(std::move(*name));
    }
    return names;
}

// One name for each kind of coin in the pile that goes on from the typed text,
// its word alone before the word with "coin" or "coins" for as many as are
// meant, and "coins" for any kind. A count typed before them ("5 ") leads each.
template <typename Accepts>
std::vector<std::string> coin_names_from(const ItemPile& pile, const CoinCount& count,
                                         std::string_view count_text, std::string_view typed,
                                         const Accepts& accepts)
{
    std::vector<std::string> names;
    bool any_coin = false;
    for (int kind = 0; kind < COIN_KIND_COUNT; ++kind) {
        if (pile.coins[kind] <= 0) continue;
        any_coin = true;
        bool one = count.has_count ? count.count == 1 : pile.coins[kind] == 1;
        std::string word = std::string(count_text) + std::string(coin_kinds[kind].name);
        std::string singular = word + " coin";
        std::string plural = word + " coins";
        std::vector<std::string> forms =
            one ? std::vector{word, singular, plural} : std::vector{word, plural, singular};
        if (auto name = first_going_on(forms, typed, accepts)) names.push_back(std::move(*name));
    }
    std::string all_coins = std::string(count_text) + "coins";
    if (any_coin && all_coins.starts_with(typed) && accepts(all_coins))
        names.push_back(std::move(all_coins));
    return names;
}

// The names of a pile that go on from the typed text, one for each thing and
// coin kind, and "coins" for every coin there.
template <typename Accepts>
std::vector<std::string> names_from(const ItemPile& pile, std::string_view typed, bool all,
                                    const Accepts& accepts)
{
    std::vector<std::string> names = item_names_from(pile, typed, all, accepts);
    for (std::string& name : coin_names_from(pile, CoinCount{false, 0, {}}, "", typed, accepts))
        names.push_back(std::move(name));
    return names;
}

// The game's own test: the name moves something out of a copy of the pile.
bool moves_from(const ItemPile& pile, std::string_view name, bool all)
{
    ItemPile source = pile;
    ItemPile destination;
    MovedList moved;
    return move_one(source, destination, name, moved, all);
}

// "5 gold": a count of one kind, read as the transfer reads it, never more
// than there are.
template <typename Accepts>
std::vector<std::string> counted_coin_names(const ItemPile& pile, std::string_view typed,
                                            const Accepts& accepts)
{
    CoinCount count = read_coin_count(typed);
    if (!count.has_count) return {};
    std::string count_text(typed.substr(0, typed.size() - count.coin_name.size()));
    if (count.coin_name.empty() && !count_text.ends_with(' ')) count_text += ' ';
    return coin_names_from(pile, count, count_text, typed, accepts);
}

void offer_moved(const ItemPile& pile, NameSpot spot, bool all, std::vector<Candidate>& found)
{
    auto moves = [&](std::string_view name) { return moves_from(pile, name, all); };
    std::vector<std::string> names = names_from(pile, spot.text, all, moves);
    for (std::string& name : counted_coin_names(pile, spot.text, moves))
        names.push_back(std::move(name));
    for (std::string& name : names) found.push_back({spot.start, std::move(name)});
}

// A comma list moves its names in turn, so each name is completed against
// what the names before it would leave.
NameSpot after_listed_names(ItemPile& pile, std::string_view names, std::size_t start)
{
    std::size_t comma = names.rfind(',');
    if (comma == std::string_view::npos) return {names, start};
    ItemPile taken;
    MovedList moved;
    for (std::size_t i = 0; i < comma;) {
        std::size_t end = std::min(names.find(',', i), comma);
        std::string_view name = names.substr(i, end - i);
        while (name.starts_with(' ')) name.remove_prefix(1);
        while (name.ends_with(' ')) name.remove_suffix(1);
        move_one(pile, taken, name, moved, false);
        i = end + 1;
    }
    std::size_t next = comma + 1;
    while (next < names.size() && names[next] == ' ') ++next;
    return {names.substr(next), start + next};
}

// get and drop: "all", "all " and a name, or a comma list of names.
void offer_transfer(const ItemPile& source, NameSpot spot, std::vector<Candidate>& found)
{
    if (spot.text.starts_with(ALL_PREFIX)) {
        offer_moved(source, {spot.text.substr(ALL_PREFIX.size()), spot.start + ALL_PREFIX.size()},
                    true, found);
        return;
    }
    if (ALL.starts_with(spot.text) && moves_from(source, "", true))
        found.push_back({spot.start, std::string(ALL)});
    ItemPile left = source;
    NameSpot last = after_listed_names(left, spot.text, spot.start);
    offer_moved(left, last, false, found);
}

// Look at searches what is carried, then what lies here, and answers for a closed chest.
bool seen(std::string_view name, bool all)
{
    for (const ItemPile* pile : {&std::as_const(inventory), &pile_here()}) {
        if (match_item(*pile, name, all, 0) != NOT_FOUND) return true;
        if (match_coin_kind(*pile, name, all, 0) != NOT_FOUND) return true;
    }
    return (name == CHEST || (all && name.empty())) && closed_chest_here();
}

void offer_seen(NameSpot spot, std::vector<Candidate>& found)
{
    bool all = spot.text.starts_with(ALL_PREFIX);
    if (all) {
        spot = {spot.text.substr(ALL_PREFIX.size()), spot.start + ALL_PREFIX.size()};
    } else if (ALL.starts_with(spot.text) && seen("", true)) {
        found.push_back({spot.start, std::string(ALL)});
    }
    auto sees = [&](std::string_view name) { return seen(name, all); };
    std::vector<std::string> names = names_from(inventory, spot.text, all, sees);
    for (std::string& name : names_from(pile_here(), spot.text, all, sees))
        names.push_back(std::move(name));
    if (CHEST.starts_with(spot.text) && seen(CHEST, all)) names.emplace_back(CHEST);
    for (std::string& name : names) found.push_back({spot.start, std::move(name)});
}

void offer_names(const CommandWord& word, std::string_view typed, std::vector<Candidate>& found)
{
    NameSpot spot{typed.substr(word.literal.size()), word.literal.size()};
    std::vector<Candidate> names;
    switch (word.names) {
    case Names::NONE: return;
    case Names::LYING_HERE: offer_transfer(pile_here(), spot, names); break;
    case Names::ALL_LYING_HERE: offer_moved(pile_here(), spot, true, names); break;
    case Names::CARRIED: offer_transfer(inventory, spot, names); break;
    case Names::SEEN: offer_seen(spot, names); break;
    }
    // A name must not turn the line into another command ("look " + "in ...").
    for (Candidate& name : names) {
        std::string line = std::string(typed.substr(0, name.start)) + name.text;
        std::optional<CommandWord> runs = command_for(line);
        if (runs && runs->literal == word.literal) found.push_back(std::move(name));
    }
}

// Names of one command replace only the name being typed, so a listing shows
// just the names; candidates from different places replace the whole line.
Completions gathered(std::string_view typed, std::vector<Candidate> found)
{
    Completions result;
    bool one_start = std::all_of(found.begin(), found.end(), [&](const Candidate& c) {
        return c.start == found.front().start;
    });
    result.start = found.empty() || !one_start ? 0 : found.front().start;
    for (Candidate& candidate : found) {
        std::string text = std::string(typed.substr(result.start, candidate.start - result.start));
        result.candidates.push_back(text + candidate.text);
    }
    std::sort(result.candidates.begin(), result.candidates.end());
    result.candidates.erase(std::unique(result.candidates.begin(), result.candidates.end()),
                            result.candidates.end());
    return result;
}

}  // namespace

Completions complete_command(std::string_view typed)
{
    std::vector<Candidate> found;
    for (const CommandWord& word : command_words()) {
        // A command that takes a name is not complete without one.
        bool completes = word.names == Names::NONE || word.literal != typed;
        if (completes && word.literal.starts_with(typed))
            found.push_back({0, std::string(word.literal)});
        if (word.match == Match::PREFIX && typed.starts_with(word.literal))
            offer_names(word, typed, found);
    }
    return gathered(typed, std::move(found));
}

}  // namespace starveling
