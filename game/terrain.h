#pragma once
// The mountain's outline, which craters change during a round.

#include "game/playfield.h"

#include <vector>

namespace game {

struct Terrain {
    // The vertices of both flanks from left to right, x strictly increasing.
    std::vector<LandPoint> points;
    // The summit; craters never move it, so its x divides the slopes all round.
    LandPoint peak;
    friend bool operator==(const Terrain&, const Terrain&) = default;
};

} // namespace game
