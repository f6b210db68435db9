// One shot: the entry corrections, the arc of the flight step by step, the
// end of the flight, the explosion pause and the passing of the turn; also
// the fire triggers and the menu commands that run during a flight.

#include "game/numbers.h"
#include "shot_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace game::fakes {
namespace {

// The arc for an angle's b, a velocity V and the wind.
Flight expected_flight(double b, double V, float windspeed, double s, double x0, double base, Side side)
{
    const double H = b / 180 * 20000 + 6000;
    const double R = V / 100 * 17000 - H / 3.2 + (static_cast<double>(windspeed) / 70) * 5000 * s;
    return arc(H, R, x0, base, side);
}

// b for each angle text the tests use: A / 1.5 to 15 digits.
constexpr double b_20 = 13.3333333333333;
constexpr double b_50 = 33.3333333333333;

class ShotTest : public ShotFixture {
protected:
    void SetUp() override
    {
        // Terrain out of the ball's way and enemy cannons out of reach:
        // no impact test matches unless a test arranges one.
        terrain_far_above(-30000, 29000, 30000, 29500);
        ShotFixture::SetUp();
    }

    void enemy_far_away(Side shooter) { move_enemy(shooter, 25000, -15000); }

    void wind(float speed, float direction)
    {
        rig.state().windspeed = speed;
        rig.state().winddir = direction;
    }

    // The worked example: angle 20, velocity 50, a wind of 20 to the right.
    void example_shot(Side side)
    {
        enemy_far_away(side);
        entries(side, "20", "50");
        wind(20, 2);
    }
};

TEST_F(ShotTest, GreenExampleFollowsTheArc)
{
    example_shot(Side::green);
    std::vector<std::pair<std::int16_t, std::int16_t>> stored; // ballx, bally as the next step begins
    on_step = [&](int) { stored.emplace_back(rig.state().ballx, rig.state().bally); };
    const Flight f = expected_flight(b_20, 50, 20, +1, x0(Side::green), base(Side::green), Side::green);
    fire(Side::green);

    EXPECT_NEAR(f.H, 7481.48148148148, 1e-9);
    EXPECT_NEAR(f.R, 7590.60846560847, 1e-9);
    ASSERT_EQ(f.i.size(), 253u);
    EXPECT_EQ(f.i.back(), 7561);
    EXPECT_NEAR(f.dy.front(), 309.47, 0.005);
    std::size_t highest = 0;
    for (std::size_t k = 0; k < f.dy.size(); ++k)
        if (f.dy[k] > f.dy[highest])
            highest = k;
    EXPECT_EQ(f.i[highest], 3271);
    EXPECT_NEAR(f.dy[highest], 2493.82, 0.005);

    const std::vector<float> tops = ball_tops();
    const std::vector<float> lefts = ball_lefts();
    ASSERT_EQ(tops.size(), 253u);
    ASSERT_EQ(lefts.size(), 253u);
    EXPECT_EQ(lefts.front(), 3496.0f);
    EXPECT_EQ(lefts.back(), 3495.0f + 7561);
    EXPECT_NEAR(9000 - tops.front() - base(Side::green), 309.47, 0.005);
    EXPECT_NEAR(9000 - tops[highest] - base(Side::green), 2493.82, 0.005);
    std::size_t first_below = 0;
    while (first_below < tops.size() && 9000 - tops[first_below] - base(Side::green) >= 0)
        ++first_below;
    ASSERT_LT(first_below, tops.size());
    EXPECT_EQ(f.i[first_below], 6811);
    for (std::size_t k = 0; k < tops.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "step i = " << f.i[k]);
        ASSERT_EQ(tops[k], f.tops[k]);
        ASSERT_EQ(lefts[k], f.lefts[k]);
    }
    // ballx and bally hold each step's position rounded, as the next step begins.
    ASSERT_GE(stored.size(), 253u);
    for (std::size_t k = 1; k < 253; ++k) {
        SCOPED_TRACE(testing::Message() << "step i = " << f.i[k - 1]);
        ASSERT_EQ(stored[k].first, round16(x0(Side::green) + f.i[k - 1]));
        ASSERT_EQ(stored[k].second, round16(9000 - (base(Side::green) + f.dy[k - 1])));
    }
    EXPECT_EQ(rig.state().ballx, round16(3495.0 + 7561));
    EXPECT_EQ(rig.state().bally, round16(9000 - (base(Side::green) + f.dy.back())));
    EXPECT_EQ(rig.window.text(Control::green_angle), "20");
    EXPECT_EQ(rig.window.text(Control::green_velocity), "50");
}

