// The catalogue tables and the valuation of items, coins and piles.
#include "items/catalogue.h"

#include <algorithm>

namespace starveling {

const std::array<CoinKind, COIN_KIND_COUNT> coin_kinds{{
    {"platinum", 10.0f},
    {"gold", 1.0f},
    {"silver", 0.6f},
    {"bronze", 0.4f},
    {"copper", 0.2f},
    {"wood", 0.01f},
}};

const std::array<Condition, CONDITION_COUNT> conditions{{
    {"awesome", 1.2f},
    {"excellent", 1.0f},
    {"good", 0.9f},
    {"average", 0.75f},
    {"bad", 0.6f},
    {"poor", 0.5f},
    {"thrashed", 0.4f},
}};

const std::array<Material, MATERIAL_COUNT> materials{{
    {"iron", 0.4f, 3.0f},
    {"fur", 0.01f, 0.2f},
    {"platinum", 2.0f, 4.0f},
    {"gold", 1.0f, 3.5f},
    {"chromium", 0.9f, 2.0f},
    {"bronze", 0.1f, 2.7f},
    {"pewter", 0.05f, 2.0f},
    {"bamboo", 0.01f, 1.0f},
    {"silk", 0.01f, 0.1f},
    {"steel", 0.7f, 3.0f},
    {"leather", 0.09f, 0.5f},
    {"glass", 0.04f, 2.0f},
}};

const std::array<ItemKind, ITEM_KIND_COUNT> item_kinds{{
    {"shirt", 1.0f},
    {"tie", 0.25f},
    {"bracelet", 0.2f},
    {"shoe", 0.4f},
    {"leggings", 0.8f},
    {"battlesuit", 10.0f},
    {"hammer", 0.4f},
    {"dagger", 0.1f},
    {"cap", 0.6f},
    {"crown", 3.0f},
    {"sceptre", 4.0f},
    {"cape", 0.7f},
    {"overalls", 4.0f},
}};

const std::array<TunnelAdjective, TUNNEL_ADJECTIVE_COUNT> tunnel_adjectives{{
    {"dark", 0.0f},
    {"humid", 0.0f},
    {"tall", 0.0f},
    {"beautiful", 0.0f},
    {"narrow", 0.0f},
}};

const std::array<BodyPart, BODY_PART_COUNT> body_parts{{
    {"finger", 10.0f},
    {"teeth", 30.0f},
    {"elbow", 100.0f},
    {"toe", 40.0f},
}};

// The order of the factors matters: kind times 200 and then the material are
// exact at 64 bits, so only the condition's multiplication rounds.
Extended item_value(const Item& item)
{
    return ext_from_float(item_kinds[item.kind].number) * ext_from_int(200) *
           ext_from_float(materials[item.material].number) *
           ext_from_float(conditions[item.condition].number);
}

float item_weight(const Item& item) { return materials[item.material].weight; }

Extended coin_value(int kind, std::int32_t count)
{
    return ext_from_int(count) * ext_from_float(coin_kinds[kind].number);
}

// Kinds without coins are skipped: adding an exact zero to a sum that is never
// negative leaves it as it is, and most piles hold no coins at all.
Extended pile_value(const ItemPile& pile)
{
    Extended sum = ext_from_int(0);
    for (const Item& item : pile.items) sum += item_value(item);
    for (int kind = 0; kind < COIN_KIND_COUNT; ++kind)
        if (pile.coins[kind] != 0) sum += coin_value(kind, pile.coins[kind]);
    return sum;
}

// Each count / 100 is rounded on its own before it is added, which is why 100
// coins spread over several kinds can weigh a hair less than 1.
Extended pile_weight(const ItemPile& pile)
{
    Extended sum = ext_from_int(0);
    for (std::int32_t count : pile.coins)
        if (count != 0) sum += ext_from_int(count) / ext_from_int(100);
    for (const Item& item : pile.items) sum += ext_from_float(item_weight(item));
    return sum;
}

double add_to_total(double total, Extended value)
{
    return ext_to_double(ext_from_double(total) + value);
}

}  // namespace starveling
