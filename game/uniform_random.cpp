#include "game/uniform_random.h"

#include <bit>

namespace game {

void UniformRandom::reseed(float seed)
{
    // Every bit of the seed counts: two times of day a tick apart give two
    // different battlefields.
    m_engine.seed(std::bit_cast<std::uint32_t>(seed));
}

float UniformRandom::next()
{
    constexpr int bits = 24; // a float's significand
    const std::uint32_t k = static_cast<std::uint32_t>(m_engine()) >> (32 - bits);
    return static_cast<float>(k) * (1.0f / static_cast<float>(1u << bits));
}

} // namespace game
