// A whole shot on plain values, with no window at all: a battlefield from
// its draws, then the flight and the impact test at every step until a
// crater, a stop, the enemy cannon or the end of the range ends it.

#include "game/layout.h"
#include "game/shot_trial.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace game {
namespace {

// Every draw 0.5: green's cannon at (2000, 4745), red's at (10120, 4635),
// the summit at (6521, 3250), a wind of 45 blowing right.
Battlefield half_battlefield()
{
    std::array<float, battlefield_draw_count> draws{};
    draws.fill(0.5f);
    return make_battlefield(draws, {1005, 990});
}

// No terrain at all, and a wind of 20 blowing right.
Battlefield bare_sky()
{
    Battlefield field;
    field.wind = {20, 2};
    return field;
}

TEST(ShotTrial, GreenShotBlastsACraterIntoTheRisingFlank)
{
    const Battlefield f = half_battlefield();
    const ShotTrial trial = try_shot(f, cannons_standing_on(f), Side::green, correct_entries("20", "50"));

    EXPECT_EQ(trial.outcome, Impact::Kind::crater);
    EXPECT_EQ(trial.steps, 133);
    ASSERT_TRUE(trial.last.has_value());
    EXPECT_EQ(trial.last->x, 2000.0 + 1 + 30 * 132);
    // On the slope that faces green, left of the summit's dividing line.
    EXPECT_LT(trial.last->x, f.terrain.peak.x - 150);
    // The crater moved vertices of the rising flank only, each 200 down and right.
    ASSERT_EQ(trial.terrain.points.size(), f.terrain.points.size());
    int moved = 0;
    for (std::size_t k = 0; k < f.terrain.points.size(); ++k) {
        const LandPoint was = f.terrain.points[k];
        const LandPoint now = trial.terrain.points[k];
        if (was == now)
            continue;
        ++moved;
        EXPECT_LT(was.x, f.terrain.peak.x) << "point " << k;
        EXPECT_EQ(now.x - was.x, 200) << "point " << k;
        EXPECT_EQ(now.y - was.y, 200) << "point " << k;
        EXPECT_LE(std::fabs(was.x - trial.last->x), 60) << "point " << k;
    }
    EXPECT_GE(moved, 2);
    // The battlefield itself is left as it was.
    EXPECT_EQ(f.terrain, half_battlefield().terrain);
}

TEST(ShotTrial, GreenShotDestroysTheRedCannon)
{
    const Battlefield f = half_battlefield();
    const Cannons cannons = cannons_standing_on(f);
    const ShotTrial trial = try_shot(f, cannons, Side::green, correct_entries("45", "57"));

    EXPECT_EQ(trial.outcome, Impact::Kind::cannon_hit);
    EXPECT_EQ(trial.steps, 273);
    ASSERT_TRUE(trial.last.has_value());
    // The first step within 250 of the red cannon's centre (10390, 5130) on both axes.
    EXPECT_EQ(trial.last->x, 10161.0);
    EXPECT_NEAR(trial.last->y, 4894.08, 0.005);
    EXPECT_EQ(trial.terrain, f.terrain) << "the ball flew over the mountain";
}

TEST(ShotTrial, RedShotFallsShortOntoTheFlatGround)
{
    // Velocity 40 against the wind comes down on the right ground, short of
    // the mountain and below red's own cannon's bottom: a stop, no crater.
    const Battlefield f = half_battlefield();
    const ShotTrial trial = try_shot(f, cannons_standing_on(f), Side::red, correct_entries("20", "40"));
    EXPECT_EQ(trial.outcome, Impact::Kind::stopped);
    EXPECT_EQ(trial.steps, 39);
    ASSERT_TRUE(trial.last.has_value());
    EXPECT_GT(trial.last->x, f.terrain.points.back().x);
    EXPECT_GT(trial.last->y, 4635 + 990);
    EXPECT_EQ(trial.terrain, f.terrain);
}

TEST(ShotTrial, ARangeBelowOneGivesNoStep)
{
    const Battlefield f = half_battlefield();
    const ShotTrial trial = try_shot(f, cannons_standing_on(f), Side::red, correct_entries("20", "30"));
    EXPECT_EQ(trial.outcome, Impact::Kind::none);
    EXPECT_EQ(trial.steps, 0);
    EXPECT_FALSE(trial.last.has_value());
}

TEST(ShotTrial, AFlightOverNothingUsesItsWholeRange)
{
    // No terrain and the enemy far away: the green example's 253 steps.
    const Cannons cannons{{3495, 4320, 525, 1005}, {20000, -20000, 540, 990}};
    const ShotTrial trial = try_shot(bare_sky(), cannons, Side::green, correct_entries("20", "50"));
    EXPECT_EQ(trial.outcome, Impact::Kind::none);
    EXPECT_EQ(trial.steps, 253);
    ASSERT_TRUE(trial.last.has_value());
    EXPECT_EQ(trial.last->x, 3495.0 + 7561);
}

TEST(ShotTrial, AskedOnlyWhetherItHitsItStopsOncePastTheEnemyCannon)
{
    // No terrain, the red cannon's centre at x 5270: the 253-step flight
    // passes it. Stopped at the first step beyond its reach, 251 twips on.
    const Cannons cannons{{3495, 4320, 525, 1005}, {5000, -20000, 540, 990}};
    const ShotEntries entries = correct_entries("20", "50");
    const ShotTrial whole = try_shot(bare_sky(), cannons, Side::green, entries);
    const ShotTrial asked = try_shot(bare_sky(), cannons, Side::green, entries, TrialEnd::past_enemy_cannon);
    EXPECT_EQ(whole.steps, 253);
    EXPECT_EQ(asked.outcome, Impact::Kind::none);
    ASSERT_TRUE(asked.last.has_value());
    // The first step with 3495 + i beyond 5270 + 251 = 5521: i = 2041, step 69.
    EXPECT_EQ(asked.steps, 69);
    EXPECT_EQ(asked.last->x, 3495.0 + 2041);
}

} // namespace
} // namespace game
