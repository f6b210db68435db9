// The computer's search of whole angles and round velocities for a hit,
// within its budget and resumed over turns by its cursor.

#include "game/aim_search.h"
#include "game/layout.h"
#include "game/numbers.h"
#include "game/round.h"
#include "game/shot_trial.h"
#include "test_round.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace game {
namespace {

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
        const auto aim = find_hit(h.field, h.cannons, side);
        ASSERT_TRUE(aim.has_value());
        EXPECT_EQ(aim->velocity, std::round(aim->velocity)) << "a whole velocity hits here";
        const ShotTrial trial = try_shot(h.field, h.cannons, side,
                                         correct_entries(number_text(aim->angle), number_text(aim->velocity)));
        EXPECT_EQ(trial.outcome, Impact::Kind::cannon_hit);
    }
}

TEST(FindHit, ABudgetSpentFindsNothingAndTheNextSearchGoesOn)
{
    // Green's first hit on seeded battlefield 5 is 75 degrees at 66, far into the search.
    const Half h = seeded_battlefield(5);
    const auto whole = find_hit(h.field, h.cannons, Side::green, std::numeric_limits<std::int64_t>::max());
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(whole->angle, 75);
    EXPECT_EQ(whole->velocity, 66);
    // Tiny budgets: one trial a search, each going on where the last stopped.
    SearchCursor cursor;
    std::optional<Aim> found;
    int searches = 0;
    while (!found && searches < 100000) {
        found = find_hit(h.field, h.cannons, Side::green, 1, cursor);
        ++searches;
    }
    ASSERT_TRUE(found.has_value());
    EXPECT_GT(searches, 100);
    EXPECT_EQ(found->angle, whole->angle);
    EXPECT_EQ(found->velocity, whole->velocity);
    // Found, it is tried first next time: a budget of one trial finds it again.
    const int hit_place = cursor.next_try;
    const auto again = find_hit(h.field, h.cannons, Side::green, 1, cursor);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->velocity, whole->velocity);
    EXPECT_EQ(cursor.next_try, hit_place) << "the cursor stays on the hit";
    EXPECT_FALSE(cursor.round_every_try());
    EXPECT_FALSE(find_hit(h.field, h.cannons, Side::green, 0).has_value());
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
        const auto aim = find_hit(h.field, h.cannons, c.side, std::numeric_limits<std::int64_t>::max());
        ASSERT_TRUE(aim.has_value()) << "seed " << c.seed;
        EXPECT_EQ(aim->angle, 90) << "seed " << c.seed;
        EXPECT_EQ(aim->velocity, c.velocity) << "seed " << c.seed;
    }
}

// Seeded battlefields where green cannot hit at all and red only at 90
// degrees with a tenth: the flight's range runs out at the step the falling
// ball enters the outer ten twips of green's reach, so the arc passes
// through no point of the square the search used to aim at. Tried one by
// one, every angle from 20 to 90 and every velocity from 5 to 200 in
// tenths, these are all of red's hits.
struct EdgeOfReach {
    std::uint32_t seed;
    std::array<double, 3> hits; // at 90 degrees; 0 where there are fewer
};

TEST(FindHit, FindsTheHitsThatPassOnlyThroughTheEdgeOfTheReach)
{
    const EdgeOfReach cases[] = {{18756, {84.6, 85.3, 0}}, {17376, {46.2, 46.9, 48.5}}};
    for (const EdgeOfReach& c : cases) {
        const Half h = seeded_battlefield(c.seed);
        EXPECT_FALSE(find_hit(h.field, h.cannons, Side::green, std::numeric_limits<std::int64_t>::max()))
            << "seed " << c.seed << ": only red can end the round";
        // Within the budgets of two turns on the terrain as drawn.
        SearchCursor cursor;
        std::optional<Aim> aim;
        for (int turn = 0; turn < 2 && !aim; ++turn)
            aim = find_hit(h.field, h.cannons, Side::red, search_cost_budget, cursor);
        ASSERT_TRUE(aim.has_value()) << "seed " << c.seed;
        EXPECT_EQ(aim->angle, 90) << "seed " << c.seed;
        EXPECT_NE(std::find(c.hits.begin(), c.hits.end(), aim->velocity), c.hits.end())
            << "seed " << c.seed << ": " << aim->velocity;
        const TwipPoint centre = cannon_centre(h.cannons.green);
        for (const double v : c.hits) {
            if (v == 0)
                continue;
            const ShotTrial trial = try_shot(h.field, h.cannons, Side::red, correct_entries("90", number_text(v)));
            ASSERT_EQ(trial.outcome, Impact::Kind::cannon_hit) << "seed " << c.seed << ", " << v;
            const double dy = std::fabs(std::round(trial.last->y) - centre.y);
            EXPECT_GT(dy, cannon_reach - 10) << "seed " << c.seed << ", " << v << ": struck at the edge";
            EXPECT_LE(dy, cannon_reach) << "seed " << c.seed << ", " << v;
        }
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
    SearchCursor whole;
    EXPECT_FALSE(find_hit(h.field, h.cannons, Side::green, std::numeric_limits<std::int64_t>::max(), whole));
    EXPECT_EQ(whole.passed, search_tries);
    EXPECT_TRUE(whole.round_every_try());
    // In the searches of many turns, each with a budget of one trial: round
    // every try once, and nothing found.
    SearchCursor cursor;
    int searches = 0;
    while (!cursor.round_every_try()) {
        ASSERT_FALSE(find_hit(h.field, h.cannons, Side::green, 1, cursor));
        ++searches;
    }
    EXPECT_EQ(cursor.passed, search_tries);
    EXPECT_GT(searches, 100);
}

} // namespace
} // namespace game
