// Joining several names into one English enumeration: "a, b and c".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace starveling {

std::string join_english(const std::vector<std::string>& entries);
// "are" for a name whose last byte is "s", else "is": the name as typed decides,
// so "leggings" are and "20 gold" is.
std::string_view is_or_are(std::string_view name);

}  // namespace starveling
