// The things of a pile: the items front first, then one heap for each kind of coin held, and
// the one name that picks each.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "items/things.h"

namespace starveling::testing {
namespace {

const Item GOOD_IRON_CAP{0, 8, 2};
const Item BAD_FUR_CAP{1, 8, 4};

// What a thing is, written so that a failure shows it: "item 2", "coins 4".
std::string shown(const std::optional<PileThing>& thing)
{
    if (!thing) return "nothing";
    return thing->is_item ? "item " + std::to_string(thing->item)
                          : "coins " + std::to_string(thing->coin_kind);
}

ItemPile pile_of(std::vector<Item> items, std::array<std::int32_t, COIN_KIND_COUNT> coins)
{
    ItemPile pile;
    pile.items = std::move(items);
    pile.coins = coins;
    return pile;
}

TEST(Things, ItemsFrontFirstThenEachKindOfCoinHeld)
{
    struct Case {
        const char* what;
        ItemPile pile;
        std::vector<std::string> things;  // pile_thing(j) for each j, then one past the last
        std::vector<std::string> names;   // thing_name(j) for the same j
    };
    const std::vector<Case> cases{
        {"nothing", pile_of({}, {}), {"nothing"}, {""}},
        {"items alone, the second cap counted",
         pile_of({GOOD_IRON_CAP, BAD_FUR_CAP, GOOD_IRON_CAP}, {}),
         {"item 0", "item 1", "item 2", "nothing"},
         {"good iron cap", "bad fur cap", "good iron cap 2", ""}},
        {"coins alone skip the kinds not held, and one coin is a coin",
         pile_of({}, {0, 12, 0, 0, 1, 0}),
         {"coins 1", "coins 4", "nothing"},
         {"gold coins", "copper coin", ""}},
        {"the first kind and the last",
         pile_of({BAD_FUR_CAP}, {3, 0, 0, 0, 0, 7}),
         {"item 0", "coins 0", "coins 5", "nothing"},
         {"bad fur cap", "platinum coins", "wood coins", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.things.size(), c.names.size());
        EXPECT_EQ(thing_count(c.pile), c.things.size() - 1);
        std::vector<std::string> visited;
        visit_things(c.pile, [&](PileThing thing) { visited.push_back(shown(thing)); });
        std::vector<std::string> expected_names;
        for (std::size_t j = 0; j < c.things.size(); ++j) {
            EXPECT_EQ(shown(pile_thing(c.pile, j)), c.things[j]) << j;
            EXPECT_EQ(thing_name(c.pile, j).value_or(""), c.names[j]) << j;
            if (j + 1 < c.things.size()) expected_names.push_back(c.names[j]);
        }
        EXPECT_EQ(visited, std::vector<std::string>(c.things.begin(), c.things.end() - 1));
        EXPECT_EQ(thing_names(c.pile), expected_names);
    }
}

// Far past the last thing is nothing too, not a heap counted from the wrong end.
TEST(Things, PastTheLastThingIsNothing)
{
    const ItemPile pile = pile_of({GOOD_IRON_CAP}, {0, 0, 0, 0, 0, 2});
    for (std::size_t j : {std::size_t{2}, std::size_t{7}, std::size_t{1} << 40})
        EXPECT_EQ(shown(pile_thing(pile, j)), "nothing") << j;
    EXPECT_EQ(shown(pile_thing(pile, 1)), "coins 5");
}

}  // namespace
}  // namespace starveling::testing
