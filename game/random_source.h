#pragma once
// The one random source of the game: reseeded at every new round.

namespace game {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void reseed(float seed) = 0;
    // Uniform in [0, 1), never 1.
    virtual float next() = 0;
};

} // namespace game
