// Item phrases built from the catalogue words.
#include "items/naming.h"

#include <string_view>

#include "core/work_tally.h"

namespace starveling {

namespace {

// Looks up an item's kind, material and condition words by index in the catalogue tables and joins
// them with single blanks into phrases. Listings add an article; name forms pass through
// item_name_words, so the joined text and the separate words cannot differ in order.
std::string_view kind_word(const Item& item) { return item_kinds[item.kind].name; }
std::string_view material_word(const Item& item) { return materials[item.material].name; }
std::string_view condition_word(const Item& item) { return conditions[item.condition].name; }

std::string joined(std::string_view first, std::string_view second)
{
    std::string text(first);
    text += ' ';
    text += second;
    return text;
}

// Lower case only: a word starting with a capital vowel would take "a".
bool is_vowel(char c) { return std::string_view("aeiou").find(c) != std::string_view::npos; }

}  // namespace

std::string item_short_name(const Item& item)
{
    return joined(material_word(item), kind_word(item));
}

// Only the printed phrase counts: a plural-looking last word takes no article,
// and the article follows the first letter of whatever word comes first.
std::string item_full_name(const Item& item, bool with_condition)
{
    std::string base = with_condition ? joined(condition_word(item), item_short_name(item))
                                      : item_short_name(item);
    // The blank put in by joined keeps base from being empty, so back() and front() are valid.
    if (base.back() == 's') return base;
    return (is_vowel(base.front()) ? "an " : "a ") + base;
}

std::string item_name_form(const Item& item, int form)
{
    std::string text;
    for (std::string_view word : item_name_words(item, form)) {
        // Unused slots trail the words, so the first empty one ends the name.
        if (word.empty()) break;
        if (!text.empty()) text += ' ';
        text += word;
    }
    return text;
}

NameWords item_name_words(const Item& item, int form)
{
    ++work_tally.names_formed;
    switch (form) {
    // Slots not listed become empty views, which item_name_form stops at.
    case 1: return {kind_word(item)};
    case 2: return {material_word(item), kind_word(item)};
    case 3: return {condition_word(item), material_word(item), kind_word(item)};
    default: return {condition_word(item), kind_word(item)};
    }
}

std::string coin_phrase(int kind, std::int32_t count)
{
    std::string text = std::to_string(count);
    text += ' ';
    text += coin_kinds[kind].name;
    // Zero takes the plural too: "0 gold coins".
    text += count == 1 ? " coin" : " coins";
    return text;
}

}  // namespace starveling
