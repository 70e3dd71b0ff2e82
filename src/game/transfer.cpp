// All-or-nothing transfers: snapshot both piles, move thing after thing, restore on failure.
#include "game/transfer.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/console.h"
#include "items/counts.h"
#include "items/matching.h"
#include "items/naming.h"

namespace starveling {

namespace {

// Every item "all" names, taken in one go: each lands in front of the
// destination, so they stand there last taken first, and the source keeps
// the rest in their order.
bool move_every_item(ItemPile& source, ItemPile& destination, std::string_view name,
                     MovedList& moved)
{
    std::vector<int> taken = match_every_item(source, name);
    if (taken.empty()) return false;
    std::vector<bool> leaves(source.items.size(), false);
    std::vector<Item> received;
    received.reserve(taken.size() + destination.items.size());
    for (std::size_t i = taken.size(); i-- > 0;) received.push_back(source.items[taken[i]]);
    received.insert(received.end(), destination.items.begin(), destination.items.end());
    for (int p : taken) {
        moved.push_back(item_full_name(source.items[p], false));
        leaves[static_cast<std::size_t>(p)] = true;
    }
    std::vector<Item> kept;
    kept.reserve(source.items.size() - taken.size());
    for (std::size_t p = 0; p < source.items.size(); ++p)
        if (!leaves[p]) kept.push_back(source.items[p]);
    destination.items = std::move(received);
    source.items = std::move(kept);
    return true;
}

bool move_items(ItemPile& source, ItemPile& destination, std::string_view name, MovedList& moved,
                bool all)
{
    if (all) return move_every_item(source, destination, name, moved);
    int p = match_item(source, name, false, 0);
    if (p == NOT_FOUND) return false;
    auto position = source.items.begin() + p;
    destination.items.insert(destination.items.begin(), *position);
    moved.push_back(item_full_name(*position, false));
    source.items.erase(position);
    return true;
}

// Returns false at once when a typed count asks for more coins than there are.
bool move_coins(ItemPile& source, ItemPile& destination, const CoinCount& request, MovedList& moved,
                bool all, bool& any)
{
    for (int kind; (kind = match_coin_kind(source, request.coin_name, all, 0)) != NOT_FOUND;) {
        std::int32_t batch =
            request.has_count ? static_cast<std::int32_t>(request.count) : source.coins[kind];
        if (source.coins[kind] < batch) return false;
        // No game holds more than GAME_COIN_LIMITS of a kind (game/reach.h; a
        // saved game is held to them), so the sum stays far inside 32 bits.
        destination.coins[kind] += batch;
        source.coins[kind] -= batch;
        moved.push_back(coin_phrase(kind, batch));
        any = true;
        if (!all) break;
    }
    return true;
}

bool move_each_element(ItemPile& source, ItemPile& destination, std::string_view names,
                       MovedList& moved)
{
    return visit_list_elements(names, [&](const ListElement& element) {
        return move_one(source, destination, element.name, moved, false);
    });
}

}  // namespace

bool move_one(ItemPile& source, ItemPile& destination, std::string_view name, MovedList& moved,
              bool all)
{
    bool any = move_items(source, destination, name, moved, all);
    CoinCount request = read_coin_count(name);
    if (request.has_count && request.count <= 0) return any;
    if (!move_coins(source, destination, request, moved, all, any)) return false;
    return any;
}

bool name_moves_something(const ItemPile& source, std::string_view name, bool all)
{
    ItemPile left = source;
    ItemPile taken;
    MovedList moved;
    return move_one(left, taken, name, moved, all);
}

MovedList transfer_items(ItemPile& source, ItemPile& destination, std::string_view names, bool all)
{
    MovedList moved;
    ItemPile destination_before = destination;
    ItemPile source_before = source;
    bool ok = all ? move_one(source, destination, names, moved, true)
                  : move_each_element(source, destination, names, moved);
    if (!ok) moved.clear();
    if (moved.empty()) {
        out_line("Nothing moved!");
        destination = std::move(destination_before);
        source = std::move(source_before);
    }
    return moved;
}

}  // namespace starveling
