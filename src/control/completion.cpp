// Completion from the dispatch table and from the piles a command names things in. Every
// name offered is one the game's own matching accepts, tried on copies of the piles, and
// a list is split, "all" read and the chest named by the game's own rules.
#include "control/completion.h"

#include <algorithm>
#include <functional>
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
#include "items/things.h"
#include "maze/cell.h"
#include "maze/store.h"
#include "views/look_at.h"

namespace starveling {

namespace {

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

// Whether the name picks an item of the pile the index was made of. Then get,
// drop and look take it: a name that begins with a letter carries no coin
// count that could fail the move, and moving or seeing one item is enough.
bool leads_to_an_item(const ItemNameIndex& index, std::string_view name)
{
    bool letter_first =
        !name.empty() && ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z'));
    return letter_first && match_item_indexed(index, name) != NOT_FOUND;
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

// The first of a heap's names that goes on from the typed text and is
// accepted; a count typed before the names ("5 ") leads each of them.
template <typename Accepts>
std::optional<std::string> coin_name_going_on(const ItemPile& pile, int kind,
                                              const CoinCount& count, std::string_view count_text,
                                              std::string_view typed, const Accepts& accepts)
{
    bool one = count.has_count ? count.count == 1 : pile.coins[kind] == 1;
    return first_going_on(coin_names(pile, kind, count_text, one), typed, accepts);
}

// The names of a pile that go on from the typed text, one for each thing, in
// the things' order. A name that leads to an item of the pile is taken by the
// game, which the index tells at once; accepts answers for the rest.
template <typename Accepts>
std::vector<std::string> names_from(const ItemPile& pile, std::string_view typed, bool all,
                                    const Accepts& accepts)
{
    std::vector<std::string> names;
    const ItemNameIndex index = index_item_names(pile);
    auto takes = [&](std::string_view name) {
        return leads_to_an_item(index, name) || accepts(name);
    };
    visit_things(pile, [&](PileThing thing) {
        std::optional<std::string> name =
            thing.is_item ? first_going_on(
                                with_typed_article(item_names(pile, index, thing.item, all), typed),
                                typed, takes)
                          : coin_name_going_on(pile, thing.coin_kind, CoinCount{false, 0, {}}, "",
                                               typed, accepts);
        if (name) names.push_back(std::move(*name));
    });
    return names;
}

// "5 gold": a count of one kind, read as the transfer reads it, never more
// than there are.
template <typename Accepts>
void add_counted_coin_names(const ItemPile& pile, std::string_view typed, const Accepts& accepts,
                            std::vector<std::string>& names)
{
    CoinCount count = read_coin_count(typed);
    if (!count.has_count) return;
    std::string count_text(typed.substr(0, typed.size() - count.coin_name.size()));
    if (count.coin_name.empty() && !count_text.ends_with(' ')) count_text += ' ';
    visit_things(pile, [&](PileThing thing) {
        if (thing.is_item) return;
        if (auto name =
                coin_name_going_on(pile, thing.coin_kind, count, count_text, typed, accepts))
            names.push_back(std::move(*name));
    });
}

void offer_moved(const ItemPile& pile, NameSpot spot, bool all, std::vector<Candidate>& found)
{
    // Items of one name give the same names, and with "all" each trial moves
    // every item it names: each name is tried once.
    std::map<std::string, bool, std::less<>> tried;
    auto moves = [&](std::string_view name) {
        auto known = tried.find(name);
        if (known != tried.end()) return known->second;
        bool result = name_moves_something(pile, name, all);
        tried.emplace(std::string(name), result);
        return result;
    };
    std::vector<std::string> names = names_from(pile, spot.text, all, moves);
    add_counted_coin_names(pile, spot.text, moves, names);
    for (std::string& name : names) found.push_back({spot.start, std::move(name)});
}

// A comma list moves its names in turn, so the name being typed is completed
// against what the names before it leave. Split as the transfer splits it;
// when a name before it moves nothing the game refuses the whole list, and
// there is nothing to offer.
std::optional<NameSpot> after_listed_names(ItemPile& pile, NameSpot list)
{
    NameSpot typed{list.text.substr(list.text.size()), list.start + list.text.size()};
    ItemPile taken;
    MovedList moved;
    bool all_move = visit_list_elements(list.text, [&](const ListElement& element) {
        if (!element.last) return move_one(pile, taken, element.name, moved, false);
        // Its trailing blanks are still being typed.
        typed = {list.text.substr(element.start), list.start + element.start};
        return true;
    });
    if (!all_move) return std::nullopt;
    return typed;
}

// The name after "all ", where the typed text starts so; "all" alone is still
// the word being typed.
std::optional<NameSpot> after_all(NameSpot spot)
{
    std::string_view name = spot.text;
    if (spot.text == ALL_WORD || !take_all_prefix(name)) return std::nullopt;
    return NameSpot{name, spot.start + (spot.text.size() - name.size())};
}

// get and drop: "all", "all " and a name, or a comma list of names.
void offer_transfer(const ItemPile& source, NameSpot spot, std::vector<Candidate>& found)
{
    if (auto name = after_all(spot)) {
        offer_moved(source, *name, true, found);
        return;
    }
    if (ALL_WORD.starts_with(spot.text) && all_moves_something(source))
        found.push_back({spot.start, std::string(ALL_WORD)});
    ItemPile left = source;
    if (auto last = after_listed_names(left, spot)) offer_moved(left, *last, false, found);
}

bool seen(std::string_view name, bool all) { return look_at_finds(here(), name, all); }

void offer_seen(NameSpot spot, std::vector<Candidate>& found)
{
    std::optional<NameSpot> after = after_all(spot);
    bool all = after.has_value();
    if (all) {
        spot = *after;
    } else if (ALL_WORD.starts_with(spot.text) && seen("", true)) {
        found.push_back({spot.start, std::string(ALL_WORD)});
    }
    auto sees = [&](std::string_view name) { return seen(name, all); };
    std::vector<std::string> names = names_from(inventory, spot.text, all, sees);
    for (std::string& name : names_from(pile_here(), spot.text, all, sees))
        names.push_back(std::move(name));
    if (CHEST_NAME.starts_with(spot.text) && seen(CHEST_NAME, all)) names.emplace_back(CHEST_NAME);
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
