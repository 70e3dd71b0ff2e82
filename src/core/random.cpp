// The calls that move the game's one generator state.
//
// Keep this file to these definitions: the test binary links its own set
// in their place (with draws a test can script), and a static library member is
// only taken for a symbol still missing, so this one is then never linked in.
#include "core/random.h"

namespace starveling {

void random_seed(std::uint32_t seed) { *random_generator_state = random_seeded_state(seed); }

int random_next() { return random_advance(*random_generator_state); }

std::uint64_t random_state() { return *random_generator_state; }

void random_restore(std::uint64_t saved) { *random_generator_state = saved; }

}  // namespace starveling
