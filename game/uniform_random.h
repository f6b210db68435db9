#pragma once
// The game's real random source.

#include "game/random_source.h"

#include <cstdint>
#include <random>

namespace game {

class UniformRandom final : public RandomSource {
public:
    void reseed(float seed) override;
    // k / 2^24 for a uniform k in [0, 2^24): every value is a float, exactly,
    // and 1.0 can never come out.
    float next() override;

private:
    std::mt19937 m_engine{0};
};

} // namespace game
