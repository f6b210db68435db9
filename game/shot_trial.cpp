#include "game/shot_trial.h"

namespace game {

namespace {

ShotTrial trial_of(const Terrain& terrain, Side side, const ShotEntries& entries, Wind wind, const Cannons& cannons,
                   TrialEnd end, std::vector<BallPlace>* places)
{
    ShotTrial trial;
    trial.terrain = terrain;
    const double direction = side == Side::green ? 1 : -1;
    const SpriteBox& enemy = cannons.of(other(side));
    // One twip past the cannon's reach, so rounding cannot bring it back.
    const double beyond = enemy.left + enemy.width / 2 + direction * 251;
    Flight flight(make_arc(side, entries, wind, cannons.of(side)));
    while (const auto place = flight.next()) {
        ++trial.steps;
        trial.last = place;
        if (places != nullptr)
            places->push_back(*place);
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

ShotTrial try_shot(const Terrain& terrain, Side side, const ShotEntries& entries, Wind wind,
                   const Cannons& cannons, TrialEnd end)
{
    return trial_of(terrain, side, entries, wind, cannons, end, nullptr);
}

ShotTrial try_shot(const Terrain& terrain, Side side, const ShotEntries& entries, Wind wind,
                   const Cannons& cannons, TrialEnd end, std::vector<BallPlace>& places)
{
    return trial_of(terrain, side, entries, wind, cannons, end, &places);
}

} // namespace game
