// Joining several names into one English enumeration: "a, b and c".
#pragma once

#include <string>
#include <vector>

namespace starveling {

std::string join_english(const std::vector<std::string>& entries);

}  // namespace starveling
