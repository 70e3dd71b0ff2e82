// Counts of the work done where a test holds its amount to a bound: a count, unlike a clock, is
// the same on every machine. Nothing in the game reads them.
#pragma once

#include <cstdint>

namespace starveling {

// Each only grows, from the start of the process; a test reads one before and after what it
// measures.
struct WorkTally {
    // An item's name in one form, made as a string or laid out as words to compare: what a
    // search of a pile does once per item it passes.
    std::uint64_t names_formed = 0;
    // Bytes of typed input moved to the front of what waits to be decoded.
    std::uint64_t bytes_shifted = 0;
    // A slot of a chunk passed while a saved maze is read, a cell standing there or not: a
    // chunk read costs each of its slots once.
    std::uint64_t maze_slots_read = 0;
    // A coin kind weighed against a typed name: what a search for coins does once per kind it
    // passes.
    std::uint64_t coin_kinds_tried = 0;
};
extern WorkTally work_tally;

}  // namespace starveling
