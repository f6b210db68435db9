// fire1 and fire2: one shot, from the entries to the passing of the turn.

#include "game/game.h"
#include "game/numbers.h"

#include <cmath>

namespace game {

namespace {

constexpr double half_turn = 3.1415; // not pi: the arc's shape depends on it
constexpr int step_twips = 30;
constexpr double explosion_seconds = 0.3;

// The corrected angle: the check lets through a text that only begins with a
// number from 20 to 90 ("45abc", " 4 5"); such a shot flies with that number,
// the one the check has seen.
double angle_of(std::string_view text)
{
    if (const auto strict = read_strict(text))
        return *strict;
    return read_lenient(text);
}

} // namespace

// Everything in which green's shot and red's differ.
struct Game::ShotSide {
    Control angle_box;
    Control velocity_box;
    Control cannon;
    double wind_sign_leftwards; // s when the wind blows to the left
    double direction;           // +1 flies right, -1 flies left
    void (Game::*impact_test)();
    bool red;                   // start point and explosion placement
};

void Game::fire1()
{
    static constexpr ShotSide green{Control::green_angle, Control::green_velocity, Control::green_cannon, -1, +1,
                                    &Game::detect, false};
    fire(green);
}

void Game::fire2()
{
    static constexpr ShotSide red{Control::red_angle, Control::red_velocity, Control::red_cannon, +1, -1,
                                  &Game::detect2, true};
    fire(red);
}

void Game::fire(const ShotSide& side)
{
    Window& w = m_window;
    GameState& m = m_state;

    w.set_persistent_drawing(false);

    // The entries, corrected in their boxes without a word.
    const double checked_angle = read_lenient(w.text(side.angle_box));
    if (checked_angle < 20 || checked_angle > 90)
        w.set_text(side.angle_box, "20");
    if (read_lenient(w.text(side.velocity_box)) < 5)
        w.set_text(side.velocity_box, "5");

    // The arc: its height from the angle, its length from velocity and wind.
    // b goes through 15-digit text on purpose: that rounding is in every arc.
    const double a = angle_of(w.text(side.angle_box));
    const double b = read_lenient(number_text(a / 1.5));
    const double h = b / 180 * 20000 + 6000;
    const double s = m.winddir >= 3 ? side.wind_sign_leftwards : -side.wind_sign_leftwards;
    const double v = read_lenient(w.text(side.velocity_box));
    const double range = v / 100 * 17000 - h / 3.2 + (m.windspeed / 70.0) * 5000 * s;

    // The shot's quantities are doubles: the sprite's edges are widened first.
    const double cannon_left = w.left(side.cannon);
    const double x0 = side.red ? cannon_left + static_cast<double>(w.width(side.cannon)) / 2 : cannon_left;
    const double base = 9000 - (static_cast<double>(w.top(side.cannon)) + w.height(side.cannon));
    const double step = (2 * half_turn - 2.3) / range;
    double phi = 0;

    w.set_visible(Control::ball, true);
    for (double i = 1; i <= range; i += step_twips) {
        w.yield();
        const double dy = (h * std::cos(half_turn + 2 + phi) + h) / 2 - h / 1.5;
        const double x = x0 + side.direction * i;
        const double y = 9000 - (base + dy);
        w.set_top(Control::ball, static_cast<float>(y));
        w.set_left(Control::ball, static_cast<float>(x));
        phi = phi + 20 * step;
        // Past the 16-bit playfield there is nothing left to strike: the
        // flight ends there, as it would on an impact.
        if (!fits16(x) || !fits16(y))
            break;
        m.ballx = round16(x);
        m.bally = round16(y);
        (this->*side.impact_test)();
        if (m.hitflag == 1) {
            m.hitflag = 0;
            break;
        }
    }
    w.set_visible(Control::ball, false);

    if (w.ball_tag() == "next") {
        // The round was won during this shot: no explosion, no pause.
        w.set_ball_tag("");
    } else {
        const float ball_left = w.left(Control::ball);
        w.set_top(Control::explosion, w.top(Control::ball) - w.height(Control::ball) / 2);
        w.set_left(Control::explosion, side.red ? ball_left - w.width(Control::ball)
                                            : ball_left - w.width(Control::explosion) / 2);
        w.set_visible(Control::explosion, true);
        explosion_pause();
        w.set_visible(Control::explosion, false);
    }

    switchy();
    w.set_persistent_drawing(true);
}

void Game::explosion_pause()
{
    const double start = m_clock.elapsed();
    do {
        m_window.yield();
    } while (m_clock.elapsed() - start < explosion_seconds);
}

} // namespace game
