// The line editor's own rules: typed bytes survive the editor's characters exactly, and Tab's
// common prefix and listing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/line_editor.h"

namespace starveling::testing {
namespace {

using namespace std::string_literals;

TEST(TypedBytes, EveryStringOfOneOrTwoBytesComesBackAsTyped)
{
    for (bool utf8 : {true, false}) {
        for (int first = 0; first < 256; ++first) {
            std::string one(1, static_cast<char>(first));
            ASSERT_EQ(bytes_from_wide(wide_from_bytes(one, utf8)), one);
            for (int second = 0; second < 256; ++second) {
                std::string two = one + static_cast<char>(second);
                ASSERT_EQ(bytes_from_wide(wide_from_bytes(two, utf8)), two);
            }
        }
    }
}

TEST(TypedBytes, ValidUtf8BecomesItsCharactersAndAnyOtherByteStandsAlone)
{
    struct Case {
        std::string bytes;
        std::wstring utf8;  // the characters the editor shows
    };
    const std::vector<Case> cases{
        {"get cap", L"get cap"},
        {"caf\xc3\xa9", L"caf\u00e9"},
        {"\xe2\x82\xac", L"\u20ac"},
        {"\xf0\x9f\x98\x80", L"\U0001F600"},
        // Bytes outside any character are kept as low surrogates, U+DC80 to U+DCFF.
        {"caf\xe9", L"caf\xdce9"},
        {"\xc0\xaf", L"\xdcc0\xdcaf"},                      // an overlong slash
        {"\xed\xa0\x80", L"\xdced\xdca0\xdc80"},            // a surrogate in UTF-8
        {"\xf4\x90\x80\x80", L"\xdcf4\xdc90\xdc80\xdc80"},  // past U+10FFFF
        {"\xe2\x82", L"\xdce2\xdc82"},                      // cut short by the end of input
        {"\xe2\x82x", L"\xdce2\xdc82x"},                    // cut short by another character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(wide_from_bytes(c.bytes, true), c.utf8);
        EXPECT_EQ(bytes_from_wide(c.utf8), c.bytes);
    }
    // Without UTF-8 every byte past ASCII stands alone.
    EXPECT_EQ(wide_from_bytes("caf\xc3\xa9", false), L"caf\xdcc3\xdca9");
}

TEST(Completion, CommonPrefixStopsWhereTheCandidatesPart)
{
    struct Case {
        std::vector<std::string> candidates;
        std::string prefix;
    };
    const std::vector<Case> cases{
        {{}, ""},
        {{"north"}, "north"},
        {{"awesome bracelet", "awesome fur leggings", "awesome leggings"}, "awesome "},
        {{"ga", "ga "}, "ga"},
        {{"cap", "cap 2", "coins"}, "c"},
        {{"north", "south"}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(common_prefix(c.candidates), c.prefix);
}

TEST(Completion, ListingFillsColumnsDownwardToTheWidth)
{
    const std::vector<std::string> awesome{"awesome bracelet", "awesome fur leggings",
                                           "awesome iron bracelet", "awesome leggings"};
    struct Case {
        std::vector<std::string> candidates;
        std::size_t width;
        std::string listing;
    };
    // Columns are as wide as the widest candidate and two blanks; no row ends in a blank.
    const std::vector<Case> cases{
        {awesome, 80,
         "awesome bracelet       awesome iron bracelet\n"
         "awesome fur leggings   awesome leggings\n"},
        {awesome, 100,
         "awesome bracelet       awesome fur leggings   awesome iron bracelet  awesome leggings\n"},
        {awesome, 10,
         "awesome bracelet\nawesome fur leggings\nawesome iron bracelet\nawesome leggings\n"},
        {{"aa", "bb", "cc", "dd", "ee"}, 10, "aa  cc  ee\nbb  dd\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(completion_listing(c.candidates, c.width), c.listing);
}

}  // namespace
}  // namespace starveling::testing
