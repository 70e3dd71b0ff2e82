// A pile as bytes and back, for a game that leaves the process and returns.
#pragma once

#include <string>

#include "core/bytes.h"
#include "items/catalogue.h"

namespace starveling {

void put_pile(std::string& out, const ItemPile& pile);
// Refuses (marks the reader failed) any count below zero and any item that
// names no row of the catalogue, so a pile read back holds only what a game can.
ItemPile read_pile(ByteReader& reader);

}  // namespace starveling
