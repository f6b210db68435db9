/*
 * Flies one shot step by step over its own copy of the terrain and reports how it ended. Both
 * try_shot overloads go through trial_of, where Flight yields the places and test_impact judges
 * each one against the copy, so the caller's battlefield stays as it was.
 */
#include "game/shot_trial.h"

namespace game {

namespace {

ShotTrial trial_of(const Battlefield& field, const Cannons& cannons, Side side, const ShotEntries& entries,
                   TrialEnd end, std::vector<BallPlace>* places)
{
    ShotTrial trial;
    trial.terrain = field.terrain;
    // Green shoots towards larger x and red towards smaller, so this sign lets one comparison
    // serve both. With beyond at 5000, red's ball at 4990 gives (4990 - 5000) * -1 = 10, which is
    // past.
    const double direction = side == Side::green ? 1 : -1;
    // One twip past the cannon's reach, so rounding cannot bring it back.
    const double beyond = cannon_centre(cannons.of(other(side))).x + direction * (cannon_reach + 1);
    Flight flight(make_arc(side, entries, field.wind, cannons.of(side)));
    while (const auto place = flight.next()) {
        ++trial.steps;
        trial.last = place;
        if (places != nullptr)
            places->push_back(*place);
        // Comes before the impact test: the passing step counts in steps and last, but outcome
        // stays none.
        if (end == TrialEnd::past_enemy_cannon && (place->x - beyond) * direction > 0)
            break;
        const Impact impact = test_impact(trial.terrain, *place, side, cannons);
        if (impact.ends_flight()) {
            trial.outcome = impact.kind;
            break;
        }
    }
    return trial;
}

} // namespace

ShotTrial try_shot(const Battlefield& field, const Cannons& cannons, Side side, const ShotEntries& entries,
                   TrialEnd end)
{
    return trial_of(field, cannons, side, entries, end, nullptr);
}

ShotTrial try_shot(const Battlefield& field, const Cannons& cannons, Side side, const ShotEntries& entries,
                   TrialEnd end, std::vector<BallPlace>& places)
{
    return trial_of(field, cannons, side, entries, end, &places);
}

} // namespace game
