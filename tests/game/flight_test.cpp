// A shot's flight on plain values: the corrections of the angle and
// velocity entries, the arc's height, range, start and base under the wind,
// the ball's place at every step while the counter stays within range, and
// the velocity whose arc passes through a point.

#include "game/flight.h"
#include "game/layout.h"
#include "game/numbers.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace game {
namespace {

const SpriteBox green_cannon = layout_of(Control::green_cannon).box; // 3495, 4320, 525 x 1005
const SpriteBox red_cannon = layout_of(Control::red_cannon).box;     // 8040, 4335, 540 x 990
constexpr Wind rightward_20{20, 2};

const SpriteBox& cannon_of(Side side)
{
    return side == Side::green ? green_cannon : red_cannon;
}

Arc arc_for(Side side, std::string_view angle, std::string_view velocity, Wind wind = rightward_20)
{
    return make_arc(side, correct_entries(angle, velocity), wind, cannon_of(side));
}

std::vector<BallPlace> places(const Arc& arc)
{
    std::vector<BallPlace> out;
    Flight flight(arc);
    while (const auto place = flight.next()) {
        out.push_back(*place);
        if (out.size() > 100000)
            break; // a runaway flight fails below instead of filling memory
    }
    return out;
}

// The ball's upper edge above the firing cannon's lower edge.
double above_base(const Arc& arc, const BallPlace& place)
{
    return baseline - place.y - arc.base;
}

TEST(Flight, GreenExample)
{
    // Angle 20, velocity 50, wind 20 blowing right.
    const Arc arc = arc_for(Side::green, "20", "50");
    EXPECT_NEAR(arc.height, 7481.48148148148, 1e-9);
    EXPECT_NEAR(arc.range, 7590.60846560847, 1e-9);
    EXPECT_EQ(arc.x0, 3495.0);
    EXPECT_EQ(arc.base, 9000.0 - (4320 + 1005));

    const std::vector<BallPlace> steps = places(arc);
    ASSERT_EQ(steps.size(), 253u);
    for (std::size_t k = 0; k < steps.size(); ++k)
        ASSERT_EQ(steps[k].x, 3495.0 + 1 + 30.0 * static_cast<double>(k)) << "step " << k;
    EXPECT_EQ(steps.back().x - arc.x0, 7561);
    EXPECT_NEAR(above_base(arc, steps.front()), 309.47, 0.005);

    std::size_t highest = 0;
    for (std::size_t k = 0; k < steps.size(); ++k)
        if (steps[k].y < steps[highest].y)
            highest = k;
    EXPECT_EQ(steps[highest].x - arc.x0, 3271);
    EXPECT_NEAR(above_base(arc, steps[highest]), 2493.82, 0.005);

    std::size_t first_below = 0;
    while (first_below < steps.size() && above_base(arc, steps[first_below]) >= 0)
        ++first_below;
    ASSERT_LT(first_below, steps.size());
    EXPECT_EQ(steps[first_below].x - arc.x0, 6811);
}

TEST(Flight, RedExampleFliesLeftWithTheWindSubtracted)
{
    const Arc arc = arc_for(Side::red, "20", "50");
    EXPECT_NEAR(arc.range, 4733.46560846561, 1e-9);
    EXPECT_EQ(arc.x0, 8040.0 + 270);
    EXPECT_EQ(arc.base, 9000.0 - (4335 + 990));
    const std::vector<BallPlace> steps = places(arc);
    ASSERT_EQ(steps.size(), 158u); // i = 1 .. 4711
    EXPECT_EQ(steps.front().x, 8310.0 - 1);
    EXPECT_EQ(steps.back().x, 8310.0 - 4711);
    // The same arc as green's, mirrored: the heights follow the same rule.
    EXPECT_NEAR(above_base(arc, steps.front()), 309.47, 0.005);
}

TEST(Flight, WindSignPerSide)
{
    // A wind to the left shortens green's shots and lengthens red's.
    constexpr double with_wind = 7590.60846560847;
    constexpr double against_wind = 4733.46560846561;
    const struct {
        Side side;
        float direction;
        double range;
    } cases[] = {
        {Side::green, 1.0f, with_wind},    {Side::green, 0x1.7ffffep+1f, with_wind},
        {Side::green, 3.0f, against_wind}, {Side::green, 3.9f, against_wind},
        {Side::red, 2.0f, against_wind},   {Side::red, 3.0f, with_wind},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.side == Side::green ? "green" : "red") << " direction " << c.direction);
        EXPECT_NEAR(arc_for(c.side, "20", "50", {20, c.direction}).range, c.range, 1e-9);
    }
}