TEST_F(ShotTest, RedExampleFlysLeftWithTheWindSubtracted)
{
    example_shot(Side::red);
    const Flight f = expected_flight(b_20, 50, 20, -1, x0(Side::red), base(Side::red), Side::red);
    EXPECT_NEAR(f.R, 4733.46560846561, 1e-9);
    fire(Side::red);
    const std::vector<float> tops = ball_tops();
    const std::vector<float> lefts = ball_lefts();
    ASSERT_EQ(tops.size(), f.i.size());
    ASSERT_EQ(tops.size(), 158u); // i = 1 .. 4711
    EXPECT_EQ(lefts.front(), 8040.0f + 270 - 1);
    EXPECT_EQ(lefts.back(), 8040.0f + 270 - 4711);
    for (std::size_t k = 0; k < tops.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "step i = " << f.i[k]);
        ASSERT_EQ(tops[k], f.tops[k]);
        ASSERT_EQ(lefts[k], f.lefts[k]);
    }
}

TEST_F(ShotTest, StartPointAndBaseAreWorkedInDoublePrecision)
{
    // Sprite edges a 2^-11 fraction off the whole twip: their sums with the
    // cannon's size need more than single precision, and the shot's
    // quantities are doubles.
    const struct {
        Side side;
        float left;
        float top;
    } cases[] = {
        {Side::green, 3495.0f, 7500.00048828125f}, // Top + Height = 8505.00048828125
        {Side::red, 8000.00048828125f, 7500.00048828125f}, // Left + Width / 2 = 8270.00048828125
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side == Side::green ? "green" : "red");
        rig.window.clear_log();
        place_cannons();
        rig.window.place(c.side == Side::green ? Control::green_cannon : Control::red_cannon, c.left, c.top);
        example_shot(c.side);
        const double s = c.side == Side::green ? 1 : -1;
        const Flight f = expected_flight(b_20, 50, 20, s, x0(c.side), base(c.side), c.side);
        fire(c.side);
        const std::vector<float> tops = ball_tops();
        const std::vector<float> lefts = ball_lefts();
        ASSERT_EQ(tops.size(), f.tops.size());
        std::size_t top_mismatches = 0;
        std::size_t left_mismatches = 0;
        for (std::size_t k = 0; k < tops.size(); ++k) {
            top_mismatches += tops[k] != f.tops[k];
            left_mismatches += lefts[k] != f.lefts[k];
        }
        EXPECT_EQ(top_mismatches, 0u) << "first step: " << tops[0] << " vs " << f.tops[0];
        EXPECT_EQ(left_mismatches, 0u);
    }
}

TEST_F(ShotTest, WindSignPerSide)
{
    const struct {
        Side side;
        float winddir;
        std::size_t steps;
    } cases[] = {
        {Side::green, 1.0f, 253}, {Side::green, 0x1.7ffffep+1f, 253}, {Side::green, 3.0f, 158},
        {Side::green, 3.9f, 158}, {Side::red, 2.0f, 158}, {Side::red, 3.0f, 253},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.side == Side::green ? "green" : "red") << " winddir " << c.winddir);
        rig.window.clear_log();
        enemy_far_away(c.side);
        entries(c.side, "20", "50");
        wind(20, c.winddir);
        fire(c.side);
        EXPECT_EQ(ball_lefts().size(), c.steps);
        place_cannons();
    }
}

