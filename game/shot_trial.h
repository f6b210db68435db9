#pragma once
// A whole shot on plain values, without a window: the flight over a copy of
// the battlefield's terrain with the impact test at every step, until
// something ends it. Lets a player try shots before firing one.

#include "game/battlefield.h"
#include "game/flight.h"
#include "game/impact.h"

#include <vector>

namespace game {

struct ShotTrial {
    Impact::Kind outcome = Impact::Kind::none; // none: the range ran out, or the trial stopped
    int steps = 0;
    // The ball's last place; none when the range gave no step at all.
    std::optional<BallPlace> last;
    // The terrain with the shot's craters.
    Terrain terrain;
};

// How far a trial flies: to its end, or only until the ball has passed the
// enemy cannon, when all a player asks is whether it hits (the ball never
// turns back, so nothing is left to hit).
enum class TrialEnd : std::uint8_t { flight_over, past_enemy_cannon };

// `side`'s shot over `field`'s terrain in its wind, at `cannons` as they stand.
[[nodiscard]] ShotTrial try_shot(const Battlefield& field, const Cannons& cannons, Side side,
                                 const ShotEntries& entries, TrialEnd end = TrialEnd::flight_over);

// The same, with every place the ball takes appended to `places`, in order.
[[nodiscard]] ShotTrial try_shot(const Battlefield& field, const Cannons& cannons, Side side,
                                 const ShotEntries& entries, TrialEnd end, std::vector<BallPlace>& places);

} // namespace game
