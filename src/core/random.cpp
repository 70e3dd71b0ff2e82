// SplitMix64, reduced to the 15-bit results the maze is built from.
#include "core/random.h"

#include <utility>

namespace starveling {

namespace {

constexpr std::uint64_t GOLDEN_GAMMA = 0x9E3779B97F4A7C15ULL;

std::uint64_t state = 0;

std::vector<int> script;
std::size_t script_pos = 0;

constexpr std::uint64_t mix(std::uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

}  // namespace

void random_seed(std::uint32_t seed) { state = mix(std::uint64_t{seed} + GOLDEN_GAMMA); }

int random_next()
{
    if (script_pos < script.size()) return script[script_pos++];
    state += GOLDEN_GAMMA;
    return static_cast<int>(mix(state) >> 49);
}

std::uint64_t random_state() { return state; }

void random_script_for_tests(std::vector<int> draws)
{
    script = std::move(draws);
    script_pos = 0;
}

std::size_t random_script_left() { return script.size() - script_pos; }

}  // namespace starveling
