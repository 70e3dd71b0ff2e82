// English enumerations for purchases and for the things taken or dropped.
#include "items/english.h"

namespace starveling {

std::string join_english(const std::vector<std::string>& entries)
{
    std::string text;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) text += i + 1 == entries.size() ? " and " : ", ";
        text += entries[i];
    }
    return text;
}

std::string_view is_or_are(std::string_view name)
{
    return !name.empty() && name.back() == 's' ? "are" : "is";
}

}  // namespace starveling
