// One shot in the window: the shot handed in, the entries corrected in their
// boxes, the ball shown, moved after each step handed in and hidden, the
// crater discs, the explosion and its pause, the passing of the turn, and
// Quit chosen while the ball flies (New: new_during_a_shot_test).

#include "game/layout.h"
#include "game/shot_trial.h"
#include "rig.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace game {
namespace {

using testing_rig::Kind;
using testing_rig::Rig;

const char* name(Side side)
{
    return side == Side::green ? "green" : "red";
}

// On a battlefield with the cannons at their design places and no ground,
// green to play: the examples fly their whole range and strike nothing.
class ShotTest : public testing::Test {
protected:
    void SetUp() override
    {
        play(test::open_battlefield({20, 2}));
        rig.clock.set_step_per_reading(0.01);
        rig.window.on_step = [this](int n) {
            if (n > 100000)
                throw std::runtime_error("a shot that never ends");
            if (on_step)
                on_step(n);
        };
    }

    void play(Battlefield field)
    {
        rig.game.start_round(test::round_on(std::move(field), Side::green));
        rig.window.clear_log();
    }

    void entries(Side side, std::string_view angle, std::string_view velocity)
    {
        rig.window.type(controls_of(side).angle, angle);
        rig.window.type(controls_of(side).velocity, velocity);
    }

    // The ball's places for the shot as the game stands now, from the flight's values.
    std::vector<BallPlace> flight_of(Side side, std::string_view angle, std::string_view velocity) const
    {
        const Arc arc = make_arc(side, correct_entries(angle, velocity), rig.round().battlefield.wind,
                                 rig.game.sprite_box(controls_of(side).cannon));
        std::vector<BallPlace> out;
        Flight flight(arc);
        while (const auto place = flight.next())
            out.push_back(*place);
        return out;
    }

