// The things of a pile and their names. A name is built form by form and tried against the
// game's own matching, so that every name given is one the game takes to that thing.
#include "items/things.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "items/naming.h"

namespace starveling {

namespace {

std::size_t words_in_form(int form)
{
    const NameWords words = item_name_words(Item{}, form);
    return static_cast<std::size_t>(std::count_if(
        words.begin(), words.end(), [](std::string_view word) { return !word.empty(); }));
}

// The forms matching tries, those of more words first ("good iron cap", then
// "good cap" and "iron cap", then "cap"): a listing shows each thing once, by
// the fullest of them that goes on from what was typed.
const std::array<int, NAME_FORMS_TRIED.size()>& forms_fullest_first()
{
    static const std::array<int, NAME_FORMS_TRIED.size()> forms = [] {
        std::array<int, NAME_FORMS_TRIED.size()> sorted = NAME_FORMS_TRIED;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](int a, int b) { return words_in_form(a) > words_in_form(b); });
        return sorted;
    }();
    return forms;
}

// "fur crown 2": the count that picks the item among those of its name.
std::string counted_name(const Item& item, int form, std::int32_t rank)
{
    std::string name = item_name_form(item, form);
    name += ' ';
    name += std::to_string(rank);
    return name;
}

// The index is that of the pile, so that naming every item is not a search
// of the pile per item.
std::optional<std::string> item_thing_name(const ItemPile& pile, const ItemNameIndex& index,
                                           std::size_t p)
{
    auto picks = [&](std::string_view name) {
        return match_item_indexed(index, name) == static_cast<int>(p) &&
               match_coin_kind(pile, name, false, 0) == NOT_FOUND;
    };
    for (int form : forms_fullest_first()) {
        std::int32_t rank = rank_in_form(index, pile, p, form);
        std::string name = rank == 1 ? item_name_form(pile.items[p], form)
                                     : counted_name(pile.items[p], form, rank);
        if (picks(name)) return name;
    }
    return std::nullopt;
}

std::optional<std::string> coin_thing_name(const ItemPile& pile, int kind)
{
    for (std::string& name : coin_names(pile, kind, "", pile.coins[kind] == 1))
        if (match_coin_kind(pile, name, false, 0) == kind &&
            match_item(pile, name, false, 0) == NOT_FOUND)
            return std::move(name);
    return std::nullopt;
}

}  // namespace

// Counted and found without a visit of every item: a mask asks at every step.
std::size_t thing_count(const ItemPile& pile)
{
    std::size_t count = pile.items.size();
    for (std::int32_t coins : pile.coins) count += coins > 0 ? 1 : 0;
    return count;
}

std::optional<PileThing> pile_thing(const ItemPile& pile, std::size_t j)
{
    if (j < pile.items.size()) return PileThing{true, j, 0};
    j -= pile.items.size();
    for (int kind = 0; kind < COIN_KIND_COUNT; ++kind)
        if (pile.coins[kind] > 0 && j-- == 0) return PileThing{false, 0, kind};
    return std::nullopt;
}

std::vector<std::string> item_names(const ItemPile& pile, const ItemNameIndex& index, std::size_t p,
                                    bool all)
{
    std::vector<std::string> names;
    for (int form : forms_fullest_first()) {
        if (all) {
            names.push_back(item_name_form(pile.items[p], form));
            continue;
        }
        std::int32_t rank = rank_in_form(index, pile, p, form);
        if (rank == 1) names.push_back(item_name_form(pile.items[p], form));
        names.push_back(counted_name(pile.items[p], form, rank));
    }
    return names;
}

std::vector<std::string> coin_names(const ItemPile& pile, int kind, std::string_view count_text,
                                    bool one)
{
    std::string word = std::string(count_text) + std::string(coin_kinds[kind].name);
    std::string singular = word + " coin";
    std::string plural = word + " coins";
    std::vector<std::string> names =
        one ? std::vector{std::move(singular), std::move(plural), word}
            : std::vector{std::move(plural), std::move(singular), word};
    if (match_coin_kind(pile, "coins", false, 0) == kind)
        names.push_back(std::string(count_text) + "coins");
    return names;
}

// Only the first name that picks the thing is built: a program asks for these
// before every step.
std::vector<std::string> thing_names(const ItemPile& pile)
{
    std::vector<std::string> names;
    const ItemNameIndex index = index_item_names(pile);
    visit_things(pile, [&](PileThing thing) {
        std::optional<std::string> name = thing.is_item ? item_thing_name(pile, index, thing.item)
                                                        : coin_thing_name(pile, thing.coin_kind);
        if (name) names.push_back(std::move(*name));
    });
    return names;
}

std::optional<std::string> thing_name(const ItemPile& pile, std::size_t j)
{
    std::optional<PileThing> thing = pile_thing(pile, j);
    if (!thing) return std::nullopt;
    if (!thing->is_item) return coin_thing_name(pile, thing->coin_kind);
    return item_thing_name(pile, index_item_names(pile), thing->item);
}

}  // namespace starveling
