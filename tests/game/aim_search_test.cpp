// The computer's search: the velocity whose arc runs through a point, only
// where the arc's last step gets that far, and the search of whole angles
// and round velocities for a hit, within its budget and resumed over turns.

#include "game/aim_search.h"
#include "game/layout.h"
#include "game/numbers.h"
#include "game/shot_trial.h"
#include "test_round.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

namespace game {
namespace {

// Green's cannon at (2000, 4745), its lower edge 3250 above the baseline;
// at 45 degrees the arc's height is 30 / 180 * 20000 + 6000 = 9333.3.
const SpriteBox green_cannon{2000, 4745, 525, 1005};
constexpr Wind right_wind{20, 2};

// The 201st step of a green flight is at x = 2000 + 1 + 30 * 200 = 8001.
BallPlace step_201(double velocity)
{
    ShotEntries entries;
    entries.angle = 45;
    entries.velocity = velocity;
    Flight flight(make_arc(Side::green, entries, right_wind, green_cannon));
    std::optional<BallPlace> place;
    for (int k = 0; k < 201; ++k)
        place = flight.next();
    EXPECT_TRUE(place.has_value()) << "the flight ended before step 201";
    return place.value_or(BallPlace{});
}

TEST(VelocityThrough, TheArcAtThatVelocityPassesThroughThePoint)
{
    // At y 6500 the cosine is 2 * (5750 - 6500) / 9333.3 + 1 / 3 = 0.1726:
    // the descending phase 1.1417 + acos(0.1726) = 2.539, short of the
    // 2.655 the arc's last step reaches. 200 steps to that phase take a
    // range of 20 * 200 * 3.983 / 2.539 = 6274.8, so the velocity is
    // (6274.8 + 9333.3 / 3.2 - 1428.6 for the wind) / 170 = 45.66.
    const auto v = velocity_through(Side::green, 45, {8001, 6500}, right_wind, green_cannon);
    ASSERT_TRUE(v.has_value());
    EXPECT_NEAR(*v, 45.66, 0.01);
    const BallPlace at = step_201(*v);
    EXPECT_NEAR(at.x, 8001, 1e-9);
    EXPECT_NEAR(at.y, 6500, 1e-6);
}

TEST(VelocityThrough, NothingWhereTheArcEndsBeforeThePoint)
{
    // At y 7500 the cosine is -0.0417 and the phase 2.754: past the last
    // step's 2.655, so no velocity's flight comes down this far.
    EXPECT_FALSE(velocity_through(Side::green, 45, {8001, 7500}, right_wind, green_cannon).has_value());
    for (double velocity = 5; velocity <= 200; velocity += 0.5) {
        ShotEntries entries;
        entries.angle = 45;
        entries.velocity = velocity;
        Flight flight(make_arc(Side::green, entries, right_wind, green_cannon));
        while (const auto place = flight.next()) {
            if (place->x == 8001) {
                EXPECT_LT(place->y, 7400) << velocity;
            }
        }
    }
}

TEST(VelocityThrough, NothingBehindTheCannonOrAboveTheArc)
{
    EXPECT_FALSE(velocity_through(Side::green, 45, {1990, 4000}, right_wind, green_cannon).has_value());
    // The arc's top at 45 degrees: 9333.3 / 1.5 = 6222 above the start.
    EXPECT_FALSE(velocity_through(Side::green, 45, {6000, 5750 - 9000 + 2000}, right_wind, green_cannon).has_value());
}

// Every draw 0.5: green's cannon at (2000, 4745), red's at (10120, 4635),
// the summit at (6521, 3250), a wind of 45 blowing right.
struct Half {
    Battlefield field;
    Cannons cannons;
};

Half half_battlefield()
{
    std::array<float, battlefield_draw_count> draws{};
    draws.fill(0.5f);
    Half h{make_battlefield(draws, {1005, 990}), {}};
    h.cannons = cannons_standing_on(h.field);
    return h;
}

// A battlefield the game's random source draws after this seed.
Half seeded_battlefield(std::uint32_t seed)
{
    const Round round = test::seeded_round(seed);
    return {round.battlefield, round.cannons};
}

TEST(FindHit, FindsAWholeEntryThatHitsFromEitherSide)
{
    const Half h = half_battlefield();
    for (const Side side : {Side::green, Side::red}) {
        const auto aim = find_hit(side, h.field.terrain, h.field.wind, h.cannons);
        ASSERT_TRUE(aim.has_value());
        EXPECT_EQ(aim->velocity, std::round(aim->velocity)) << "a whole velocity hits here";
        const ShotTrial trial = try_shot(h.field.terrain, side,
                                         correct_entries(number_text(aim->angle), number_text(aim->velocity)),
                                         h.field.wind, h.cannons);
        EXPECT_EQ(trial.outcome, Impact::Kind::cannon_hit);
    }
}

TEST(FindHit, ABudgetSpentFindsNothingAndTheNextSearchGoesOn)
{
    // Green's first hit on seeded battlefield 5 is 75 degrees at 66, far into the search.
    const Half h = seeded_battlefield(5);
    const auto whole = find_hit(Side::green, h.field.terrain, h.field.wind, h.cannons,
                                std::numeric_limits<std::int64_t>::max());
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(whole->angle, 75);
    EXPECT_EQ(whole->velocity, 66);
    // Tiny budgets: one trial a search, each going on where the last stopped.
    int resume = 0;
    std::optional<Aim> found;
    int searches = 0;
    while (!found && searches < 100000) {
        found = find_hit(Side::green, h.field.terrain, h.field.wind, h.cannons, 1, &resume);
        ++searches;
    }
    ASSERT_TRUE(found.has_value());
    EXPECT_GT(searches, 100);
    EXPECT_EQ(found->angle, whole->angle);
    EXPECT_EQ(found->velocity, whole->velocity);
    // Found, it is tried first next time: a budget of one trial finds it again.
    const auto again = find_hit(Side::green, h.field.terrain, h.field.wind, h.cannons, 1, &resume);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->velocity, whole->velocity);
    EXPECT_FALSE(find_hit(Side::green, h.field.terrain, h.field.wind, h.cannons, 0).has_value());
}

// Seeded battlefields of the game's random source whose only hits are
// steep arcs well off the velocity through the cannon's centre: a search
// of that velocity and a few steps around it finds nothing there.
struct SteepHit {
    std::uint32_t seed;
    Side side;
    double velocity; // at 90 degrees
};

TEST(FindHit, FindsTheSteepHitsFarFromTheArcThroughTheCentre)
{
    const SteepHit cases[] = {
        {134, Side::red, 96.9}, {236, Side::green, 94.6}, {559, Side::green, 68}, {1344, Side::green, 111.5},
    };
    for (const SteepHit& c : cases) {
        const Half h = seeded_battlefield(c.seed);
        const auto aim = find_hit(c.side, h.field.terrain, h.field.wind, h.cannons,
                                  std::numeric_limits<std::int64_t>::max());
        ASSERT_TRUE(aim.has_value()) << "seed " << c.seed;
        EXPECT_EQ(aim->angle, 90) << "seed " << c.seed;
        EXPECT_EQ(aim->velocity, c.velocity) << "seed " << c.seed;
    }
}

TEST(FindHit, NothingWhereNoBallReachesTheCannonOnceRoundEveryTry)
{
    // Red's cannon sunk 600 below the falling flank: the far slope stops
    // every ball first.
    Half h = half_battlefield();
    const LandPoint p = h.field.terrain.points[h.field.terrain.points.size() - 20];
    h.cannons.red.left = p.x - h.cannons.red.width / 2;
    h.cannons.red.top = static_cast<float>(p.y + 600) - h.cannons.red.height / 2;
    int passed = 0;
    EXPECT_FALSE(find_hit(Side::green, h.field.terrain, h.field.wind, h.cannons,
                          std::numeric_limits<std::int64_t>::max(), nullptr, &passed)
                     .has_value());
    EXPECT_EQ(passed, search_tries);
    // In the searches of many turns, each with a budget of one trial: round
    // every try once, and nothing found.
    int resume = 0;
    passed = 0;
    int searches = 0;
    while (passed < search_tries) {
        ASSERT_FALSE(find_hit(Side::green, h.field.terrain, h.field.wind, h.cannons, 1, &resume, &passed));
        ++searches;
    }
    EXPECT_EQ(passed, search_tries);
    EXPECT_GT(searches, 100);
}

} // namespace
} // namespace game
