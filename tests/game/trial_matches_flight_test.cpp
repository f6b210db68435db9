// A trial of a shot on plain values is what the game's real flight of it
// does: over thousands of seeded battlefields, a long round of one side's
// shots blasts craters into the slope facing it, and before every shot its
// trial on the terrain as it stands must give the ball's places step by
// step, the outcome, the craters and the landing the real shot gives.

#include "game/flight.h"
#include "game/numbers.h"
#include "game/round.h"
#include "game/shot_trial.h"
#include "rig.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <vector>

namespace game {
namespace {

using testing_rig::Kind;
using testing_rig::Rig;

constexpr std::uint32_t battlefields = 2000;
constexpr int shots_per_round = 24;

// Mostly a shot aimed at a vertex of the slope facing the shooter, now and
// then any entry at all.
std::pair<std::string, std::string> entries_for(Side side, const Round& round, std::mt19937& random)
{
    const Terrain& land = round.battlefield.terrain;
    const int angle = std::uniform_int_distribution<int>(20, 90)(random);
    double velocity = std::uniform_int_distribution<int>(5, 150)(random);
    std::vector<LandPoint> facing;
    for (const LandPoint& p : land.points)
        if ((side == Side::green) == (p.x < land.peak.x))
            facing.push_back(p);
    if (!facing.empty() && std::bernoulli_distribution(0.85)(random)) {
        const LandPoint p = facing[std::uniform_int_distribution<std::size_t>(0, facing.size() - 1)(random)];
        if (const auto v = velocity_through(side, angle, {static_cast<float>(p.x), static_cast<float>(p.y)},
                                            round.battlefield.wind, round.cannons.of(side)))
            velocity = std::nearbyint(*v * 10) / 10;
    }
    return {number_text(angle), number_text(velocity)};
}

using Entries = std::pair<std::string, std::string>;

// A shot of `side`'s that strikes no ground and no cannon in `round`.
std::optional<Entries> harmless_shot(Side side, const Round& round)
{
    for (const Entries& tried : {Entries{"90", "150"}, Entries{"45", "1e999"}, Entries{"20", "150"},
                                 Entries{"60", "150"}, Entries{"89", "5"}}) {
        const ShotTrial trial =
            try_shot(round.battlefield, round.cannons, side, correct_entries(tried.first, tried.second));
        if (trial.outcome != Impact::Kind::cannon_hit && trial.terrain == round.battlefield.terrain)
            return tried;
    }
    return std::nullopt;
}

TEST(TrialMatchesFlight, StepByStepAndInOutcomeOverCrateredBattlefields)
{
    int shots = 0;
    int craters = 0;
    int hits = 0;
    for (std::uint32_t seed = 1; seed <= battlefields; ++seed) {
        Rig rig;
        rig.window.logging = false;
        std::vector<BallPlace> places;
        std::vector<TwipPoint> moves;
        rig.window.on_call = [&moves](const test::WindowCall& call) {
            if (call.kind == Kind::move && call.control == Control::ball)
                moves.push_back(call.point1);
        };
        rig.game.start_round(test::seeded_round(seed));
        std::mt19937 random(seed);
        for (int shot = 0; shot < shots_per_round; ++shot) {
            const Round& state = rig.round();
            const Side side = seed % 2 ? Side::red : Side::green;
            if (state.turn != side) {
                // The other side's turn goes by with a shot that touches
                // neither the ground nor a cannon, as its trial shows.
                const std::optional<Entries> idle = harmless_shot(other(side), state);
                if (!idle)
                    break;
                const Terrain before = state.battlefield.terrain;
                const int round = state.number;
                ASSERT_EQ(rig.game.apply(ShotFired{other(side), idle->first, idle->second}), Applied::done);
                ASSERT_EQ(rig.play(), Waiting::move);
                ASSERT_EQ(state.number, round);
                ASSERT_EQ(state.battlefield.terrain, before);
            }
            const Cannons cannons = state.cannons;
            const auto [angle, velocity] = entries_for(side, state, random);
            places.clear();
            const ShotTrial trial = try_shot(state.battlefield, cannons, side, correct_entries(angle, velocity),
                                             TrialEnd::flight_over, places);
            const int round = state.number;
            moves.clear();
            rig.window.type(controls_of(side).angle, angle);
            rig.window.type(controls_of(side).velocity, velocity);
            ASSERT_EQ(rig.fire(side), Applied::done);
            ++shots;

            const auto where = [&] {
                return testing::Message() << "seed " << seed << ", shot " << shot << ": " << angle << " / "
                                          << velocity;
            };
            ASSERT_EQ(moves.size(), places.size()) << where();
            for (std::size_t k = 0; k < places.size(); ++k)
                ASSERT_EQ(moves[k], places[k].sprite()) << where() << ", step " << k + 1;
            if (trial.outcome == Impact::Kind::cannon_hit) {
                ASSERT_EQ(state.number, round + 1) << where() << ": the hit ends the round";
                ++hits;
                break;
            }
            ASSERT_EQ(state.number, round) << where();
            ASSERT_EQ(state.battlefield.terrain, trial.terrain) << where();
            if (trial.last) {
                ASSERT_EQ(state.last_landing[static_cast<std::size_t>(side)], trial.last->sprite()) << where();
            }
            craters += trial.outcome == Impact::Kind::crater;
        }
    }
    // The rounds did what they are for: many craters, and some hits.
    EXPECT_GT(craters, shots / 3);
    EXPECT_GT(hits, 0);
}

} // namespace
} // namespace game
