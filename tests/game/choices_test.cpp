// The edges of the rules, and what the game does there: an angle text
// that only begins with a number flies with that number, a ball beyond the
// 16-bit playfield ends its flight there, and a crater never pushes a
// vertex out of 16 bits nor brings two neighbours to one x.

#include "game/numbers.h"
#include "game/shot_trial.h"
#include "rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace game {
namespace {

using testing_rig::Kind;
using testing_rig::Rig;

constexpr int int16_min = std::numeric_limits<std::int16_t>::min();
constexpr int int16_max = std::numeric_limits<std::int16_t>::max();

const char* name(Side side)
{
    return side == Side::green ? "green" : "red";
}

// ---------------------------------------------------------------------------
// Entries

TEST(AngleChoice, TextThatOnlyBeginsWithANumberFliesWithThatNumber)
{
    // The angle check reads these texts leniently and lets them pass; the
    // strict reading would refuse them. The box keeps what the player typed.
    const struct {
        const char* typed;
        const char* plain;
        double height;
    } cases[] = {
        {"45abc", "45", 9333.33333333333},
        {" 4 5", "45", 9333.33333333333},
        {"45 x", "45", 9333.33333333333},
        {"4\t5", "45", 9333.33333333333},
        {"50 degrees", "50", 9703.7037037037}, // b through 15 digits: 33.3333333333333
    };
    const SpriteBox cannon{3495, 4320, 525, 1005};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "angle \"" << c.typed << "\"");
        ASSERT_FALSE(read_strict(c.typed).has_value()) << "the case must fail the strict reading";
        const ShotEntries typed = correct_entries(c.typed, "50");
        EXPECT_FALSE(typed.angle_replacement.has_value());
        EXPECT_EQ(typed.angle, correct_entries(c.plain, "50").angle);
        for (Side side : {Side::green, Side::red}) {
            const Arc arc = make_arc(side, typed, {20, 2}, cannon);
            EXPECT_NEAR(arc.height, c.height, 1e-9);
            EXPECT_EQ(arc.range, make_arc(side, correct_entries(c.plain, "50"), {20, 2}, cannon).range);
        }
    }
}

// ---------------------------------------------------------------------------
// A ball beyond the 16-bit playfield

// Far above every flight and spanning the whole 16-bit range: nothing is
// struck, and beyond the last vertex there is no flat ground to land on.
Terrain spanning_terrain()
{
    return {{{static_cast<std::int16_t>(int16_min), -20000}, {0, -20000}, {static_cast<std::int16_t>(int16_max), -20000}},
            {0, -20000}};
}

Battlefield spanning_battlefield(Wind wind)
{
    Battlefield field;
    field.wind = wind;
    field.terrain = spanning_terrain();
    return field;
}

TEST(FastBallChoice, FlightEndsAtTheFirstStepBeyondTheEdge)
{
    // Huge velocities stretch the arc so far that the ball runs nearly level
    // until it leaves the 16-bit playfield; "1e308" and "1e999" make the
    // range infinite.
    for (Side side : {Side::green, Side::red}) {
        for (const char* velocity : {"1e6", "1e308", "1e999"}) {
            SCOPED_TRACE(testing::Message() << name(side) << " velocity " << velocity);
            const SpriteBox own = side == Side::green ? SpriteBox{3495, 4320, 525, 1005} : SpriteBox{8040, 4335, 540, 990};
            const SpriteBox enemy{0, -15000, 540, 990};
            const Cannons cannons = side == Side::green ? Cannons{own, enemy} : Cannons{enemy, own};
            const ShotEntries entries = correct_entries("45", velocity);
            EXPECT_FALSE(entries.velocity_replacement.has_value());

            const ShotTrial trial = try_shot(spanning_battlefield({20, 2}), cannons, side, entries);
            ASSERT_EQ(trial.outcome, Impact::Kind::off_playfield);
            ASSERT_TRUE(trial.last.has_value());
            const double direction = side == Side::green ? +1 : -1;
            const double before = trial.last->x - direction * 30; // the step before
            EXPECT_FALSE(fits16(trial.last->x));
            ASSERT_TRUE(fits16(before));
            if (side == Side::green) {
                EXPECT_GT(round16(before), int16_max - 30);
            } else {
                EXPECT_LT(round16(before), int16_min + 30);
            }
            const double x0 = side == Side::green ? 3495 : 8310;
            EXPECT_EQ(trial.steps, static_cast<int>(direction * (trial.last->x - x0) - 1) / 30 + 1);
            EXPECT_EQ(trial.terrain, spanning_terrain());
        }
    }
}

