// What the game does where its rules leave the choice open: an angle text
// that only begins with a number, a ball that flies beyond the 16-bit
// playfield, and a crater that would push a vertex out of it.

#include "game/numbers.h"
#include "impact_fixture.h"
#include "shot_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace game::fakes {
namespace {

constexpr int int16_min = std::numeric_limits<std::int16_t>::min();
constexpr int int16_max = std::numeric_limits<std::int16_t>::max();

// ---------------------------------------------------------------------------
// Shots

class ShotChoices : public ShotFixture {
protected:
    void SetUp() override
    {
        // The terrain spans the whole 16-bit range far above the flight, and
        // the enemy cannon stands out of reach: nothing is ever struck, and
        // beyond the last vertex there is no flat ground to land on.
        terrain_far_above(static_cast<std::int16_t>(int16_min), 0, static_cast<std::int16_t>(int16_max), 0);
        rig.state().windspeed = 20;
        rig.state().winddir = 2;
        ShotFixture::SetUp();
    }

    void enemy_out_of_reach(Side shooter) { move_enemy(shooter, 0, -15000); }

    // Each shot's log on its own.
    void fire(Side side)
    {
        rig.window.clear_log();
        ShotFixture::fire(side);
    }
};

TEST_F(ShotChoices, AngleThatOnlyBeginsWithANumberFliesWithThatNumber)
{
    // The angle check reads these texts leniently and lets them pass; the
    // strict reading that follows would refuse them. The shot flies with the
    // number the check has seen, and the box keeps what the player typed.
    const struct {
        const char* typed;
        const char* plain;
        double H;
    } cases[] = {
        {"45abc", "45", 9333.33333333333},
        {" 4 5", "45", 9333.33333333333},
        {"45 x", "45", 9333.33333333333},
        {"4\t5", "45", 9333.33333333333},
        {"50 degrees", "50", 9703.7037037037}, // b through 15 digits: 33.3333333333333
    };
    for (Side side : {Side::green, Side::red}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << name(side) << " angle \"" << c.typed << "\"");
            SetUp();
            enemy_out_of_reach(side);
            ASSERT_FALSE(read_strict(c.typed).has_value()) << "the case must fail the strict reading";

            entries(side, c.plain, "50");
            fire(side);
            const std::vector<float> plain_tops = ball(Kind::top);
            const std::vector<float> plain_lefts = ball(Kind::left);

            entries(side, c.typed, "50");
            fire(side);
            EXPECT_EQ(rig.window.text(angle_box(side)), c.typed);
            EXPECT_EQ(rig.window.text(velocity_box(side)), "50");
            EXPECT_EQ(ball(Kind::top), plain_tops);
            EXPECT_EQ(ball(Kind::left), plain_lefts);

            // And that flight is the arc of the number's height.
            const double s = side == Side::green ? +1 : -1; // wind below 3 blows to the right
            const double R = 50.0 / 100 * 17000 - c.H / 3.2 + (20.0 / 70) * 5000 * s;
            const std::vector<float> expected = arc(c.H, R, x0(side), base(side), side).tops;
            ASSERT_EQ(plain_tops.size(), expected.size());
            for (std::size_t k = 0; k < expected.size(); ++k)
                EXPECT_NEAR(plain_tops[k], expected[k], 0.01) << "step " << k;
        }
    }
}