TEST_F(ShotTest, AngleEntriesOutOfRangeBecomeTwenty)
{
    const struct {
        const char* typed;
        const char* shown;
        double b;
    } cases[] = {
        {"19", "20", b_20},   {"90.5", "20", b_20}, {"", "20", b_20},  {"abc", "20", b_20},
        {"-45", "20", b_20},  {"20", "20", b_20},   {"90", "90", 60},  {"50", "50", b_50},
        {" 45 ", " 45 ", 30}, {"67.5", "67.5", 45}, {"20.0", "20.0", b_20}, {"90.0", "90.0", 60},
        {"2e1", "2e1", b_20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "angle \"" << c.typed << "\"");
        for (Side side : {Side::green, Side::red}) {
            rig.window.clear_log();
            enemy_far_away(side);
            entries(side, c.typed, "50");
            wind(20, 2);
            const double s = side == Side::green ? 1 : -1;
            const Flight f = expected_flight(c.b, 50, 20, s, x0(side), base(side), side);
            fire(side);
            EXPECT_EQ(rig.window.text(angle_box(side)), c.shown);
            const std::vector<float> tops = ball_tops();
            ASSERT_EQ(tops.size(), f.tops.size());
            EXPECT_EQ(tops.front(), f.tops.front());
            EXPECT_EQ(tops.back(), f.tops.back());
            place_cannons();
        }
    }
    EXPECT_NEAR(expected_flight(b_20, 50, 20, 1, 0, 0, Side::green).H, 7481.48148148148, 1e-9);
    EXPECT_NEAR(expected_flight(b_50, 50, 20, 1, 0, 0, Side::green).H, 9703.7037037037, 1e-9);
    EXPECT_NEAR(expected_flight(60, 50, 20, 1, 0, 0, Side::green).H, 12666.6666666667, 1e-9);
}

TEST_F(ShotTest, VelocityEntriesBelowFiveBecomeFive)
{
    // A strong tail wind lets a velocity of 5 fly: R = 850 - H / 3.2 + 4928.57.
    const struct {
        const char* typed;
        const char* shown;
        double V;
    } cases[] = {
        {"4.9", "5", 5}, {"", "5", 5},        {"abc", "5", 5},       {"-3", "5", 5},
        {"5", "5", 5},   {"5.0", "5.0", 5},   {"1e1", "1e1", 10},    {"6x", "6x", 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "velocity \"" << c.typed << "\"");
        rig.window.clear_log();
        entries(Side::green, "20", c.typed);
        enemy_far_away(Side::green);
        wind(69, 1);
        const Flight f = expected_flight(b_20, c.V, 69, 1, x0(Side::green), base(Side::green), Side::green);
        fire(Side::green);
        EXPECT_EQ(rig.window.text(Control::green_velocity), c.shown);
        EXPECT_EQ(ball_lefts().size(), f.i.size());
        EXPECT_EQ(ball_tops(), f.tops);
    }
    EXPECT_EQ(expected_flight(b_20, 5, 69, 1, 0, 0, Side::green).i.size(), 115u);
}

TEST_F(ShotTest, StepsWhileTheCounterStaysWithinTheRange)
{
    // Angle 67.5 gives H = 11000 and a wind of 35 adds 2500, so the velocity
    // alone sets R = V * 170 - 937.5 to the bit.
    const struct {
        const char* velocity;
        double R;
        std::size_t steps;
    } cases[] = {
        {"5.697058823529412", 31, 2},
        {"5.696470588235295", 30.9, 1},
        {"5.5205882352941176", 1, 1},
        {"5.5176470588235293", 0.5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "velocity " << c.velocity);
        rig.window.clear_log();
        enemy_far_away(Side::green);
        entries(Side::green, "67.5", c.velocity);
        wind(35, 2);
        const Flight f = expected_flight(45, read_lenient(c.velocity), 35, 1, x0(Side::green), base(Side::green), Side::green);
        EXPECT_NEAR(f.R, c.R, 1e-9);
        if (c.R == 31 || c.R == 1 || c.R == 0.5) {
            EXPECT_EQ(f.R, c.R);
        }
        ASSERT_EQ(f.i.size(), c.steps);
        fire(Side::green);
        EXPECT_EQ(ball_lefts(), f.lefts);
        EXPECT_EQ(ball_tops(), f.tops);
    }
}

