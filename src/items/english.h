// The English the sentences share: enumerations ("a, b and c") and the answer to a missing name.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace starveling {

std::string join_english(const std::vector<std::string>& entries);
// "There is no NAME here", with the name echoed whole, every byte as typed; the
// caller ends the sentence. A name whose last byte is "s" takes "are": the name
// as typed decides, so "leggings" are and "20 gold" is. Handed over in pieces
// to be written in order: the name may be hundreds of megabytes, and is not copied.
std::array<std::string_view, 5> nothing_named_here(std::string_view name);

}  // namespace starveling
