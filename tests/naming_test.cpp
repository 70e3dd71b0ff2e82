// Item phrases: articles, the plural-looking kinds, the four typed forms and coin phrases.
#include <gtest/gtest.h>

#include <string>

#include "items/naming.h"

namespace starveling::testing {
namespace {

// Catalogue indices used below.
constexpr std::int32_t IRON = 0, FUR = 1, GOLD = 3, BAMBOO = 7, SILK = 8, STEEL = 9, GLASS = 11;
// LEGGINGS and OVERALLS are the two plural-looking kinds, whose phrases carry no article; the
// other kinds here take "a" or "an".
constexpr std::int32_t SHIRT = 0, LEGGINGS = 4, DAGGER = 7, CAP = 8, CROWN = 9, OVERALLS = 12;
// The numbers follow the order of condition_words in the leggings and overalls test, which is
// indexed by them, so the two must change together.
constexpr std::int32_t AWESOME = 0, EXCELLENT = 1, GOOD = 2, AVERAGE = 3, BAD = 4, POOR = 5,
                       THRASHED = 6;

// One item with both phrases expected of item_full_name. Dropping the condition can change the
// article: an iron cap in good condition is "a good iron cap" with it and "an iron cap" without.
struct FullNameCase {
    Item item;
    const char* with_condition;
    const char* without_condition;
};

// The article follows the first word actually printed.
const FullNameCase full_name_cases[] = {
    {{STEEL, SHIRT, AWESOME}, "an awesome steel shirt", "a steel shirt"},
    {{IRON, CAP, GOOD}, "a good iron cap", "an iron cap"},
    {{IRON, SHIRT, AWESOME}, "an awesome iron shirt", "an iron shirt"},
    {{FUR, CAP, GOOD}, "a good fur cap", "a fur cap"},
    {{GOLD, CROWN, EXCELLENT}, "an excellent gold crown", "a gold crown"},
    {{IRON, DAGGER, AVERAGE}, "an average iron dagger", "an iron dagger"},
    {{IRON, DAGGER, BAD}, "a bad iron dagger", "an iron dagger"},
    {{BAMBOO, DAGGER, POOR}, "a poor bamboo dagger", "a bamboo dagger"},
    {{IRON, SHIRT, THRASHED}, "a thrashed iron shirt", "an iron shirt"},
    {{GLASS, OVERALLS, EXCELLENT}, "excellent glass overalls", "glass overalls"},
    {{SILK, LEGGINGS, AVERAGE}, "average silk leggings", "silk leggings"},
    {{IRON, LEGGINGS, GOOD}, "good iron leggings", "iron leggings"},
};

TEST(ItemFullName, ArticleByFirstPrintedWord)
{
    for (const FullNameCase& c : full_name_cases) {
        SCOPED_TRACE(c.with_condition);
        EXPECT_EQ(item_full_name(c.item, true), c.with_condition);
        EXPECT_EQ(item_full_name(c.item, false), c.without_condition);
    }
}

TEST(ItemFullName, OnlyIronAmongTheMaterialsTakesAn)
{
    // Indexed by material number, so the order matters. Too many entries would not compile, but
    // too few would leave null pointers at the end, which must not reach the string comparison
    // below.
    const char* expected[MATERIAL_COUNT] = {
        "an iron cap",    "a fur cap",    "a platinum cap", "a gold cap",
        "a chromium cap", "a bronze cap", "a pewter cap",   "a bamboo cap",
        "a silk cap",     "a steel cap",  "a leather cap",  "a glass cap",
    };
    // Passing false leaves GOOD out of the phrase, so the material is the first word and alone
    // decides the article.
    for (std::int32_t material = 0; material < MATERIAL_COUNT; ++material)
        EXPECT_EQ(item_full_name({material, CAP, GOOD}, false), expected[material]);
}

TEST(ItemFullName, LeggingsAndOverallsNeverTakeAnArticle)
{
    // Iron and the conditions that begin with a vowel would take "an" on any other kind.
    const char* condition_words[CONDITION_COUNT] = {"awesome", "excellent", "good",    "average",
                                                    "bad",     "poor",      "thrashed"};
    for (std::int32_t kind : {LEGGINGS, OVERALLS}) {
        std::string short_name = kind == LEGGINGS ? "iron leggings" : "iron overalls";
        for (std::int32_t condition = 0; condition < CONDITION_COUNT; ++condition) {
            Item item{IRON, kind, condition};
            // The brackets make the space a std::string first; without them two plain character
            // pointers would be added, which does not compile. For condition 1 and LEGGINGS the
            // result is "excellent iron leggings".
            EXPECT_EQ(item_full_name(item, true), condition_words[condition] + (" " + short_name));
            EXPECT_EQ(item_full_name(item, false), short_name);
        }
    }
}

TEST(ItemShortName, MaterialThenKind)
{
    EXPECT_EQ(item_short_name({IRON, SHIRT, GOOD}), "iron shirt");
    EXPECT_EQ(item_short_name({GLASS, OVERALLS, AWESOME}), "glass overalls");
}

TEST(ItemNameForm, FourFormsWithoutArticles)
{
    // Its three words all differ, so each expected phrase shows exactly which of them a form
    // prints and in what order.
    const Item bamboo_dagger{BAMBOO, DAGGER, POOR};
    struct {
        int form;
        const char* phrase;
    } const cases[] = {
        {4, "poor dagger"},
        {3, "poor bamboo dagger"},
        {2, "bamboo dagger"},
        {1, "dagger"},
        // Every other number gives the condition-and-kind form.
        {0, "poor dagger"},
        {5, "poor dagger"},
        {-1, "poor dagger"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        EXPECT_EQ(item_name_form(bamboo_dagger, c.form), c.phrase);
    }
    // Form 3 has the same three words as the full name with its condition, and for a
    // plural-looking kind the two phrases are identical, as neither has an article.
    EXPECT_EQ(item_name_form({GLASS, OVERALLS, AWESOME}, 3), "awesome glass overalls");
}

// The count of 11 shows that a final digit of 1 does not make a singular, and the largest 32-bit
// count is written as bare digits without separators.
TEST(CoinPhrase, SingularOnlyForExactlyOne)
{
    struct {
        int kind;
        std::int32_t count;
        const char* phrase;
    } const cases[] = {
        {1, 5, "5 gold coins"},     {5, 1, "1 wood coin"},
        {0, 1, "1 platinum coin"},  {2, 2, "2 silver coins"},
        {3, 11, "11 bronze coins"}, {4, 2147483647, "2147483647 copper coins"},
    };
    for (const auto& c : cases) EXPECT_EQ(coin_phrase(c.kind, c.count), c.phrase);
}

}  // namespace
}  // namespace starveling::testing