TEST_F(ShotTest, ArcHeightUsesTheFifteenDigitQuotient)
{
    // With b = 13.3333333333333 this velocity makes R exactly 31: two steps.
    // The unrounded 20 / 1.5 would make it 30.9999999999986: one step.
    enemy_far_away(Side::green);
    entries(Side::green, "20", "5.5317149081854886");
    wind(20, 2);
    const Flight f = expected_flight(b_20, 5.5317149081854886, 20, 1, x0(Side::green), base(Side::green), Side::green);
    ASSERT_EQ(f.R, 31.0);
    fire(Side::green);
    EXPECT_EQ(ball_lefts().size(), 2u);
}

TEST_F(ShotTest, NoStepBelowARangeOfOne)
{
    // The ball is shown and hidden at once; the explosion stands where the ball last stood.
    enemy_far_away(Side::green);
    entries(Side::green, "90", "5");
    wind(69, 3);
    rig.state().ballx = 777;
    rig.state().bally = 888;
    rig.state().hitflag = 0;
    fire(Side::green);
    EXPECT_TRUE(ball_lefts().empty());
    EXPECT_EQ(rig.state().ballx, 777);
    EXPECT_EQ(rig.state().bally, 888);
    const std::vector<WindowCall> ball = rig.window.calls(Kind::visible, Control::ball);
    ASSERT_EQ(ball.size(), 2u);
    EXPECT_TRUE(ball[0].on);
    EXPECT_FALSE(ball[1].on);
    // The ball's design place: Left 11325, Top 1455, 255 x 255.
    EXPECT_EQ(rig.window.top(Control::explosion), 1455 - 127.5f);
    EXPECT_EQ(rig.window.left(Control::explosion), 11325 - 270.0f);
    EXPECT_TRUE(explosion_shown());
    EXPECT_FALSE(rig.window.visible(Control::explosion));
    EXPECT_EQ(rig.state().turn, 3.0f);
}

