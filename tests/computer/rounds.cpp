/*
 * Plays whole rounds without a window. Both public play functions hand over to play_turns, which
 * works on its own copy of the field: it asks the shooter whose turn it is for typed entries,
 * flies the ball with try_shot, and writes the new terrain and landing back into the copy. The
 * next choose call therefore sees the craters and landings so far, while the caller's field stays
 * as drawn.
 */
#include "rounds.h"

#include "game/layout.h"
#include "game/numbers.h"
#include "game/round.h"
#include "game/shot_trial.h"
#include "test_round.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace rounds {

using namespace game;

Field make_field(std::uint32_t seed)
{
    return test::seeded_round(seed);
}

bool hittable_by(const Field& field, Side side, std::optional<int> turns)
{
    // Ten turns allow ten times search_cost_budget; without turns the largest 64-bit value stands
    // for no bound.
    const std::int64_t budget = turns ? *turns * search_cost_budget : std::numeric_limits<std::int64_t>::max();
    return find_hit(field.battlefield, field.cannons, side, budget).has_value();
}

TypedShot BracketingPerson::choose(const game::Round& round)
{
    const TwipPoint target = cannon_centre(round.cannons.of(other(m_side)));
    const std::optional<TwipPoint>& last_landing = round.last_landing_of(m_side);
    const double direction = m_side == Side::green ? 1 : -1;
    // A velocity of 0 marks a person who has not fired yet, since later corrections never go below
    // 5.
    if (m_velocity == 0 || !last_landing) {
        // A rough guess from experience: the arc through the cannon, give
        // or take a quarter.
        m_angle = 45;
        const auto through = velocity_through(m_side, m_angle, target, round.battlefield.wind, round.cannons.of(m_side));
        std::uniform_real_distribution<double> guess(0.75, 1.25);
        m_velocity = std::round((through ? *through : 60) * guess(m_random));
        m_last_side = 0;
    } else {
        // Multiplying by the direction makes a positive miss mean too far for either side. For
        // red, a landing at 5000 with the target at 6000 gives (-1000) * -1 = 1000, too far.
        const double miss = (last_landing->x - target.x) * direction;
        const bool before_summit = (last_landing->x - round.battlefield.terrain.peak.x) * direction < 0;
        if (before_summit && miss < -1000 && m_angle < 90) {
            m_angle = std::min(90, m_angle + 10);
        } else {
            const int now = miss > 0 ? 1 : -1;
            // The first correction scales with the miss: 1500 twips give a step of 10. Each
            // crossing of the target then halves it, rounded, to 5, 3, 2 and 1; on the same side
            // it stays.
            if (m_last_side == 0)
                m_step = std::clamp(std::round(std::fabs(miss) / 150), 1.0, 20.0);
            else if (now != m_last_side)
                m_step = std::max(1.0, std::round(m_step / 2));
            m_last_side = now;
            m_velocity = std::max(5.0, m_velocity - now * m_step);
        }
    }
    return {number_text(m_angle), number_text(m_velocity)};
}

int Round::shots_of(Side side) const
{
    return static_cast<int>(std::count_if(shots.begin(), shots.end(), [side](const Shot& s) { return s.side == side; }));
}

namespace {

Round play_turns(const Field& field, Shooter* green, Shooter* red, int shot_limit, int round_number)
{
    Round round;
    // The round as the shooters see it: its terrain cratered, their landings.
    game::Round seen = field;
    seen.number = round_number;
    Side side = field.turn;
    for (int n = 0; n < shot_limit; ++n) {
        Shooter* shooter = side == Side::green ? green : red;
        // A missing shooter passes the turn on without using up a shot, so at least one of the two
        // must be given.
        if (shooter == nullptr) {
            side = other(side);
            shooter = side == Side::green ? green : red;
        }
        seen.turn = side;
        auto& own_landing = seen.last_landing[static_cast<std::size_t>(side)];
        const Terrain& terrain = seen.battlefield.terrain;
        const TypedShot typed = shooter->choose(seen);
        const ShotTrial trial = try_shot(seen.battlefield, seen.cannons, side, correct_entries(typed.angle, typed.velocity));
        // The fingerprint is taken before the crater replaces the terrain, which is a reference
        // into the copy. A winning shot returns early and keeps its landing empty.
        round.shots.push_back({side, typed, terrain_fingerprint(terrain), {}});
        if (trial.outcome == Impact::Kind::cannon_hit) {
            round.winner = side;
            return round;
        }
        seen.battlefield.terrain = trial.terrain;
        if (trial.last)
            own_landing = trial.last->sprite();
        round.shots.back().landing = own_landing;
        side = other(side);
    }
    return round;
}

} // namespace

Round play(const Field& field, Shooter& green, Shooter& red, int shot_limit, int round_number)
{
    return play_turns(field, &green, &red, shot_limit, round_number);
}

Round play_alone(const Field& field, Side side, Shooter& shooter, int shot_limit)
{
    Field alone = field;
    alone.turn = side;
    return side == Side::green ? play_turns(alone, &shooter, nullptr, shot_limit, 1)
                               : play_turns(alone, nullptr, &shooter, shot_limit, 1);
}

} // namespace rounds
