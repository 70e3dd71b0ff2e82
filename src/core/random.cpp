// Where the game's one generator state lives, and the calls that move it.
//
// Keep this file to these definitions: the test binary links its own set
// in their place (with draws a test can script), and a static library member is
// only taken for a symbol still missing, so this one is then never linked in.
#include "core/random.h"

namespace starveling {

namespace {

// The pointer is this file's own, so that a draw reaches it directly.
std::uint64_t own_state = 0;
std::uint64_t* random_generator_state = &own_state;

}  // namespace

void random_keep_state_in(std::uint64_t& state) { random_generator_state = &state; }

void random_seed(std::uint32_t seed) { *random_generator_state = random_seeded_state(seed); }

int random_next() { return random_advance(*random_generator_state); }

std::uint64_t random_state() { return *random_generator_state; }

void random_restore(std::uint64_t saved) { *random_generator_state = saved; }

}  // namespace starveling
