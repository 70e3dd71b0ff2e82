// English enumerations for purchases and for the things taken or dropped, and the sentence for a missing name.
#include "items/english.h"

namespace starveling {

namespace {

std::string_view is_or_are(std::string_view name)
{
    return !name.empty() && name.back() == 's' ? "are" : "is";
}

}  // namespace

std::string join_english(const std::vector<std::string>& entries)
{
    std::string text;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) text += i + 1 == entries.size() ? " and " : ", ";
        text += entries[i];
    }
    return text;
}

std::array<std::string_view, 5> nothing_named_here(std::string_view name)
{
    return {"There ", is_or_are(name), " no ", name, " here"};
}

}  // namespace starveling
