#include "game/shot_trial.h"

namespace game {

ShotTrial try_shot(const Terrain& terrain, Side side, const ShotEntries& entries, Wind wind,
                   const Cannons& cannons)
{
    ShotTrial trial;
    trial.terrain = terrain;
    Flight flight(make_arc(side, entries, wind, cannons.of(side)));
    while (const auto place = flight.next()) {
        ++trial.steps;
        trial.last = place;
        const Impact impact = test_impact(trial.terrain, *place, side, cannons);
        if (impact.ends_flight()) {
            trial.outcome = impact.kind;
            break;
        }
    }
    return trial;
}

} // namespace game
