// Piles as bytes: the coin counts, then the items front first.
#include "items/pile_bytes.h"

#include <cstddef>
#include <cstdint>

namespace starveling {

namespace {

constexpr std::size_t ITEM_BYTES = 12;

bool in_catalogue(const Item& item)
{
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

ItemPile read_pile(ByteReader& reader)
{
    ItemPile pile;
    for (std::int32_t& count : pile.coins) {
        count = read_i32(reader);
        if (count < 0) reader.failed = true;
    }
    std::uint32_t items = read_u32(reader);
    // A count the bytes cannot hold is refused before anything is allocated for it.
    if (!bytes_left(reader, std::size_t{items} * ITEM_BYTES)) {
        reader.failed = true;
        return pile;
    }
    pile.items.reserve(items);
    for (std::uint32_t i = 0; i < items; ++i) {
        Item item{read_i32(reader), read_i32(reader), read_i32(reader)};
        if (!in_catalogue(item)) reader.failed = true;
        pile.items.push_back(item);
    }
    return pile;
}

}  // namespace starveling