TEST(Flight, StartPointAndBaseInDoublePrecision)
{
    // Sprite edges a 2^-11 fraction off the whole twip: their sums with the
    // cannon's size need more than single precision.
    const SpriteBox green{3495.0f, 7500.00048828125f, 525, 1005};
    const SpriteBox red{8000.00048828125f, 7500.00048828125f, 540, 990};
    const ShotEntries entries = correct_entries("20", "50");
    EXPECT_EQ(make_arc(Side::green, entries, rightward_20, green).base, 9000 - 8505.00048828125);
    EXPECT_EQ(make_arc(Side::red, entries, rightward_20, red).x0, 8270.00048828125);
    EXPECT_EQ(make_arc(Side::red, entries, rightward_20, red).base, 9000 - 8490.00048828125);
}

TEST(Flight, AngleEntriesOutsideTwentyToNinetyBecomeTwenty)
{
    const struct {
        const char* typed;
        std::optional<std::string> shown; // the box's new text
        double height;
    } cases[] = {
        {"19", "20", 7481.48148148148},   {"90.5", "20", 7481.48148148148},
        {"", "20", 7481.48148148148},     {"abc", "20", 7481.48148148148},
        {"-45", "20", 7481.48148148148},  {"20", std::nullopt, 7481.48148148148},
        {"90", std::nullopt, 12666.6666666667}, {"50", std::nullopt, 9703.7037037037},
        {" 45 ", std::nullopt, 9333.33333333333}, {"67.5", std::nullopt, 11000},
        {"20.0", std::nullopt, 7481.48148148148}, {"2e1", std::nullopt, 7481.48148148148},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "angle \"" << c.typed << "\"");
        const ShotEntries entries = correct_entries(c.typed, "50");
        EXPECT_EQ(entries.angle_replacement, c.shown);
        EXPECT_FALSE(entries.velocity_replacement.has_value());
        for (Side side : {Side::green, Side::red})
            EXPECT_NEAR(make_arc(side, entries, rightward_20, cannon_of(side)).height, c.height, 1e-9);
    }
}

TEST(Flight, VelocityEntriesBelowFiveBecomeFive)
{
    const struct {
        const char* typed;
        std::optional<std::string> shown;
        double velocity;
    } cases[] = {
        {"4.9", "5", 5}, {"", "5", 5}, {"abc", "5", 5}, {"-3", "5", 5},
        {"5", std::nullopt, 5}, {"5.0", std::nullopt, 5}, {"1e1", std::nullopt, 10}, {"6x", std::nullopt, 6},
        {"1e999", std::nullopt, std::numeric_limits<double>::infinity()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "velocity \"" << c.typed << "\"");
        const ShotEntries entries = correct_entries("20", c.typed);
        EXPECT_EQ(entries.velocity_replacement, c.shown);
        EXPECT_FALSE(entries.angle_replacement.has_value());
        EXPECT_EQ(entries.velocity, c.velocity);
    }
    // A strong tail wind lets a velocity of 5 fly: R = 850 - H / 3.2 + 4928.57.
    EXPECT_EQ(places(arc_for(Side::green, "20", "4.9", {69, 1})).size(), 115u);
}

