// The game's one generator state, and the two calls that move it.
//
// Keep this file to these definitions: the test binary links its own set
// in their place (with draws a test can script), and a static library member is
// only taken for a symbol still missing, so this one is then never linked in.
#include "core/random.h"

namespace starveling {

namespace {

std::uint64_t state = 0;

}  // namespace

void random_seed(std::uint32_t seed) { state = random_seeded_state(seed); }

int random_next() { return random_advance(state); }

std::uint64_t random_state() { return state; }

void random_restore(std::uint64_t saved) { state = saved; }

}  // namespace starveling
