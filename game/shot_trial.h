#pragma once
// A whole shot on plain values, without a window: the flight over a copy of
// the terrain with the impact test at every step, until something ends it.
// Lets a player try shots before firing one.

#include "game/battlefield.h"
#include "game/flight.h"
#include "game/impact.h"

namespace game {

struct ShotTrial {
    Impact::Kind outcome = Impact::Kind::none; // none: the range ran out
    int steps = 0;
    // The ball's last place; none when the range gave no step at all.
    std::optional<BallPlace> last;
    // The terrain with the shot's craters.
    Terrain terrain;
};

[[nodiscard]] ShotTrial try_shot(const Terrain& terrain, Side side, const ShotEntries& entries, Wind wind,
                                 const Cannons& cannons);

} // namespace game
