// Typed names to coin kinds and item positions: forms, articles, counts, starts and the empty name.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "items/matching.h"
#include "items/naming.h"

namespace starveling::testing {
namespace {

// Catalogue indices used below.
constexpr std::int32_t IRON = 0, FUR = 1, SILK = 8, STEEL = 9;
constexpr std::int32_t TIE = 1, LEGGINGS = 4, CAP = 8;
constexpr std::int32_t GOOD = 2, AVERAGE = 3, BAD = 4;
constexpr int SILVER_COINS = 2, WOOD_COINS = 5;

struct MatchCase {
    std::string name;
    bool match_empty;
    int start;
    int expected;
};

void expect_matches(const ItemPile& pile, const std::vector<MatchCase>& cases,
                    int (*match)(const ItemPile&, std::string_view, bool, int))
{
    for (const MatchCase& c : cases) {
        SCOPED_TRACE("name \"" + c.name + "\", match_empty " + std::to_string(c.match_empty) +
                     ", start " + std::to_string(c.start));
        EXPECT_EQ(match(pile, c.name, c.match_empty, c.start), c.expected);
    }
}

// Front to back: a good iron cap, a bad fur cap, an average steel tie.
ItemPile caps_and_tie()
{
    ItemPile pile;
    pile.items = {{IRON, CAP, GOOD}, {FUR, CAP, BAD}, {STEEL, TIE, AVERAGE}};
    pile.coins[1] = 12;  // coins never make an item match
    return pile;
}

TEST(MatchItem, FormsArticlesAndCase)
{
    expect_matches(caps_and_tie(),
                   {
                       {"cap", false, 0, 0},
                       {"tie", false, 0, 2},
                       {"fur cap", false, 0, 1},
                       {"a fur cap", false, 0, 1},
                       {"bad cap", false, 0, 1},
                       {"good iron cap", false, 0, 0},
                       {"average steel tie", false, 0, 2},
                       // Any article on any form, whichever the game would print.
                       {"an good iron cap", false, 0, 0},
                       {"a iron cap", false, 0, 0},
                       {"an fur cap", false, 0, 1},
                       {"an tie", false, 0, 2},
                       {"a cap", false, 0, 0},
                       {"an bad cap", false, 0, 1},
                       // Whole words in the fixed order, exactly as spelt.
                       {"caps", false, 0, -1},
                       {"Cap", false, 0, -1},
                       {"iron", false, 0, -1},
                       {"good", false, 0, -1},
                       {"cap iron", false, 0, -1},
                       {"iron good cap", false, 0, -1},
                       {"good fur cap", false, 0, -1},
                       {"a  cap", false, 0, -1},
                       {"a an cap", false, 0, -1},
                       {"the cap", false, 0, -1},
                       {" cap", false, 0, -1},
                       {"ca", false, 0, -1},
                       {"gold", false, 0, -1},
                   },
                   match_item);
}

TEST(MatchItem, CountSuffix)
{
    expect_matches(caps_and_tie(),
                   {
                       {"cap 2", false, 0, 1},
                       {"cap 1", false, 0, 0},
                       {"cap 3", false, 0, -1},
                       {"cap2", false, 0, 1},
                       {"cap    2", false, 0, 1},
                       {"a cap 2", false, 0, 1},
                       {"an cap2", false, 0, 1},
                       {"tie 1", false, 0, 2},
                       {"cap 00000000000000000000002", false, 0, 1},
                       // A trailing blank is a count of 0, and 0 matches nothing.
                       {"cap ", false, 0, -1},
                       {"cap 0", false, 0, -1},
                       // Only the space is a blank.
                       {"cap\t2", false, 0, -1},
                       {"cap\t", false, 0, -1},
                       // Too large for 32 bits: 2147483647, not the value cut to 32 bits (2 or 1).
                       {"cap 2147483647", false, 0, -1},
                       {"cap 4294967298", false, 0, -1},
                       {"cap 4294967297", false, 0, -1},
                       {"cap 99999999999999999999999999", false, 0, -1},
                   },
                   match_item);
}

TEST(MatchItem, CountOnLongerForms)
{
    ItemPile pile;
    pile.items = {{IRON, CAP, GOOD}, {FUR, CAP, BAD}, {IRON, CAP, BAD}, {STEEL, TIE, BAD}};
    expect_matches(pile,
                   {
                       {"iron cap 2", false, 0, 2},
                       {"bad cap 2", false, 0, 2},
                       {"cap 3", false, 0, 2},
                       {"bad iron cap 2", false, 0, -1},
                       {"bad tie 1", false, 0, 3},
                   },
                   match_item);
}

TEST(MatchItem, StartPosition)
{
    expect_matches(caps_and_tie(),
                   {
                       {"cap", false, 1, 1},
                       {"cap 2", false, 1, -1},
                       {"cap", false, 2, -1},
                       {"tie", false, 2, 2},
                       {"tie", false, 3, -1},
                       // Compared as unsigned: a negative start lies past every end.
                       {"cap", false, -1, -1},
                       {"", true, -1, -1},
                   },
                   match_item);
}

TEST(MatchItem, EmptyNameAndDigitsOnly)
{
    expect_matches(caps_and_tie(),
                   {
                       {"", false, 0, -1},
                       {"", true, 0, 0},
                       {"", true, 2, 2},
                       {"", true, 3, -1},
                       // With match_empty, digits alone pick the n-th item from start.
                       {"2", true, 0, 1},
                       {"2", true, 1, 2},
                       {"3", true, 0, 2},
                       {"4", true, 0, -1},
                       {"2", false, 0, -1},
                       {" 2", true, 0, 1},
                       // Blanks alone are a count of 0.
                       {" ", true, 0, -1},
                       {"0", true, 0, -1},
                   },
                   match_item);
    EXPECT_EQ(match_item(ItemPile{}, "", true, 0), -1);
}

TEST(MatchItem, PluralLookingKinds)
{
    ItemPile pile;
    pile.items = {{SILK, LEGGINGS, GOOD}};
    expect_matches(pile,
                   {
                       {"leggings", false, 0, 0},
                       {"a leggings", false, 0, 0},
                       {"an silk leggings", false, 0, 0},
                       {"legging", false, 0, -1},
                   },
                   match_item);
}

// 3 silver and 7 wood coins.
ItemPile silver_and_wood()
{
    ItemPile pile;
    pile.coins[SILVER_COINS] = 3;
    pile.coins[WOOD_COINS] = 7;
    pile.items = {{IRON, CAP, GOOD}};  // items never make a coin kind match
    return pile;
}

TEST(MatchCoinKind, NamesOfKinds)
{
    expect_matches(silver_and_wood(),
                   {
                       {"coins", false, 0, 2},
                       {"silver", false, 0, 2},
                       {"wood", false, 0, 5},
                       {"wood coin", false, 0, 5},
                       {"wood coins", false, 0, 5},
                       {"silver coin", false, 0, 2},
                       // Only kinds the pile holds.
                       {"gold", false, 0, -1},
                       {"platinum coins", false, 0, -1},
                       {"silver coinss", false, 0, -1},
                       {"silvers", false, 0, -1},
                       {"coin", false, 0, -1},
                       {"Silver", false, 0, -1},
                       {"silver  coins", false, 0, -1},
                       {"silver coins ", false, 0, -1},
                       {" silver", false, 0, -1},
                       {"a silver coin", false, 0, -1},
                       {"3 silver", false, 0, -1},
                       {"cap", false, 0, -1},
                   },
                   match_coin_kind);
}

TEST(MatchCoinKind, StartAndEmptyName)
{
    expect_matches(silver_and_wood(),
                   {
                       {"coins", false, 3, 5},
                       {"coins", false, 2, 2},
                       {"silver", false, 3, -1},
                       {"wood", false, 5, 5},
                       {"", false, 0, -1},
                       {"", true, 0, 2},
                       {"", true, 3, 5},
                       // Past the last kind, or negative, which is the same unsigned.
                       {"wood", false, 6, -1},
                       {"", true, 6, -1},
                       {"coins", false, -1, -1},
                       {"", true, -1, -1},
                       {"", true, -2147483647 - 1, -1},
                   },
                   match_coin_kind);
    EXPECT_EQ(match_coin_kind(ItemPile{}, "", true, 0), -1);
}

// Many items that share their names in every form: iron, fur and silk caps
// and ties, good and bad, one after another.
ItemPile many_alike(std::int32_t count)
{
    ItemPile pile;
    for (std::int32_t i = 0; i < count; ++i)
        pile.items.push_back({i % 3 == 0   ? IRON
                              : i % 3 == 1 ? FUR
                                           : SILK,
                              i % 5 == 0 ? TIE : CAP, i % 4 == 0 ? GOOD : BAD});
    return pile;
}

// The index answers every name as match_item does: each form of each item,
// with and without an article, with counts up to one past the last match, a
// count of 0, a trailing blank, and names of nothing.
TEST(MatchItemIndexed, AnswersEveryNameAsTheSearchDoes)
{
    ItemPile pile = many_alike(60);
    pile.items.push_back({STEEL, LEGGINGS, AVERAGE});
    const ItemNameIndex index = index_item_names(pile);
    std::vector<std::string> names{"", "caps", "Cap", "cap ", "tie 0", "a", "an ", "coins", "7"};
    for (const Item& item : pile.items) {
        for (int form : NAME_FORMS_TRIED) {
            for (std::string article : {"", "a ", "an "}) {
                std::string name = article + item_name_form(item, form);
                names.push_back(name);
                for (int count : {0, 1, 2, 19, 41, 61})
                    names.push_back(name + (count % 2 == 0 ? " " : "  ") + std::to_string(count));
                names.push_back(name + "3");
            }
        }
    }
    for (const std::string& name : names)
        EXPECT_EQ(match_item_indexed(index, name), match_item(pile, name, false, 0)) << name;
}

// What "all" takes is what match_item gives again and again, each item taken
// out before the next search: the definition, run here, against the one pass.
TEST(MatchEveryItem, TakesWhatRepeatedSearchesTake)
{
    ItemPile pile = many_alike(40);
    std::vector<std::string> names{"",      "1",        "3",           "39",    "41",
                                   "cap",   "cap 2",    "cap 0",       "caps",  "a fur cap 4",
                                   "tie 2", "good tie", "an iron cap", "bad 3", "cap 27"};
    for (const std::string& name : names) {
        ItemPile left = pile;
        std::vector<int> where(pile.items.size());
        for (std::size_t p = 0; p < where.size(); ++p) where[p] = static_cast<int>(p);
        std::vector<int> expected;
        for (int p; (p = match_item(left, name, true, 0)) != NOT_FOUND;) {
            expected.push_back(where[static_cast<std::size_t>(p)]);
            left.items.erase(left.items.begin() + p);
            where.erase(where.begin() + p);
        }
        EXPECT_EQ(match_every_item(pile, name), expected) << '"' << name << '"';
    }
}

}  // namespace
}  // namespace starveling::testing
