// The food price list: what a sum of gold buys, and the scramble of the stored descriptions.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "items/food.h"

namespace starveling::testing {
namespace {

// The readable menu, dearest first, with the listed prices.
struct PlainOffer {
    const char* text;
    double price;
};

constexpr std::array<PlainOffer, FOOD_OFFER_COUNT> plain_menu{{
    {"a feast fit for a king", 50000},
    {"a roast suckling pig with honey glaze", 35000},
    {"a whole smoked ham", 20000},
    {"a side of salted beef", 10000},
    {"a basket of fresh trout", 6000},
    {"a roast chicken", 3000},
    {"a wheel of goat cheese", 2000},
    {"a pot of lentil stew", 1000},
    {"a sack of potatoes", 700},
    {"a dozen eggs", 500},
    {"a loaf of rye bread", 300},
    {"a jar of pickled turnips", 200},
    {"a bowl of barley porridge", 110},
    {"a handful of dried figs", 70},
    {"a wrinkled apple", 50},
    {"a raw onion", 30},
    {"a stale crust of bread", 16},
    {"a cup of thin broth", 8},
    {"a mouldy biscuit", 4},
    {"a fistful of boiled roots", 2},
    {"a dead rat", 1},
}};

struct PurchaseCase {
    double gold;
    int max_entries;
    const char* expected;
};

// Each search starts again at the dearest offer and pays three times its price.
TEST(EstimatePurchase, BuysTheDearestAffordableOfferFirst)
{
    const PurchaseCase cases[] = {
        {0, 3, "only hungry dreams"},
        {2.5, 3, "only hungry dreams"},
        {std::nextafter(3.0, 0.0), 3, "only hungry dreams"},
        {-5, 3, "only hungry dreams"},
        {3, 3, "a dead rat"},
        {3, 1, "a dead rat"},
        // 6 for the roots, then 3 for the rat: the search restarts at the top.
        {9, 3, "a fistful of boiled roots and a dead rat"},
        {9, 2, "a fistful of boiled roots and a dead rat"},
        {9, 1, "a fistful of boiled roots"},
        // 6 for the roots leaves 1, which buys nothing more.
        {7, 3, "a fistful of boiled roots"},
        {12, 3, "a mouldy biscuit"},
        {18, 3, "a mouldy biscuit and a fistful of boiled roots"},
        // 9000, then 900 of the 1000 left, then 90 of the 100 left; 10 remain.
        {10000, 3, "a roast chicken, a loaf of rye bread and a raw onion"},
        {10000, 1, "a roast chicken"},
        {150000, 3, "a feast fit for a king"},
        {300000, 3, "a feast fit for a king and a feast fit for a king"},
        {300000, 1, "a feast fit for a king"},
        {1e300, 3, "a feast fit for a king, a feast fit for a king and a feast fit for a king"},
        // 105000, then 30000 of the 44999.99 left, then 9000 of the 14999.99 left.
        {149999.99, 3,
         "a roast suckling pig with honey glaze, a side of salted beef and a roast chicken"},
    };
    for (const PurchaseCase& c : cases) {
        EXPECT_EQ(estimate_purchase(c.gold, FOOD_NAME_KEY, c.max_entries), c.expected)
            << "gold " << c.gold << ", at most " << c.max_entries;
    }
}

// Three times an offer's price buys exactly that offer; a little less buys the next one down.
TEST(EstimatePurchase, EachOfferCostsExactlyThreeTimesItsPrice)
{
    for (int row = 0; row < FOOD_OFFER_COUNT; ++row) {
        double cost = 3 * plain_menu[row].price;
        const char* cheaper =
            row + 1 < FOOD_OFFER_COUNT ? plain_menu[row + 1].text : "only hungry dreams";
        EXPECT_EQ(estimate_purchase(cost, FOOD_NAME_KEY, 1), plain_menu[row].text) << "row " << row;
        EXPECT_EQ(estimate_purchase(cost - 0.5, FOOD_NAME_KEY, 1), cheaper) << "row " << row;
    }
}

// With one entry allowed the answer is always a single description, never a list.
TEST(EstimatePurchase, OneEntryNeverHasSeparators)
{
    const double sums[] = {0, 3, 9, 10000, 150000, 300000, 1e300, 123456.78};
    for (double gold : sums) {
        std::string text = estimate_purchase(gold, FOOD_NAME_KEY, 1);
        EXPECT_EQ(text.find(", "), std::string::npos) << text;
        EXPECT_EQ(text.find(" and "), std::string::npos) << text;
    }
}

TEST(DecipherFoodName, EveryStoredDescriptionReadsAsItsMenuText)
{
    for (int row = 0; row < FOOD_OFFER_COUNT; ++row)
        EXPECT_EQ(decipher_food_name(food_offers[row].description, FOOD_NAME_KEY),
                  plain_menu[row].text)
            << "row " << row;
}

// The transform is its own inverse, so enciphering the menu text gives back the stored bytes.
TEST(DecipherFoodName, TwiceGivesBackTheStoredBytes)
{
    for (int row = 0; row < FOOD_OFFER_COUNT; ++row) {
        std::string stored = food_offers[row].description;
        std::string plain = decipher_food_name(stored.c_str(), FOOD_NAME_KEY);
        EXPECT_EQ(decipher_food_name(plain.c_str(), FOOD_NAME_KEY), stored) << "row " << row;
        EXPECT_EQ(decipher_food_name(plain_menu[row].text, FOOD_NAME_KEY), stored) << "row " << row;
    }
}

struct ByteCase {
    const char* stored;
    int key;
    const char* expected;
};

// ((c - 1) XOR k) + 1 in 8-bit arithmetic, worked by hand; spaces are left alone.
TEST(DecipherFoodName, TransformsEveryByteButSpaces)
{
    const ByteCase cases[] = {
        {"a", 0xA7, "\xC8"},                                      // (0x60 ^ 0xA7) + 1
        {"\xC8", 0xA7, "a"},         {"a b", 0xA7, "\xC8 \xC7"},  // b: (0x61 ^ 0xA7) + 1 = 0xC7
        {"  a  ", 0xA7, "  \xC8  "}, {"", 0xA7, ""},
        {"rat", 0, "rat"},       // key 0 changes nothing
        {"a", 0x1A7, "\xC8"},    // only the low byte of the key counts
        {"a", -89, "\xC8"},      // -89 has the low byte 0xA7
        {"\x80", 0x01, "\x7F"},  // (0x7F ^ 0x01) + 1
        {"\x02", 0xFF, "\xFF"},  // (0x01 ^ 0xFF) + 1
    };
    for (const ByteCase& c : cases)
        EXPECT_EQ(decipher_food_name(c.stored, c.key), c.expected) << "key " << c.key;
}

TEST(DecipherFoodName, WrapsModulo256)
{
    // Both give 0xFF + 1 = 0x100, which wraps to a zero byte inside the result.
    EXPECT_EQ(decipher_food_name("\x01", 0xFF), std::string(1, '\0'));
    EXPECT_EQ(decipher_food_name("\xFF", 0x01), std::string(1, '\0'));
}

// Equal lengths also show that no stored description ends early at a zero byte.
TEST(DecipherFoodName, SpacesStayWhereTheyAre)
{
    for (int row = 0; row < FOOD_OFFER_COUNT; ++row) {
        std::string stored = food_offers[row].description;
        std::string plain = plain_menu[row].text;
        ASSERT_EQ(stored.size(), plain.size()) << "row " << row;
        for (std::size_t i = 0; i < plain.size(); ++i)
            EXPECT_EQ(stored[i] == ' ', plain[i] == ' ') << "row " << row << ", byte " << i;
    }
}

// The key must never turn a letter into a string end or into a space, which
// deciphering would leave alone.
TEST(DecipherFoodName, NoMenuByteEnciphersToZeroOrSpace)
{
    for (const PlainOffer& offer : plain_menu) {
        for (const char* p = offer.text; *p != '\0'; ++p) {
            if (*p == ' ') continue;
            std::string enciphered = decipher_food_name(std::string(1, *p).c_str(), FOOD_NAME_KEY);
            ASSERT_EQ(enciphered.size(), 1u);
            EXPECT_NE(enciphered[0], '\0') << offer.text;
            EXPECT_NE(enciphered[0], ' ') << offer.text;
        }
    }
}

}  // namespace
}  // namespace starveling::testing