// The left ground low and the right ground high: a level shot from either
// cannon passes far from the other.
std::vector<float> cannons_apart_draws()
{
    std::vector<float> draws(battlefield_draw_count, 0.5f);
    draws[27] = 0.0f;           // G = 2500
    draws[29] = 0x1.fffffep-1f; // H1 almost 4000
    draws[32] = 0.0f;           // H2 = 1000
    return draws;
}

TEST(FastBallChoice, TheShotEndsWithTheExplosionAndPassesTheTurn)
{
    for (Side side : {Side::green, Side::red}) {
        SCOPED_TRACE(name(side));
        Rig rig;
        std::vector<float> draws = cannons_apart_draws();
        draws.push_back(test::starting_draw(side));
        rig.random.set_script(draws);
        rig.game.on_title_click();
        ASSERT_EQ(rig.round().turn, side);
        Battlefield field = rig.round().battlefield;
        field.terrain = spanning_terrain();
        rig.game.start_round(test::round_on(field, side));
        const Control velocity = controls_of(side).velocity;
        rig.window.type(controls_of(side).angle, "45");
        rig.window.type(velocity, "1e999");
        const ShotTrial trial = try_shot(spanning_battlefield(rig.round().battlefield.wind), rig.round().cannons, side,
                                         correct_entries("45", "1e999"));
        ASSERT_EQ(trial.outcome, Impact::Kind::off_playfield);
        rig.window.clear_log();

        ASSERT_EQ(rig.fire(side), Applied::done);

        // The step beyond the edge still moves the sprite, then the flight ends.
        const std::vector<TwipPoint> moves = rig.ball_moves();
        ASSERT_EQ(moves.size(), static_cast<std::size_t>(trial.steps));
        EXPECT_EQ(moves.back(), trial.last->sprite());
        EXPECT_EQ(rig.window.text(velocity), "1e999");
        EXPECT_TRUE(rig.explosion_shown());
        EXPECT_FALSE(rig.window.visible(Control::explosion));
        EXPECT_FALSE(rig.window.visible(Control::ball));
        EXPECT_EQ(rig.round().turn, other(side));
        EXPECT_TRUE(rig.window.persistent_drawing());
        EXPECT_FALSE(rig.state().shot_in_flight);
        EXPECT_TRUE(rig.window.calls(Kind::message_box).empty());
    }
}

// ---------------------------------------------------------------------------
// Craters at the edge of the 16-bit playfield

constexpr Cannons far_cannons{{-20000, 9000 - 1005, 525, 1005}, {20000, 9000 - 990, 540, 990}};

// A later test with the ball far above the land, at every x from one end of
// the terrain's windows to the other: a defined slope keeps every line out
// of reach, so nothing may be struck.
void nothing_struck_far_above(Terrain& t, Side shooter)
{
    int lo = int16_max;
    int hi = int16_min;
    for (LandPoint p : t.points) {
        lo = std::min(lo, static_cast<int>(p.x));
        hi = std::max(hi, static_cast<int>(p.x));
    }
    lo = std::max(lo - 30, int16_min);
    hi = std::min(hi + 30, int16_max);
    const Terrain before = t;
    for (int x = lo; x <= hi; x += 5)
        ASSERT_EQ(test_impact(t, {static_cast<double>(x), -20000}, shooter, far_cannons).kind, Impact::Kind::none)
            << "struck from far above at x " << x;
    EXPECT_EQ(t, before);
}

