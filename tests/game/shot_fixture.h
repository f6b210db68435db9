#pragma once
// A game ready to fire: both cannons at their design places, the ball's
// moves read back from the window's log, and the arc the rules give.

#include "rig.h"
#include "side.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace game::fakes {

// The arc the rules give, step by step.
struct Flight {
    double H = 0;
    double R = 0;
    std::vector<int> i;
    std::vector<double> dy;
    std::vector<float> tops;
    std::vector<float> lefts;
};

// The arc of height parameter H and range R from the start point x0 over base.
inline Flight arc(double H, double R, double x0, double base, Side side)
{
    Flight f;
    f.H = H;
    f.R = R;
    const double step = (2 * 3.1415 - 2.3) / f.R;
    double phi = 0;
    for (int i = 1; i <= f.R; i += 30) {
        const double dy = (f.H * std::cos(3.1415 + 2 + phi) + f.H) / 2 - f.H / 1.5;
        f.i.push_back(i);
        f.dy.push_back(dy);
        f.tops.push_back(static_cast<float>(9000 - (base + dy)));
        f.lefts.push_back(static_cast<float>(side == Side::green ? x0 + i : x0 - i));
        phi = phi + 20 * step;
    }
    return f;
}

class ShotFixture : public testing::Test {
protected:
    // The tests place the terrain; a runaway shot fails instead of hanging.
    void SetUp() override
    {
        place_cannons();
        rig.clock.set_step_per_reading(0.01);
        rig.window.on_yield = [this](int n) {
            if (n > 100000)
                throw std::runtime_error("a shot that never ends");
            if (on_step)
                on_step(n);
        };
    }

    // Three vertices far above every flight: the ball never meets a slope.
    void terrain_far_above(std::int16_t x1, std::int16_t x2, std::int16_t x3, std::int16_t peak_x)
    {
        GameState& m = rig.state();
        m.npoints = 3;
        m.land[1] = {x1, -20000};
        m.land[2] = {x2, -20000};
        m.land[3] = {x3, -20000};
        m.peak = {peak_x, -20000};
    }

    void place_cannons()
    {
        rig.window.place(Control::green_cannon, 3495, 4320);
        rig.window.place(Control::red_cannon, 8040, 4335);
    }

    void move_enemy(Side shooter, float left, float top)
    {
        rig.window.place(shooter == Side::green ? Control::red_cannon : Control::green_cannon, left, top);
    }

    Control angle_box(Side side) const { return side == Side::green ? Control::green_angle : Control::red_angle; }
    Control velocity_box(Side side) const { return side == Side::green ? Control::green_velocity : Control::red_velocity; }

    void entries(Side side, const std::string& angle, const std::string& velocity)
    {
        rig.window.state(angle_box(side)).text = angle;
        rig.window.state(velocity_box(side)).text = velocity;
    }

    void fire(Side side)
    {
        if (side == Side::green)
            rig.game.fire1();
        else
            rig.game.fire2();
    }

    double x0(Side side) const
    {
        if (side == Side::green)
            return rig.window.left(Control::green_cannon);
        return static_cast<double>(rig.window.left(Control::red_cannon)) + rig.window.width(Control::red_cannon) / 2.0;
    }

    double base(Side side) const
    {
        const Control cannon = side == Side::green ? Control::green_cannon : Control::red_cannon;
        return 9000 - (static_cast<double>(rig.window.top(cannon)) + rig.window.height(cannon));
    }

    std::vector<float> ball(Kind kind) const
    {
        std::vector<float> out;
        for (const WindowCall& call : rig.window.calls(kind, Control::ball))
            out.push_back(call.value);
        return out;
    }

    std::vector<float> ball_tops() const { return ball(Kind::top); }
    std::vector<float> ball_lefts() const { return ball(Kind::left); }

    // Whether the explosion was shown at any time.
    bool explosion_shown() const
    {
        for (const WindowCall& call : rig.window.calls(Kind::visible, Control::explosion))
            if (call.on)
                return true;
        return false;
    }

    Rig rig;
    std::function<void(int)> on_step;
};

} // namespace game::fakes
