// Reading the counts a player types into a name: a coin count before it, an item count after it.
#pragma once

#include <cstdint>
#include <string_view>

namespace starveling {

struct CoinCount {
    bool has_count;
    std::int64_t count;  // saturated to the 32-bit range
    std::string_view coin_name;
};

// "5 gold", " +5 gold", "-3 gold": the count is read the way strtol reads one
// (white space of any kind, a sign, digits), and the blanks after it go. Without
// digits the whole name, less its leading blanks, is the coin name.
CoinCount read_coin_count(std::string_view name);

struct CountSuffix {
    std::string_view base;
    bool has_count;
    std::int32_t count;  // 0 when no digits were given: then nothing can match
};

// "cap 2", "cap2" and "cap " all carry a count: digits alone, no sign, and only
// blanks before them go. The count saturates at the 32-bit maximum.
CountSuffix read_count_suffix(std::string_view name);

}  // namespace starveling