TEST(Flight, StepsWhileTheCounterStaysWithinTheRange)
{
    // Angle 67.5 gives H = 11000 and a wind of 35 adds 2500, so the velocity
    // alone sets R = V * 170 - 937.5 to the bit.
    const struct {
        const char* velocity;
        double range;
        std::size_t steps;
    } cases[] = {
        {"5.697058823529412", 31, 2},
        {"5.696470588235295", 30.9, 1},
        {"5.5205882352941176", 1, 1},
        {"5.5176470588235293", 0.5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "velocity " << c.velocity);
        const Arc arc = arc_for(Side::green, "67.5", c.velocity, {35, 2});
        EXPECT_NEAR(arc.range, c.range, 1e-9);
        if (c.range != 30.9) {
            EXPECT_EQ(arc.range, c.range);
        }
        const std::vector<BallPlace> steps = places(arc);
        ASSERT_EQ(steps.size(), c.steps);
        for (std::size_t k = 0; k < steps.size(); ++k)
            EXPECT_EQ(steps[k].x, arc.x0 + 1 + 30.0 * static_cast<double>(k));
    }
}

TEST(Flight, ArcHeightUsesTheFifteenDigitQuotient)
{
    // With b = 13.3333333333333 this velocity makes R exactly 31: two steps.
    // The unrounded 20 / 1.5 would make it 30.9999999999986: one step.
    const Arc arc = arc_for(Side::green, "20", "5.5317149081854886");
    ASSERT_EQ(arc.range, 31.0);
    EXPECT_EQ(places(arc).size(), 2u);
}

TEST(Flight, NoStepBelowARangeOfOne)
{
    const Arc arc = arc_for(Side::green, "90", "5", {69, 3});
    EXPECT_LT(arc.range, 1);
    Flight flight(arc);
    EXPECT_FALSE(flight.next().has_value());
    EXPECT_FALSE(flight.next().has_value()) << "a used-up flight stays used up";
}

// ---------------------------------------------------------------------------
// The arc's inverse: the velocity whose arc passes through a point

// Green's cannon at (2000, 4745), its lower edge 3250 above the baseline;
// at 45 degrees the arc's height is 30 / 180 * 20000 + 6000 = 9333.3.
const SpriteBox aim_cannon{2000, 4745, 525, 1005};
constexpr Wind aim_wind{20, 2};

// The flight at `velocity`, at `step` (counted from 1); nothing where it
// ends before.
std::optional<BallPlace> place_at_step(Side side, int angle, double velocity, Wind wind, const SpriteBox& cannon,
                                       int step)
{
    ShotEntries entries;
    entries.angle = angle;
    entries.velocity = velocity;
    Flight flight(make_arc(side, entries, wind, cannon));
    std::optional<BallPlace> place;
    for (int k = 0; k < step; ++k)
        if (!(place = flight.next()))
            return std::nullopt;
    return place;
}

TEST(VelocityThrough, TheArcAtThatVelocityPassesThroughThePoint)
{
    // At y 6500 the cosine is 2 * (5750 - 6500) / 9333.3 + 1 / 3 = 0.1726:
    // the descending phase 1.1417 + acos(0.1726) = 2.539, short of the
    // 2.655 the arc's last step reaches. 200 steps to that phase take a
    // range of 20 * 200 * 3.983 / 2.539 = 6274.8, so the velocity is
    // (6274.8 + 9333.3 / 3.2 - 1428.6 for the wind) / 170 = 45.66.
    const auto v = velocity_through(Side::green, 45, {8001, 6500}, aim_wind, aim_cannon);
    ASSERT_TRUE(v.has_value());
    EXPECT_NEAR(*v, 45.66, 0.01);
    // The 201st step of a green flight is at x = 2000 + 1 + 30 * 200 = 8001.
    const auto at = place_at_step(Side::green, 45, *v, aim_wind, aim_cannon, 201);
    ASSERT_TRUE(at.has_value());
    EXPECT_NEAR(at->x, 8001, 1e-9);
    EXPECT_NEAR(at->y, 6500, 1e-6);
}

