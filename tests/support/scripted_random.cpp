// The generator for the test binary: the game's own arithmetic, with draws a test can script in front of it.
//
// It takes the place of core/random.cpp, which then is never linked into the
// tests: the linker finds random_seed and random_next here before it looks in
// the core library. Should both ever be linked, the build fails on the double
// definitions, so the tests can never run on a generator other than this one.
#include <utility>

#include "core/random.h"
#include "support/draws.h"

namespace starveling {

namespace {

std::vector<int> script;
std::size_t script_pos = 0;
std::uint64_t own_state = 0;
std::uint64_t* random_generator_state = &own_state;

}  // namespace

void random_keep_state_in(std::uint64_t& state) { random_generator_state = &state; }

void random_seed(std::uint32_t seed) { *random_generator_state = random_seeded_state(seed); }

int random_next()
{
    if (script_pos < script.size()) return script[script_pos++];
    return random_advance(*random_generator_state);
}

std::uint64_t random_state() { return *random_generator_state; }

void random_restore(std::uint64_t saved) { *random_generator_state = saved; }

void random_script_for_tests(std::vector<int> draws)
{
    script = std::move(draws);
    script_pos = 0;
}

std::size_t random_script_left() { return script.size() - script_pos; }

}  // namespace starveling
