// A pile as bytes and back, for a game that leaves the process and returns.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/bytes.h"
#include "items/catalogue.h"

namespace starveling {

// The most a pile read back may hold: what keeps every sum the game forms on
// it in range and every pass over it short. The game's rules say how much.
struct PileLimits {
    std::array<std::int32_t, COIN_KIND_COUNT> coins;
    std::uint32_t items;
};

void put_pile(std::string& out, const ItemPile& pile);
// Refuses (marks the reader failed, saying why) a coin count below zero or
// above its limit, more items than the limit or than the bytes left can
// hold, and an item that names no row of the catalogue, so a pile read back
// holds only what a game can.
ItemPile read_pile(ByteReader& reader, const PileLimits& limits);

}  // namespace starveling