TEST_F(ShotTest, TheWholeShotInOrder)
{
    example_shot(Side::green);
    rig.state().turn = 1;
    bool checked = false;
    on_step = [&](int n) {
        if (n != 1)
            return;
        checked = true;
        EXPECT_FALSE(rig.window.persistent_drawing());
        EXPECT_TRUE(rig.window.visible(Control::ball));
        EXPECT_TRUE(ball_lefts().empty()) << "the first yield comes before the first move";
    };
    fire(Side::green);
    EXPECT_TRUE(checked);

    // The ball is moved Top first, then Left, at every step.
    std::vector<Kind> ball_moves;
    for (const WindowCall& call : rig.window.calls())
        if ((call.kind == Kind::top || call.kind == Kind::left) && call.control == Control::ball)
            ball_moves.push_back(call.kind);
    ASSERT_EQ(ball_moves.size(), 2u * 253u);
    for (std::size_t k = 0; k < ball_moves.size(); k += 2) {
        ASSERT_EQ(ball_moves[k], Kind::top);
        ASSERT_EQ(ball_moves[k + 1], Kind::left);
    }

    // After the flight: ball hidden, explosion placed, shown, hidden, turn passed, drawing on.
    const std::vector<WindowCall>& log = rig.window.calls();
    std::size_t k = 0;
    auto find = [&](Kind kind, Control control, auto&& match) {
        while (k < log.size() && !(log[k].kind == kind && log[k].control == control && match(log[k])))
            ++k;
        return k < log.size();
    };
    auto any = [](const WindowCall&) { return true; };
    EXPECT_TRUE(find(Kind::left, Control::ball, [](const WindowCall& c) { return c.value == 3495.0f + 7561; }));
    EXPECT_TRUE(find(Kind::visible, Control::ball, [](const WindowCall& c) { return !c.on; }));
    EXPECT_TRUE(find(Kind::top, Control::explosion, any));
    EXPECT_TRUE(find(Kind::left, Control::explosion, any));
    EXPECT_TRUE(find(Kind::visible, Control::explosion, [](const WindowCall& c) { return c.on; }));
    EXPECT_TRUE(find(Kind::visible, Control::explosion, [](const WindowCall& c) { return !c.on; }));
    EXPECT_TRUE(find(Kind::visible, Control::red_panel, [](const WindowCall& c) { return c.on; }));
    const std::vector<WindowCall> drawing = rig.window.calls(Kind::persistent_drawing);
    ASSERT_EQ(drawing.size(), 2u);
    EXPECT_FALSE(drawing[0].on);
    EXPECT_TRUE(drawing[1].on);
    EXPECT_EQ(log.back().kind, Kind::persistent_drawing);
    EXPECT_EQ(rig.state().turn, 3.0f);
    EXPECT_EQ(rig.window.focus(), Control::red_angle);
    EXPECT_EQ(rig.state().hitflag, 0);
}

TEST_F(ShotTest, ExplosionPlacePerSide)
{
    const struct {
        Side side;
        float left_offset;
    } cases[] = {{Side::green, 270}, {Side::red, 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side == Side::green ? "green" : "red");
        place_cannons();
        example_shot(c.side);
        fire(c.side);
        const float ball_left = ball_lefts().back();
        const float ball_top = ball_tops().back();
        EXPECT_EQ(rig.window.left(Control::explosion), ball_left - c.left_offset);
        EXPECT_EQ(rig.window.top(Control::explosion), ball_top - 127.5f);
        rig.window.clear_log();
    }
}

TEST_F(ShotTest, ExplosionPausesForElapsedTime)
{
    // The clock moves only with the yields: 0.125 s each, so three yields pass 0.3 s.
    const struct {
        float time_of_day;
        double elapsed;
    } cases[] = {{43200.0f, 1000.0}, {86399.9f, 5.0}, {0.0f, 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "time of day " << c.time_of_day);
        rig.window.clear_log();
        rig.clock.set_time_of_day(c.time_of_day);
        rig.clock.set_elapsed(c.elapsed);
        rig.clock.set_step_per_reading(0);
        int yields_while_shown = 0;
        on_step = [&](int) {
            if (rig.window.visible(Control::explosion)) {
                ++yields_while_shown;
                rig.clock.advance(0.125);
            }
        };
        example_shot(Side::green);
        fire(Side::green);
        EXPECT_EQ(yields_while_shown, 3);
        EXPECT_FALSE(rig.window.visible(Control::explosion));
    }
}

TEST_F(ShotTest, ImpactAtTheFirstStepEndsTheFlight)
{
    // Flat ground right of the last terrain point, below the red cannon's bottom.
    GameState& m = rig.state();
    m.land[1] = {-3000, -20000};
    m.land[2] = {-2000, -20000};
    m.land[3] = {-1000, -20000};
    rig.window.place(Control::red_cannon, 20000, 0);
    entries(Side::green, "20", "50");
    wind(20, 2);
    fire(Side::green);
    EXPECT_EQ(ball_lefts().size(), 1u);
    EXPECT_EQ(m.hitflag, 0);
    EXPECT_TRUE(explosion_shown());
    EXPECT_EQ(rig.window.left(Control::explosion), 3496.0f - 270);
}