    Rig rig;
    std::function<void(int)> on_step;
};

TEST_F(ShotTest, WholeShotAsThePlayerSeesIt)
{
    entries(Side::green, "20", "50");
    const std::vector<BallPlace> expected = flight_of(Side::green, "20", "50");
    ASSERT_EQ(expected.size(), 253u);
    on_step = [&](int n) {
        if (n == 1) {
            EXPECT_FALSE(rig.window.persistent_drawing());
            EXPECT_TRUE(rig.window.visible(Control::ball)) << "shown before the first step";
            EXPECT_TRUE(rig.ball_moves().empty()) << "the first step handed in comes before the first move";
        }
    };
    rig.fire(Side::green);

    // One step handed in, then one move, at every step.
    std::vector<TwipPoint> moves;
    bool step_handed = false;
    std::size_t last_move = 0;
    const std::vector<test::WindowCall>& log = rig.window.calls();
    for (std::size_t k = 0; k < log.size(); ++k) {
        if (log[k].kind == Kind::step)
            step_handed = true;
        if (log[k].kind == Kind::move && log[k].control == Control::ball) {
            ASSERT_TRUE(step_handed) << "move " << moves.size() << " without a step handed in before it";
            step_handed = false;
            moves.push_back(log[k].point1);
            last_move = k;
        }
    }
    ASSERT_EQ(moves.size(), expected.size());
    for (std::size_t k = 0; k < moves.size(); ++k)
        ASSERT_EQ(moves[k], expected[k].sprite()) << "step " << k;
    EXPECT_EQ(moves.back().x, 3495.0f + 7561);

    // Then: ball hidden, explosion placed and shown, the pause, the
    // explosion hidden, the turn passed, persistent drawing back on.
    std::size_t k = last_move;
    const auto next = [&](Kind kind, Control control, bool on) {
        while (++k < log.size())
            if (log[k].kind == kind && log[k].control == control && log[k].on == on)
                return true;
        return false;
    };
    EXPECT_TRUE(next(Kind::visible, Control::ball, false));
    EXPECT_TRUE(next(Kind::visible, Control::explosion, true));
    EXPECT_TRUE(next(Kind::visible, Control::explosion, false));
    EXPECT_TRUE(next(Kind::visible, Control::red_panel, true));
    EXPECT_EQ(log.back().kind, Kind::persistent_drawing);
    EXPECT_TRUE(log.back().on);
    EXPECT_EQ(rig.round().turn, Side::red);
    EXPECT_EQ(rig.window.focus(), Control::red_angle);
    EXPECT_EQ(rig.window.text(Control::green_angle), "20");
    EXPECT_EQ(rig.window.text(Control::green_velocity), "50");
    EXPECT_FALSE(rig.state().shot_in_flight);
}

TEST_F(ShotTest, ExplosionPlacePerSide)
{
    // Green's centred on the ball's left edge (540 / 2), red's one ball
    // width left of it; both raised by half the ball's height.
    const struct {
        Side side;
        float left_offset;
    } cases[] = {{Side::green, 270}, {Side::red, 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(name(c.side));
        rig.window.clear_log();
        entries(c.side, "20", "50");
        rig.fire(c.side);
        const TwipPoint ball = rig.ball_moves().back();
        EXPECT_EQ(rig.window.place(Control::explosion), (TwipPoint{ball.x - c.left_offset, ball.y - 127.5f}));
        EXPECT_TRUE(rig.explosion_shown());
        EXPECT_FALSE(rig.window.visible(Control::explosion));
    }
}

TEST_F(ShotTest, ExplosionPausesForElapsedTime)
{
    // The clock moves only with the steps: 0.125 s each while the explosion
    // shows, so the third step passes 0.3 s.
    for (double start : {1000.0, 5.0, 0.0}) {
        SCOPED_TRACE(testing::Message() << "clock at " << start);
        rig.clock.set_elapsed(start);
        rig.clock.set_step_per_reading(0);
        int steps_while_shown = 0;
        on_step = [&](int) {
            if (rig.window.visible(Control::explosion)) {
                ++steps_while_shown;
                rig.clock.advance(0.125);
            }
        };
        // The side on turn: the turn passes with every shot.
        const Side side = rig.round().turn;
        entries(side, "20", "50");
        ASSERT_EQ(rig.fire(side), Applied::done);
        EXPECT_EQ(steps_while_shown, 3);
        EXPECT_NEAR(rig.clock.now() - start, 0.375, 1e-12);
    }
}

TEST_F(ShotTest, EntriesCorrectedInTheirBoxes)
{
    const struct {
        const char* angle;
        const char* velocity;
        const char* angle_shown;
        const char* velocity_shown;
    } cases[] = {
        {"19", "50", "20", "50"}, {"90.5", "4.9", "20", "5"}, {"", "", "20", "5"},
        {"90", "5", "90", "5"},   {" 45 ", "6x", " 45 ", "6x"},
    };
    for (const auto& c : cases) {
        for (Side side : {Side::green, Side::red}) {
            SCOPED_TRACE(testing::Message() << name(side) << " \"" << c.angle << "\", \"" << c.velocity << "\"");
            entries(side, c.angle, c.velocity);
            rig.window.clear_log();
            rig.fire(side);
            EXPECT_EQ(rig.window.text(controls_of(side).angle), c.angle_shown);
            EXPECT_EQ(rig.window.text(controls_of(side).velocity), c.velocity_shown);
            EXPECT_EQ(rig.ball_moves().size(), flight_of(side, c.angle, c.velocity).size());
        }
    }
}

TEST_F(ShotTest, NoStepBelowARangeOfOne)
{
    // The ball is shown and hidden at once; the explosion stands where the
    // ball last stood: at the first shot, its design place (11325, 1455).
    play(test::open_battlefield({69, 3}));
    entries(Side::green, "90", "5");
    rig.fire(Side::green);
    EXPECT_TRUE(rig.ball_moves().empty());
    const std::vector<test::WindowCall> ball = rig.window.calls(Kind::visible, Control::ball);
    ASSERT_EQ(ball.size(), 2u);
    EXPECT_TRUE(ball[0].on);
    EXPECT_FALSE(ball[1].on);
    EXPECT_EQ(rig.window.place(Control::explosion), (TwipPoint{11325 - 270.0f, 1455 - 127.5f}));
    EXPECT_TRUE(rig.explosion_shown());
    EXPECT_EQ(rig.round().turn, Side::red);
}

TEST_F(ShotTest, CraterAtTheFirstStepPaintsItsDiscsAndEndsTheFlight)
{
    // Level ground 50 twips below the first step's place, points 30 apart:
    // several segments are struck at once, one disc each.
    const BallPlace first = flight_of(Side::green, "20", "50").front();
    Battlefield field = test::open_battlefield({20, 2});
    for (int k = -10; k <= 10; ++k)
        field.terrain.points.push_back(
            {static_cast<std::int16_t>(3486 + 30 * k), static_cast<std::int16_t>(first.y + 50)});
    field.terrain.peak = {20000, 0};
    play(field);
    Terrain copy = field.terrain;
    const Impact expected = test_impact(copy, first, Side::green, rig.round().cannons);
    ASSERT_EQ(expected.kind, Impact::Kind::crater);
    ASSERT_GE(expected.craters(), 2);
    entries(Side::green, "20", "50");
    rig.window.clear_log();
    rig.fire(Side::green);

    EXPECT_EQ(rig.ball_moves().size(), 1u);
    EXPECT_EQ(rig.round().battlefield.terrain, copy);
    const std::vector<test::WindowCall> discs = rig.window.calls(Kind::fill_disc);
    ASSERT_EQ(discs.size(), static_cast<std::size_t>(expected.craters()));
    for (const test::WindowCall& disc : discs) {
        // On the ball sprite's top-left corner, not its centre.
        EXPECT_EQ(disc.point1, first.sprite());
        EXPECT_EQ(disc.value, 210.0f);
        EXPECT_EQ(disc.colour, sky_cyan);
        EXPECT_TRUE(disc.on) << "the disc goes into the persistent picture";
    }
    EXPECT_TRUE(rig.explosion_shown());
    EXPECT_EQ(rig.window.place(Control::explosion), (TwipPoint{first.sprite().x - 270, first.sprite().y - 127.5f}));
}

TEST_F(ShotTest, StopWithoutACraterPaintsNothing)
{
    const BallPlace first = flight_of(Side::green, "20", "50").front();
    // The same ground, but the summit's dividing line left of the ball.
    Battlefield field = test::open_battlefield({20, 2});
    for (std::int16_t x : {3000, 3400, 4000, 4500})
        field.terrain.points.push_back({x, static_cast<std::int16_t>(first.y + 50)});
    field.terrain.peak = {3000, 0};
    play(field);
    entries(Side::green, "20", "50");
    rig.fire(Side::green);
    EXPECT_EQ(rig.ball_moves().size(), 1u);
    EXPECT_TRUE(rig.window.calls(Kind::fill_disc).empty());
    EXPECT_TRUE(rig.explosion_shown());
}

TEST_F(ShotTest, AShotDisablesTheEntryControlsForItsWholeFlight)
{
    for (Side side : {Side::green, Side::red}) {
        SCOPED_TRACE(name(side));
        rig.window.clear_log();
        entries(side, "20", "50");
        bool disabled_in_flight = true;
        int steps = 0;
        on_step = [&](int) {
            ++steps;
            for (Control control : {Control::red_angle, Control::red_velocity, Control::green_angle,
                                    Control::green_velocity, Control::green_fire, Control::red_fire})
                disabled_in_flight = disabled_in_flight && !rig.window.enabled(control);
        };
        ASSERT_EQ(rig.fire(side), Applied::done);

        EXPECT_GT(steps, 0);
        EXPECT_TRUE(disabled_in_flight);
        const std::vector<TwipPoint> moves = rig.ball_moves();
        ASSERT_FALSE(moves.empty());
        EXPECT_EQ(moves.front().x, side == Side::green ? 3495.0f + 1 : 8310.0f - 1);
        for (Control control : {Control::red_angle, Control::red_velocity, Control::green_angle,
                                Control::green_velocity, Control::green_fire, Control::red_fire})
            EXPECT_TRUE(rig.window.enabled(control)) << "enabled again after the shot";
        on_step = nullptr;
    }
}

TEST_F(ShotTest, QuitDuringTheFlightEndsEverything)
{
    entries(Side::green, "20", "50");
    on_step = [&](int n) {
        if (n == 5)
            rig.game.quit();
    };
    EXPECT_EQ(rig.fire(Side::green), Applied::done);
    EXPECT_EQ(rig.game.waiting(), Waiting::ended);
    EXPECT_TRUE(rig.window.ended());
    EXPECT_EQ(rig.ball_moves().size(), 4u);
    EXPECT_FALSE(rig.explosion_shown());
    EXPECT_EQ(rig.round().turn, Side::green);
    EXPECT_EQ(rig.window.steps(), 5);
    // Nothing more of the shot runs, whatever the clock hands in.
    rig.game.step();
    EXPECT_EQ(rig.ball_moves().size(), 4u);
}

TEST_F(ShotTest, QuitDuringTheExplosionPause)
{
    entries(Side::green, "20", "50");
    on_step = [&](int) {
        if (rig.window.visible(Control::explosion))
            rig.game.quit();
    };
    EXPECT_EQ(rig.fire(Side::green), Applied::done);
    EXPECT_EQ(rig.game.waiting(), Waiting::ended);
    rig.game.step();
    EXPECT_EQ(rig.round().turn, Side::green);
    EXPECT_TRUE(rig.window.visible(Control::explosion)) << "nothing hides it once the program has ended";
    EXPECT_EQ(rig.window.calls(Kind::end_program).size(), 1u);
}

} // namespace
} // namespace game