TEST_F(ShotChoices, BallBeyondTheSixteenBitRangeEndsTheFlightAtItsEdge)
{
    // Huge velocities stretch the arc so far that the ball runs nearly level
    // until it leaves the 16-bit playfield; "1e308" and "1e999" make the
    // range infinite. The flight ends at the last step that still fits,
    // without wrapping ballx round to the other end.
    for (Side side : {Side::green, Side::red}) {
        for (const char* velocity : {"1e6", "1e308", "1e999"}) {
            SCOPED_TRACE(testing::Message() << name(side) << " velocity " << velocity);
            SetUp();
            enemy_out_of_reach(side);
            entries(side, "45", velocity);
            rig.state().turn = side == Side::green ? 1.0f : 3.0f;
            rig.state().hitflag = 0;

            std::vector<std::int16_t> stored; // ballx as each later step begins
            int flight_yields = 0;
            int pause_yields = 0;
            on_step = [&](int) {
                if (rig.window.visible(Control::explosion)) {
                    ++pause_yields;
                    return;
                }
                ++flight_yields;
                if (flight_yields > 1)
                    stored.push_back(rig.state().ballx);
            };
            fire(side);

            // The last i whose position still rounds into the range.
            const double start = x0(side);
            const double room = side == Side::green ? int16_max + 0.5 - start : start - (int16_min - 0.5);
            const int last_i = 1 + 30 * static_cast<int>(std::floor((room - 1) / 30));
            const int last_ballx = round16(side == Side::green ? start + last_i : start - last_i);
            const int steps = (last_i - 1) / 30 + 1;

            EXPECT_LT(flight_yields, side == Side::green ? 1200 : 1500);
            EXPECT_EQ(flight_yields, steps + 1) << "the step that leaves the range moves the sprite, then ends";
            EXPECT_EQ(rig.state().ballx, last_ballx);
            if (side == Side::green)
                EXPECT_GT(rig.state().ballx, int16_max - 30);
            else
                EXPECT_LT(rig.state().ballx, int16_min + 30);
            ASSERT_FALSE(stored.empty());
            for (std::size_t k = 1; k < stored.size(); ++k) {
                const int moved = stored[k] - stored[k - 1];
                ASSERT_EQ(moved, side == Side::green ? 30 : -30) << "ballx wrapped at step " << k;
            }
            EXPECT_EQ(rig.state().hitflag, 0);
            EXPECT_EQ(rig.window.text(velocity_box(side)), velocity);

            // The explosion pause runs, and the turn passes.
            EXPECT_TRUE(explosion_shown());
            EXPECT_GT(pause_yields, 0);
            EXPECT_FALSE(rig.window.visible(Control::explosion));
            EXPECT_FALSE(rig.window.visible(Control::ball));
            EXPECT_EQ(rig.state().turn, side == Side::green ? 3.0f : 2.0f);
            EXPECT_TRUE(rig.window.persistent_drawing());
            on_step = nullptr;
        }
    }
}

// ---------------------------------------------------------------------------
// Craters at the edge of the 16-bit playfield

class CraterChoices : public ImpactFixture {
protected:
    void detect(Side shooter, std::int16_t x, std::int16_t y)
    {
        rig.state().ballx = x;
        rig.state().bally = y;
        rig.state().hitflag = 0;
        ImpactFixture::detect(shooter);
    }

    // A later call with the ball far above the land, at every x from one end
    // of the terrain's windows to the other: a defined slope keeps every
    // line out of reach, so nothing may be struck.
    void nothing_struck_far_above(Side shooter)
    {
        int lo = int16_max;
        int hi = int16_min;
        for (LandPoint p : vertices()) {
            lo = std::min(lo, static_cast<int>(p.x));
            hi = std::max(hi, static_cast<int>(p.x));
        }
        lo = std::max(lo - 30, int16_min);
        hi = std::min(hi + 30, int16_max);
        const std::vector<LandPoint> before = vertices();
        rig.window.clear_log();
        for (int x = lo; x <= hi; x += 5) {
            detect(shooter, static_cast<std::int16_t>(x), -20000);
            ASSERT_EQ(rig.state().hitflag, 0) << "struck from far above at ballx " << x;
        }
        EXPECT_TRUE(rig.window.calls(Kind::circle).empty());
        EXPECT_EQ(vertices(), before);
    }

    // Neighbouring vertices never share an x: each segment's slope divides by it.
    void slopes_defined() const
    {
        const std::vector<LandPoint> v = vertices();
        for (std::size_t k = 1; k < v.size(); ++k)
            EXPECT_NE(v[k].x, v[k - 1].x) << "vertices " << k << " and " << k + 1 << " share x " << v[k].x;
    }