TEST_F(ShotTest, WinningShotEndsWithoutExplosionAndPassesTheTurnAgain)
{
    for (float pick : {0.0f, 0.9f}) {
        SCOPED_TRACE(testing::Message() << "chooseside draw " << pick);
        rig.window.clear_log();
        SetUp(); // fresh terrain and hooks for each pick
        // The red cannon's centre right on the ball at the first step.
        entries(Side::green, "20", "50");
        wind(20, 2);
        const Flight f = expected_flight(b_20, 50, 20, 1, x0(Side::green), base(Side::green), Side::green);
        rig.window.place(Control::red_cannon, f.lefts[0] - 270, f.tops[0] - 495);
        std::vector<float> draws(34, 0.5f);
        draws.push_back(pick);
        rig.random.set_script(draws);
        rig.window.state(Control::green_score).text = "12";
        rig.window.state(Control::red_score).text = "4";
        int yields_after_win = 0;
        bool won = false;
        rig.window.on_message_box = [&](std::string_view, std::string_view) { won = true; };
        on_step = [&](int) {
            if (won)
                ++yields_after_win;
        };
        fire(Side::green);

        EXPECT_TRUE(won);
        EXPECT_EQ(ball_lefts().size(), 1u);
        EXPECT_EQ(yields_after_win, 0) << "no pause after a won round";
        EXPECT_FALSE(explosion_shown());
        EXPECT_EQ(rig.window.ball_tag(), "");
        EXPECT_EQ(rig.window.text(Control::green_score), "13");
        EXPECT_EQ(rig.window.text(Control::red_score), "4");
        EXPECT_EQ(rig.state().hitflag, 0);
        const bool green_picked = pick * 3 + 1 <= 2;
        EXPECT_EQ(rig.state().turn, green_picked ? 3.0f : 2.0f);
        EXPECT_EQ(rig.window.visible(Control::green_panel), !green_picked);
        EXPECT_EQ(rig.window.visible(Control::red_panel), green_picked);
        EXPECT_EQ(rig.window.focus(), green_picked ? Control::red_angle : Control::green_angle);
        EXPECT_TRUE(rig.window.persistent_drawing());
        EXPECT_EQ(rig.state().npoints, 155) << "the new battlefield stands";
        rig.window.on_message_box = nullptr;
    }
}

TEST_F(ShotTest, NewDuringTheFlightRebuildsAndTheShotGoesOn)
{
    example_shot(Side::green);
    rig.window.state(Control::green_score).text = "3";
    rig.window.state(Control::red_score).text = "4";
    rig.random.set_script(std::vector<float>(35, 0.0f)); // smallest battlefield, green picked
    std::size_t moves_before_new = 0;
    on_step = [&](int n) {
        if (n != 5)
            return;
        rig.game.on_new();
        moves_before_new = ball_lefts().size();
        EXPECT_EQ(rig.window.text(Control::green_score), "0");
        EXPECT_EQ(rig.window.text(Control::red_score), "0");
        EXPECT_EQ(rig.state().npoints, 68);
        EXPECT_FALSE(rig.window.visible(Control::ball));
        EXPECT_TRUE(rig.window.enabled(Control::green_angle)) << "the new round's panel takes a shot";
        EXPECT_TRUE(rig.window.enabled(Control::red_fire));
        rig.window.clear_log();
    };
    fire(Side::green);

    EXPECT_EQ(moves_before_new, 4u);
    EXPECT_FALSE(ball_lefts().empty()) << "the flight went on";
    EXPECT_TRUE(rig.window.calls(Kind::message_box).empty());
    for (const WindowCall& call : rig.window.calls(Kind::visible, Control::ball))
        EXPECT_FALSE(call.on) << "the ball stays hidden";
    EXPECT_TRUE(explosion_shown());
    EXPECT_EQ(rig.state().turn, 3.0f) << "the shot passes the turn from the new round's pick";
    EXPECT_TRUE(rig.window.visible(Control::red_panel));
    EXPECT_TRUE(rig.window.persistent_drawing());
}