TEST(VelocityThrough, EachBranchHasItsOwnVelocity)
{
    // At y 5000 the cosine is 2 * (5750 - 5000) / 9333.3 + 1 / 3 = 0.4940,
    // above the 0.4148 the arc starts at, so the rising branch gets there
    // too: at the phase 2 * pi - acos(0.4940) - 5.1415 = 0.0876, a range of
    // 20 * 200 * 3.983 / 0.0876 = 181,800 and a velocity of 1078.2. The
    // descending branch there: the phase 2.1953, a velocity of 51.44.
    // Below the start (y 6500) only the descending branch passes.
    const struct {
        float y;
        ArcBranch branch;
        std::optional<double> velocity;
    } cases[] = {
        {5000, ArcBranch::rising, 1078.25},
        {5000, ArcBranch::descending, 51.435},
        {6500, ArcBranch::rising, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "y " << c.y << (c.branch == ArcBranch::rising ? " rising" : " descending"));
        const auto v = velocity_through(Side::green, 45, {8001, c.y}, aim_wind, aim_cannon, c.branch);
        ASSERT_EQ(v.has_value(), c.velocity.has_value());
        if (!v)
            continue;
        EXPECT_NEAR(*v, *c.velocity, 0.005);
        const auto at = place_at_step(Side::green, 45, *v, aim_wind, aim_cannon, 201);
        ASSERT_TRUE(at.has_value());
        EXPECT_NEAR(at->y, c.y, 1e-6);
    }
}

TEST(VelocityThrough, NothingWhereTheArcEndsBeforeThePoint)
{
    // At y 7500 the cosine is -0.0417 and the phase 2.754: past the last
    // step's 2.655, so no velocity's flight comes down this far.
    EXPECT_FALSE(velocity_through(Side::green, 45, {8001, 7500}, aim_wind, aim_cannon).has_value());
    for (double velocity = 5; velocity <= 200; velocity += 0.5) {
        ShotEntries entries;
        entries.angle = 45;
        entries.velocity = velocity;
        Flight flight(make_arc(Side::green, entries, aim_wind, aim_cannon));
        while (const auto place = flight.next()) {
            if (place->x == 8001) {
                EXPECT_LT(place->y, 7400) << velocity;
            }
        }
    }
}

TEST(VelocityThrough, NothingBehindTheCannonOrAboveTheArc)
{
    EXPECT_FALSE(velocity_through(Side::green, 45, {1990, 4000}, aim_wind, aim_cannon).has_value());
    // The arc's top at 45 degrees: 9333.3 / 1.5 = 6222 above the start.
    EXPECT_FALSE(velocity_through(Side::green, 45, {6000, 5750 - 9000 + 2000}, aim_wind, aim_cannon).has_value());
}

TEST(VelocityThrough, TheFlightAtTheVelocityReturnedPassesThroughTheTarget)
{
    // Targets on the step grid of each side's flight, over both branches,
    // winds either way, flat and steep angles, and heights from above the
    // start to far below it: wherever a velocity comes back, its flight
    // reaches that step and the ball is there to a fraction of a twip.
    int found = 0;
    int rising = 0;
    for (const Side side : {Side::green, Side::red})
        for (const ArcBranch branch : {ArcBranch::descending, ArcBranch::rising})
            for (const Wind wind : {Wind{20, 2}, Wind{69, 3.5f}})
                for (const int angle : {20, 45, 70, 90})
                    for (int step = 2; step <= 300; step += 17)
                        for (float y = 1000; y <= 9000; y += 500) {
                            const Arc arc = make_arc(side, correct_entries(std::to_string(angle), "50"), wind,
                                                     cannon_of(side));
                            const auto x = static_cast<float>(arc.x0 + arc.direction * (1 + 30 * (step - 1)));
                            const auto v = velocity_through(side, angle, {x, y}, wind, cannon_of(side), branch);
                            if (!v)
                                continue;
                            SCOPED_TRACE(testing::Message() << (side == Side::green ? "green" : "red") << " angle "
                                                            << angle << " step " << step << " y " << y << " v " << *v);
                            ++found;
                            rising += branch == ArcBranch::rising;
                            const auto at = place_at_step(side, angle, *v, wind, cannon_of(side), step);
                            ASSERT_TRUE(at.has_value()) << "the flight ends before the target";
                            EXPECT_NEAR(at->x, x, 1e-6);
                            EXPECT_NEAR(at->y, y, 0.01);
                        }
    // The grid must reach both branches, or the property says little.
    EXPECT_GT(found, 500);
    EXPECT_GT(rising, 20);
}

} // namespace
} // namespace game
