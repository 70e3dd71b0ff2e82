// Exact, case-sensitive name matching with articles and trailing counts.
#include "items/matching.h"

#include <array>
#include <cstdint>
#include <string_view>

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

bool take_all_prefix(std::string_view& name)
{
    if (!name.starts_with(ALL_WORD)) return false;
    std::string_view rest = name.substr(ALL_WORD.size());
    if (!rest.empty() && !consume(rest, " ")) return false;
    name = rest;
    return true;
}

}  // namespace starveling