TEST_F(ShotTest, QuitDuringTheFlightEndsEverything)
{
    example_shot(Side::green);
    rig.state().turn = 1;
    on_step = [&](int n) {
        if (n == 5)
            rig.game.on_quit();
    };
    EXPECT_THROW(fire(Side::green), ProgramEnded);
    EXPECT_TRUE(rig.window.ended());
    EXPECT_EQ(ball_lefts().size(), 4u);
    EXPECT_FALSE(explosion_shown());
    EXPECT_EQ(rig.state().turn, 1.0f);
    EXPECT_EQ(rig.window.yields(), 5);
}

TEST_F(ShotTest, QuitDuringTheExplosionPause)
{
    example_shot(Side::green);
    rig.state().turn = 1;
    on_step = [&](int) {
        if (rig.window.visible(Control::explosion))
            rig.game.on_quit();
    };
    EXPECT_THROW(fire(Side::green), ProgramEnded);
    EXPECT_EQ(rig.state().turn, 1.0f);
}

TEST_F(ShotTest, VeryFastBallStillEndsItsShot)
{
    // Beyond the 16-bit range of ballx the outcome is open; the shot must still end.
    enemy_far_away(Side::green);
    entries(Side::green, "20", "400");
    wind(20, 2);
    rig.state().turn = 1;
    fire(Side::green);
    EXPECT_EQ(rig.state().turn, 3.0f);
    EXPECT_TRUE(rig.window.persistent_drawing());
}

// The fire triggers: Enter in either box of a panel, or its button.
TEST_F(ShotTest, TriggersDisableTheControlsThenFire)
{
    const struct {
        Control source;
        bool click;
        Side side;
    } cases[] = {
        {Control::green_angle, false, Side::green},   {Control::green_velocity, false, Side::green},
        {Control::green_fire, true, Side::green},  {Control::red_angle, false, Side::red},
        {Control::red_velocity, false, Side::red},  {Control::red_fire, true, Side::red},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "control " << static_cast<int>(c.source));
        SetUp();
        rig.window.clear_log();
        example_shot(c.side);
        bool disabled_in_flight = true;
        on_step = [&](int) {
            for (Control control : {Control::red_angle, Control::red_velocity, Control::green_angle, Control::green_velocity,
                                    Control::green_fire, Control::red_fire})
                disabled_in_flight = disabled_in_flight && !rig.window.enabled(control);
        };
        if (c.click)
            rig.game.on_command_click(c.source);
        else
            rig.game.on_entry_key_press(c.source, 13);

        const std::vector<WindowCall>& log = rig.window.calls();
        ASSERT_GE(log.size(), 7u);
        for (std::size_t k = 0; k < 6; ++k) {
            EXPECT_EQ(log[k].kind, Kind::enabled);
            EXPECT_FALSE(log[k].on);
        }
        EXPECT_EQ(log[6].kind, Kind::persistent_drawing);
        EXPECT_TRUE(disabled_in_flight);
        const std::vector<float> lefts = ball_lefts();
        ASSERT_FALSE(lefts.empty());
        EXPECT_EQ(lefts.front(), static_cast<float>(x0(c.side) + (c.side == Side::green ? 1 : -1)));
        EXPECT_TRUE(rig.window.enabled(Control::green_fire));
        on_step = nullptr;
    }
}

TEST_F(ShotTest, OtherKeysInAnEntryBoxDoNothing)
{
    for (Control box : {Control::green_angle, Control::green_velocity, Control::red_angle, Control::red_velocity}) {
        for (int key : {10, 12, 14, 32, 48, 97, 8, 27}) {
            rig.game.on_entry_key_press(box, key);
            EXPECT_TRUE(rig.window.calls().empty()) << "key " << key;
        }
    }
}

} // namespace
} // namespace game::fakes