    // The land laid afresh and struck once where a crater must follow.
    void strike_fresh_land(Side shooter, const std::vector<LandPoint>& before, std::int16_t peak_x,
                           std::int16_t ballx, std::int16_t bally)
    {
        SetUp();
        land(before, peak_x);
        rig.window.clear_log();
        detect(shooter, ballx, bally);
        EXPECT_EQ(rig.state().hitflag, 1);
    }

    // What the crater left can still be tested at the next call.
    void stays_sound(Side shooter)
    {
        slopes_defined();
        nothing_struck_far_above(shooter);
    }
};

TEST_F(CraterChoices, MoveThatWouldLeaveTheRangeIsNotMade)
{
    // One crater on segment 2 in each case. A y that would leave the 16-bit
    // range stays where it is; an x that would leave it keeps both vertices'
    // x where they are, so the pair keeps its spacing. Every other coordinate
    // moves as always.
    const struct {
        const char* what;
        Side shooter;
        std::vector<LandPoint> before;
        std::int16_t peak_x;
        std::int16_t ballx, bally;
        std::vector<LandPoint> after;
    } cases[] = {
        {"detect, vertex 3 at the right edge", Side::green,
         {{32000, 6000}, {32460, 6000}, {32590, 6000}, {32767, 6000}}, 32767, 32500, 5900,
         {{32000, 6000}, {32460, 6200}, {32590, 6200}, {32767, 6000}}},
        {"detect2, vertex 1 at the left edge", Side::red,
         {{-32600, 6000}, {-32470, 6000}, {-32000, 6000}}, -32768, -32500, 5900,
         {{-32600, 6200}, {-32470, 6200}, {-32000, 6000}}},
        {"detect, vertex 3 at the bottom edge", Side::green,
         {{1000, 32600}, {2000, 32500}, {3000, 32600}}, 20000, 2500, 32450,
         {{1000, 32600}, {2200, 32700}, {3200, 32600}}},
        {"detect2, vertex 1 at the bottom edge", Side::red,
         {{1000, 32600}, {2000, 32500}, {3000, 32500}}, 0, 1500, 32400,
         {{800, 32600}, {1800, 32700}, {3000, 32500}}},
        {"detect, both coordinates of vertex 3 at the corner", Side::green,
         {{32000, 32000}, {32460, 32500}, {32590, 32640}, {32767, 32767}}, 32767, 32500, 32500,
         {{32000, 32000}, {32460, 32700}, {32590, 32640}, {32767, 32767}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        strike_fresh_land(c.shooter, c.before, c.peak_x, c.ballx, c.bally);
        EXPECT_EQ(vertices(), c.after);
        EXPECT_EQ(rig.window.calls(Kind::circle).size(), 1u);
        stays_sound(c.shooter);
    }
}

TEST_F(CraterChoices, MoveAtTheEdgeNeverBringsNeighboursTogether)
{
    // Two vertices exactly one crater move apart, the outer one at the edge:
    // moving only the inner one would put both at the same x, and the slope
    // of their segment would divide by zero at the next call.
    const struct {
        const char* what;
        Side shooter;
        std::vector<LandPoint> before;
        std::int16_t peak_x;
        std::int16_t ballx, bally;
    } cases[] = {
        {"detect, vertex 3 at the right edge", Side::green,
         {{32000, 6000}, {32400, 6000}, {32600, 6000}}, 32767, 32450, 5900},
        {"detect2, vertex 2 at the left edge", Side::red,
         {{-32768, 6000}, {-32600, 6000}, {-32400, 6000}, {-32000, 6000}}, -32768, -32450, 5900},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        strike_fresh_land(c.shooter, c.before, c.peak_x, c.ballx, c.bally);
        stays_sound(c.shooter);
    }
}

} // namespace
} // namespace game::fakes
