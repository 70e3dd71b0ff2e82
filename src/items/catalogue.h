// The fixed catalogue of coins, conditions, materials, kinds and words, and the value and weight rules.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/extended.h"

namespace starveling {

// One row of any catalogue table. The numbers are single precision on purpose:
// every valuation starts from exactly these values.
struct CatalogueRow {
    std::string_view name;
    float number;      // value factor, coin value or damage
    float weight = 0;  // materials only
};

inline constexpr int COIN_KIND_COUNT = 6;
inline constexpr int CONDITION_COUNT = 7;
inline constexpr int MATERIAL_COUNT = 12;
inline constexpr int ITEM_KIND_COUNT = 13;
inline constexpr int TUNNEL_ADJECTIVE_COUNT = 5;
inline constexpr int BODY_PART_COUNT = 4;

using CoinKind = CatalogueRow;
using Condition = CatalogueRow;
using Material = CatalogueRow;
using ItemKind = CatalogueRow;
using TunnelAdjective = CatalogueRow;
using BodyPart = CatalogueRow;

extern const std::array<CoinKind, COIN_KIND_COUNT> coin_kinds;
extern const std::array<Condition, CONDITION_COUNT> conditions;
extern const std::array<Material, MATERIAL_COUNT> materials;
extern const std::array<ItemKind, ITEM_KIND_COUNT> item_kinds;
extern const std::array<TunnelAdjective, TUNNEL_ADJECTIVE_COUNT> tunnel_adjectives;
extern const std::array<BodyPart, BODY_PART_COUNT> body_parts;

struct Item {
    std::int32_t material = 0;
    std::int32_t kind = 0;
    std::int32_t condition = 0;

    friend bool operator==(const Item&, const Item&) = default;
};

// Items at the front were received last. A vector rather than a deque: most
// piles in the maze are empty, and an empty vector allocates nothing.
struct ItemPile {
    std::vector<Item> items;
    std::array<std::int32_t, COIN_KIND_COUNT> coins{};

    friend bool operator==(const ItemPile&, const ItemPile&) = default;
};

Extended item_value(const Item& item);
float item_weight(const Item& item);
Extended coin_value(int kind, std::int32_t count);
Extended pile_value(const ItemPile& pile);
Extended pile_weight(const ItemPile& pile);
// Most cells hold nothing; this answers for them without any arithmetic, and
// inline, since every view asks it of most cells of its map.
// One test of all the counts at once, with no branch per kind: the map asks
// this of every cell it shows.
inline bool pile_is_empty(const ItemPile& pile)
{
    std::int32_t any = 0;
    for (std::int32_t count : pile.coins) any |= count;
    return pile.items.empty() && any == 0;
}
// A running total kept in a double: each addition is formed at extended
// precision and stored back to the double.
double add_to_total(double total, Extended value);

}  // namespace starveling
