// Piles as bytes: the coin counts, then the items front first.
#include "items/pile_bytes.h"

#include <cstddef>
#include <cstdint>

namespace starveling {

namespace {

// Three 32-bit fields per item, written by put_pile and read back by read_pile in the same order;
// a change to one side must be made in the other and in this size. Reading checks every number
// against the limits or the catalogue, and a refusal leaves its mark on the reader, which the
// caller has to look at before using the pile.
constexpr std::size_t ITEM_BYTES = 12;

bool in_catalogue(const Item& item)
{
    // The fields are signed and index tables directly, so both ends are tested: material 0 to 11
    // passes, -1 and 12 do not.
    return item.material >= 0 && item.material < MATERIAL_COUNT && item.kind >= 0 &&
           item.kind < ITEM_KIND_COUNT && item.condition >= 0 && item.condition < CONDITION_COUNT;
}

}  // namespace

void put_pile(std::string& out, const ItemPile& pile)
{
    for (std::int32_t count : pile.coins) put_i32(out, count);
    put_u32(out, static_cast<std::uint32_t>(pile.items.size()));
    for (const Item& item : pile.items) {
        put_i32(out, item.material);
        put_i32(out, item.kind);
        put_i32(out, item.condition);
    }
}

ItemPile read_pile(ByteReader& reader, const PileLimits& limits)
{
    ItemPile pile;
    for (int kind = 0; kind < COIN_KIND_COUNT; ++kind) {
        std::int32_t count = read_i32(reader);
        if (count < 0) refuse(reader, "a coin count is below zero");
        if (count > limits.coins[kind]) refuse(reader, "a pile holds more coins than a game can");
        pile.coins[kind] = count;
    }
    std::uint32_t items = read_u32(reader);
    // A count the bytes cannot hold is refused before anything is allocated for it.
    if (items > limits.items) refuse(reader, "a pile holds more items than a game can");
    if (!room_for(reader, items, ITEM_BYTES))
        refuse(reader, "a pile holds more items than the bytes left");
    // Leaves before reserve, so a refused item count never sizes the allocation; the pile returned
    // then has coins but no items.
    if (reader.failed) return pile;
    pile.items.reserve(items);
    for (std::uint32_t i = 0; i < items; ++i) {
        // Braces evaluate their reads left to right, which keeps material, kind and condition in
        // stored order; function arguments in parentheses would not promise that.
        Item item{read_i32(reader), read_i32(reader), read_i32(reader)};
        if (!in_catalogue(item))
            refuse(reader, "an item names no material, kind or condition of the catalogue");
        pile.items.push_back(item);
    }
    return pile;
}

}  // namespace starveling
