// The two count readers and the character tests they share.
#include "items/counts.h"

#include <algorithm>
#include <limits>

namespace starveling {

namespace {

// A blank is the space alone; white space is what strtol skips.
bool is_blank(char c) { return c == ' '; }
bool is_white_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string_view skip_blanks(std::string_view text)
{
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    return text;
}

// Stops growing at limit, so a run of digits of any length cannot overflow.
std::int64_t saturated_value(std::string_view digits, std::int64_t limit)
{
    std::int64_t value = 0;
    for (char digit : digits) value = std::min<std::int64_t>(value * 10 + (digit - '0'), limit);
    return value;
}

}  // namespace

CoinCount read_coin_count(std::string_view name)
{
    std::size_t i = 0;
    while (i < name.size() && is_white_space(name[i])) ++i;
    bool negative = i < name.size() && name[i] == '-';
    if (i < name.size() && (name[i] == '+' || name[i] == '-')) ++i;
    if (i == name.size() || !is_digit(name[i])) return {false, 0, skip_blanks(name)};
    std::size_t end = i;
    while (end < name.size() && is_digit(name[end])) ++end;
    // Like strtol into a 32-bit long: the negative side reaches one further.
    constexpr std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t value = saturated_value(name.substr(i, end - i), limit);
    value = negative ? -value : std::min<std::int64_t>(value, limit - 1);
    return {true, value, skip_blanks(name.substr(end))};
}

CountSuffix read_count_suffix(std::string_view name)
{
    std::size_t end = name.size();
    while (end > 0 && is_digit(name[end - 1])) --end;
    std::int64_t count =
        saturated_value(name.substr(end), std::numeric_limits<std::int32_t>::max());
    std::size_t base_end = end;
    while (base_end > 0 && is_blank(name[base_end - 1])) --base_end;
    return {name.substr(0, base_end), base_end < name.size(), static_cast<std::int32_t>(count)};
}

}  // namespace starveling
