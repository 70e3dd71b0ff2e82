// Exact, case-sensitive name matching with articles and trailing counts.
#include "items/matching.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/work_tally.h"
#include "items/counts.h"
#include "items/naming.h"

namespace starveling {

namespace {

// Removes prefix from the front of text if text starts with it.
bool consume(std::string_view& text, std::string_view prefix)
{
    if (!text.starts_with(prefix)) return false;
    text.remove_prefix(prefix.size());
    return true;
}

// The typed base name as it may be compared with a form: as typed, and
// without the "a " or "an " it starts with. Worked out once per search.
struct Readings {
    std::array<std::string_view, 2> texts;
    std::size_t count;
};

Readings readings_of(std::string_view base)
{
    Readings readings{{base}, 1};
    for (std::string_view article : {"a ", "an "}) {
        std::string_view rest = base;
        if (consume(rest, article)) readings.texts[readings.count++] = rest;
    }
    return readings;
}

// Whether text is exactly the words with one blank between each two. The
// length decides most comparisons before a single character is looked at.
bool spells(std::string_view text, const NameWords& words)
{
    std::size_t length = 0;
    for (std::string_view word : words) length += word.empty() ? 0 : (length > 0) + word.size();
    if (text.size() != length) return false;
    for (std::size_t i = 0; i < words.size() && !words[i].empty(); ++i) {
        if (i > 0 && !consume(text, " ")) return false;
        if (!consume(text, words[i])) return false;
    }
    return true;
}

// The words are compared in place: joining them would build a string per
// item and form.
bool names_form(const Readings& typed, const NameWords& form)
{
    for (std::size_t i = 0; i < typed.count; ++i)
        if (spells(typed.texts[i], form)) return true;
    return false;
}

bool names_coin(std::string_view typed, std::string_view kind)
{
    if (typed == "coins") return true;
    if (!typed.starts_with(kind)) return false;
    std::string_view rest = typed.substr(kind.size());
    return rest.empty() || rest == " coin" || rest == " coins";
}

}  // namespace

int match_coin_kind(const ItemPile& pile, std::string_view name, bool match_empty, int start)
{
    // Unsigned, so a negative start finds nothing as well.
    if (static_cast<unsigned>(start) >= COIN_KIND_COUNT) return NOT_FOUND;
    for (int kind = start; kind < COIN_KIND_COUNT; ++kind) {
        ++work_tally.coin_kinds_tried;
        if (pile.coins[kind] <= 0) continue;
        if ((name.empty() && match_empty) || names_coin(name, coin_kinds[kind].name)) return kind;
    }
    return NOT_FOUND;
}

int match_item(const ItemPile& pile, std::string_view name, bool match_empty, int start)
{
    CountSuffix typed = read_count_suffix(name);
    Readings readings = readings_of(typed.base);
    for (int form : NAME_FORMS_TRIED) {
        std::int32_t hits = 0;
        for (std::size_t p = static_cast<unsigned>(start); p < pile.items.size(); ++p) {
            bool matches = (typed.base.empty() && match_empty) ||
                           names_form(readings, item_name_words(pile.items[p], form));
            if (!matches) continue;
            if (!typed.has_count || ++hits == typed.count) return static_cast<int>(p);
        }
    }
    return NOT_FOUND;
}

// Each search starts again from the first form and the front: the forms before
// this one have no more matches (or, with a count, fewer than it asks), and in
// this one the first match (or the count-th) is taken again and again until
// the form has none (or one fewer than the count) left. So each form is
// passed over once, in the order the searches would reach it.
std::vector<int> match_every_item(const ItemPile& pile, std::string_view name)
{
    CountSuffix typed = read_count_suffix(name);
    Readings readings = readings_of(typed.base);
    std::vector<int> taken;
    if (typed.has_count && typed.count < 1) return taken;
    const std::size_t skipped = typed.has_count ? static_cast<std::size_t>(typed.count) - 1 : 0;
    std::vector<bool> gone(pile.items.size(), false);
    for (int form : NAME_FORMS_TRIED) {
        std::vector<int> hits;
        for (std::size_t p = 0; p < pile.items.size(); ++p) {
            if (gone[p]) continue;
            if (typed.base.empty() || names_form(readings, item_name_words(pile.items[p], form)))
                hits.push_back(static_cast<int>(p));
        }
        for (std::size_t i = skipped; i < hits.size(); ++i) {
            taken.push_back(hits[i]);
            gone[static_cast<std::size_t>(hits[i])] = true;
        }
    }
    return taken;
}

ItemNameIndex index_item_names(const ItemPile& pile)
{
    ItemNameIndex index;
    for (int form : NAME_FORMS_TRIED)
        for (std::size_t p = 0; p < pile.items.size(); ++p)
            index.by_form[form][item_name_form(pile.items[p], form)].push_back(static_cast<int>(p));
    return index;
}

namespace {

// The hits of one form for the typed readings, front first: the positions of
// items whose name in that form is one of the readings. A name has at most
// two readings, and an item's name equals at most one of them; only a name
// typed with its article has two, and only then are two lists merged.
struct Hits {
    const std::vector<int>* hits = nullptr;
    std::vector<int> merged;
};

void hits_in_form(const ItemNameIndex& index, int form, const Readings& readings, Hits& found)
{
    found.hits = nullptr;
    for (std::size_t i = 0; i < readings.count; ++i) {
        auto named = index.by_form[form].find(std::string(readings.texts[i]));
        if (named == index.by_form[form].end()) continue;
        if (found.hits == nullptr) {
            found.hits = &named->second;
            continue;
        }
        std::vector<int> merged;
        std::merge(found.hits->begin(), found.hits->end(), named->second.begin(),
                   named->second.end(), std::back_inserter(merged));
        found.merged = std::move(merged);
        found.hits = &found.merged;
    }
}

}  // namespace

// As match_item: the forms in their order, the first hit, or with a count the
// count-th hit of the first form that has that many.
int match_item_indexed(const ItemNameIndex& index, std::string_view name)
{
    CountSuffix typed = read_count_suffix(name);
    Readings readings = readings_of(typed.base);
    Hits found;
    for (int form : NAME_FORMS_TRIED) {
        hits_in_form(index, form, readings, found);
        if (found.hits == nullptr) continue;
        const std::vector<int>& hits = *found.hits;
        if (!typed.has_count) return hits.front();
        if (typed.count >= 1 && static_cast<std::size_t>(typed.count) <= hits.size())
            return hits[static_cast<std::size_t>(typed.count) - 1];
    }
    return NOT_FOUND;
}

std::int32_t rank_in_form(const ItemNameIndex& index, const ItemPile& pile, std::size_t p, int form)
{
    const std::vector<int>& same = index.by_form[form].at(item_name_form(pile.items[p], form));
    auto at = std::lower_bound(same.begin(), same.end(), static_cast<int>(p));
    return static_cast<std::int32_t>(at - same.begin()) + 1;
}

bool take_all_prefix(std::string_view& name)
{
    if (!name.starts_with(ALL_WORD)) return false;
    std::string_view rest = name.substr(ALL_WORD.size());
    if (!rest.empty() && !consume(rest, " ")) return false;
    name = rest;
    return true;
}

}  // namespace starveling
