// Exact, case-sensitive name matching with articles and trailing counts.
#include "items/matching.h"

#include <cstdint>
#include <limits>
#include <string>

#include "items/naming.h"

namespace starveling {

namespace {

constexpr std::int32_t COUNT_LIMIT = std::numeric_limits<std::int32_t>::max();

struct CountedName {
    std::string_view base;
    bool has_count;
    std::int32_t count;  // 0 when no digits were given: then nothing can match
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// "cap 2", "cap2" and "cap " all carry a count; only blanks before the digits go.
CountedName split_count(std::string_view name)
{
    std::size_t end = name.size();
    while (end > 0 && is_digit(name[end - 1])) --end;
    std::int64_t count = 0;
    for (char digit : name.substr(end)) count = std::min<std::int64_t>(count * 10 + (digit - '0'), COUNT_LIMIT);
    std::size_t base_end = end;
    while (base_end > 0 && name[base_end - 1] == ' ') --base_end;
    return {name.substr(0, base_end), base_end < name.size(), static_cast<std::int32_t>(count)};
}

bool names_form(std::string_view typed, const std::string& form)
{
    for (std::string_view article : {"a ", "an "}) {
        if (typed.size() == article.size() + form.size() && typed.starts_with(article) &&
            typed.substr(article.size()) == form)
            return true;
    }
    return typed == form;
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

// The forms are tried from the most to the least specific, and a count counts
// matches of one form only.
int match_item(const ItemPile& pile, std::string_view name, bool match_empty, int start)
{
    CountedName typed = split_count(name);
    for (int form = 4; form >= 1; --form) {
        std::int32_t hits = 0;
        for (std::size_t p = static_cast<unsigned>(start); p < pile.items.size(); ++p) {
            bool matches = (typed.base.empty() && match_empty) ||
                           names_form(typed.base, item_name_form(pile.items[p], form));
            if (!matches) continue;
            if (!typed.has_count || ++hits == typed.count) return static_cast<int>(p);
        }
    }
    return NOT_FOUND;
}

}  // namespace starveling
