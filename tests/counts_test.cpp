// The counts typed into names: a coin count read as strtol reads it, an item count of digits alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "items/counts.h"

namespace starveling::testing {
namespace {

using namespace std::string_literals;

constexpr std::int64_t MOST = 2147483647;
constexpr std::int64_t LEAST = -MOST - 1;

// Every name is read as a view into a longer line, as the page's line buffer
// is: a digit or a name past the view's end must change nothing.
std::string_view within_longer_line(const std::string& name)
{
    static std::string line;
    line = name + "97 silver, cap 3";
    return std::string_view(line).substr(0, name.size());
}

struct CoinCase {
    std::string name;
    bool has_count;
    std::int64_t count;
    std::string coin_name;
};

TEST(Counts, CoinCountSkipsWhiteSpaceTakesASignAndSaturates)
{
    const std::vector<CoinCase> cases = {
        {"5 gold", true, 5, "gold"},
        {"5gold", true, 5, "gold"},
        {"007   wood", true, 7, "wood"},
        {" \t+12  silver", true, 12, "silver"},
        {"\n\v\f\r9 copper", true, 9, "copper"},
        {"-3 gold", true, -3, "gold"},
        {"-0 gold", true, 0, "gold"},
        {"2147483647 gold", true, MOST, "gold"},
        {"2147483648 gold", true, MOST, "gold"},
        {"99999999999999999999999 gold", true, MOST, "gold"},
        {"-2147483648 gold", true, LEAST, "gold"},
        {"-2147483649 gold", true, LEAST, "gold"},
        {"-99999999999999999999999", true, LEAST, ""},
        // Without digits the name stays whole but for its leading blanks, and
        // only the space is a blank there: a tab stays.
        {"gold", false, 0, "gold"},
        {"   gold coins", false, 0, "gold coins"},
        {"\tgold", false, 0, "\tgold"},
        {"- 5 gold", false, 0, "- 5 gold"},
        {" +", false, 0, "+"},
        {"", false, 0, ""},
        {"gold 5", false, 0, "gold 5"},
    };
    for (const CoinCase& c : cases) {
        SCOPED_TRACE("name \"" + c.name + "\"");
        CoinCount read = read_coin_count(within_longer_line(c.name));
        EXPECT_EQ(read.has_count, c.has_count);
        EXPECT_EQ(read.count, c.count);
        EXPECT_EQ(read.coin_name, c.coin_name);
    }
}

struct SuffixCase {
    std::string name;
    std::string base;
    bool has_count;
    std::int32_t count;
};

TEST(Counts, CountSuffixIsTrailingDigitsAfterBlanksOnly)
{
    const std::vector<SuffixCase> cases = {
        {"cap 2", "cap", true, 2},
        {"cap2", "cap", true, 2},
        {"fur cap   0002", "fur cap", true, 2},
        {"cap 99999999999999999999", "cap", true, 2147483647},
        {"cap", "cap", false, 0},
        // Trailing blanks alone are a count of 0, which nothing matches.
        {"cap ", "cap", true, 0},
        {"  ", "", true, 0},
        {"", "", false, 0},
        {"2", "", true, 2},
        // No sign and no white space other than the space: they stay in the base.
        {"cap -2", "cap -", true, 2},
        {"cap\t2", "cap\t", true, 2},
        {"2 cap", "2 cap", false, 0},
        {"cap\0 3"s, "cap\0"s, true, 3},
    };
    for (const SuffixCase& c : cases) {
        SCOPED_TRACE("name \"" + c.name + "\"");
        CountSuffix read = read_count_suffix(within_longer_line(c.name));
        EXPECT_EQ(read.base, c.base);
        EXPECT_EQ(read.has_count, c.has_count);
        EXPECT_EQ(read.count, c.count);
    }
}

}  // namespace
}  // namespace starveling::testing