// Neighbouring vertices never share an x: each segment's slope divides by it.
void slopes_defined(const Terrain& t)
{
    for (std::size_t k = 1; k < t.points.size(); ++k)
        EXPECT_NE(t.points[k].x, t.points[k - 1].x) << "points " << k - 1 << " and " << k << " share x";
}

struct EdgeCase {
    const char* what;
    Side shooter;
    std::vector<LandPoint> before;
    std::int16_t peak_x;
    double x, y;
    std::vector<LandPoint> after;
};

TEST(CraterChoice, MoveThatWouldLeaveSixteenBitsIsNotMade)
{
    // One crater on segment 1 in each case. A y that would leave the 16-bit
    // range stays where it is; an x that would leave it keeps both vertices'
    // x where they are, so the pair keeps its spacing. Every other
    // coordinate moves as always.
    const EdgeCase cases[] = {
        {"green, point 2 at the right edge", Side::green,
         {{32000, 6000}, {32460, 6000}, {32590, 6000}, {32767, 6000}}, 32767, 32500, 5900,
         {{32000, 6000}, {32460, 6200}, {32590, 6200}, {32767, 6000}}},
        {"red, point 0 at the left edge", Side::red,
         {{-32600, 6000}, {-32470, 6000}, {-32000, 6000}}, -32768, -32500, 5900,
         {{-32600, 6200}, {-32470, 6200}, {-32000, 6000}}},
        {"green, point 2 at the bottom edge", Side::green,
         {{1000, 32600}, {2000, 32500}, {3000, 32600}}, 20000, 2500, 32450,
         {{1000, 32600}, {2200, 32700}, {3200, 32600}}},
        {"red, point 0 at the bottom edge", Side::red,
         {{1000, 32600}, {2000, 32500}, {3000, 32500}}, 0, 1500, 32400,
         {{800, 32600}, {1800, 32700}, {3000, 32500}}},
        {"green, both coordinates of point 2 at the corner", Side::green,
         {{32000, 32000}, {32460, 32500}, {32590, 32640}, {32767, 32767}}, 32767, 32500, 32500,
         {{32000, 32000}, {32460, 32700}, {32590, 32640}, {32767, 32767}}},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.what);
        Terrain t{c.before, {c.peak_x, 0}};
        const Impact impact = test_impact(t, {c.x, c.y}, c.shooter, far_cannons);
        EXPECT_EQ(impact.kind, Impact::Kind::crater);
        EXPECT_EQ(impact.craters(), 1);
        EXPECT_EQ(t.points, c.after);
        slopes_defined(t);
        nothing_struck_far_above(t, c.shooter);
    }
}

TEST(CraterChoice, MoveAtTheEdgeNeverBringsNeighboursTogether)
{
    // Two vertices exactly one crater move apart, the outer one at the edge:
    // moving only the inner one would put both at the same x, and the slope
    // of their segment would divide by zero at the next test.
    const struct {
        const char* what;
        Side shooter;
        std::vector<LandPoint> before;
        std::int16_t peak_x;
        double x, y;
    } cases[] = {
        {"green, point 2 at the right edge", Side::green,
         {{32000, 6000}, {32400, 6000}, {32600, 6000}}, 32767, 32450, 5900},
        {"red, point 1 at the left edge", Side::red,
         {{-32768, 6000}, {-32600, 6000}, {-32400, 6000}, {-32000, 6000}}, -32768, -32450, 5900},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Terrain t{c.before, {c.peak_x, 0}};
        EXPECT_EQ(test_impact(t, {c.x, c.y}, c.shooter, far_cannons).kind, Impact::Kind::crater);
        slopes_defined(t);
        nothing_struck_far_above(t, c.shooter);
    }
}

} // namespace
} // namespace game
