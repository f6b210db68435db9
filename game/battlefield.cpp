// generate: a new round's battlefield, wind and sky.
//
// The order of the steps and of the 34 draws is part of the game: the same
// draws always give the same battlefield, to the twip.

#include "game/game.h"
#include "game/numbers.h"

#include <cmath>
#include <string>

namespace game {

namespace {

constexpr double half_turn = 3.1415; // not pi: the flanks' shape depends on it
constexpr int point_spacing = 30;
constexpr double slab_depth = 200;
constexpr double summit_overlap = 50;

TwipPoint at(double x, double y)
{
    return {static_cast<float>(x), static_cast<float>(y)};
}

} // namespace

void Game::generate()
{
    Window& w = m_window;
    GameState& m = m_state;
    auto r = [this] { return m_random.next(); };

    // A. Reset of the window. A round may start in mid-shot, while the flight
    // has persistent drawing off.
    w.set_persistent_drawing(true);
    m_random.reseed(m_clock.time_of_day());
    w.clear_surface();
    for (Control c : {Control::title, Control::subtitle, Control::ball, Control::blast,
                      Control::green_panel, Control::red_panel, Control::explosion})
        w.set_visible(c, false);
    w.set_text(Control::green_angle, "20");
    w.set_text(Control::red_angle, "20");
    w.set_text(Control::green_velocity, "50");
    w.set_text(Control::red_velocity, "50");

    // B. Wind. Computed exactly, then held in single precision: the largest
    // draw still gives 69, not 70.
    m.windspeed = static_cast<float>(std::floor(50.0 * r() + 20.0));
    m.winddir = static_cast<float>(3.0 * r() + 1.0);
    w.set_text(Control::wind_label, "Wind Speed " + number_text(m.windspeed) + " km per hour "
                                     + (m.winddir >= 3 ? "<---" : "--->"));

    // C. Sky sprites: X is drawn before Y.
    for (int n = 0; n < sky_sprite_count; ++n) {
        const float x = static_cast<float>(11000.0 * r());
        const float y = static_cast<float>(1500.0 * r() + 7500.0);
        w.set_top(sky_sprite(n), 9000 - y);
        w.set_left(sky_sprite(n), x);
    }

    // D. Left ground and green cannon.
    const double s = 2000 + 4000.0 * r();
    const float g = static_cast<float>(1500.0 * r() + 2500.0);
    const double w1 = 1000 + ((8000 - (s - 2000)) * r()) / 2;
    const float h1 = static_cast<float>(3000.0 * r() + 1000.0);
    {
        const std::int16_t x = round16(550 + r() * (s - 1100));
        m.canpos[1].x = x;
        w.set_left(Control::green_cannon, x);
        const std::int16_t y = round16(g + w.height(Control::green_cannon));
        m.canpos[1].y = y;
        w.set_top(Control::green_cannon, 9000 - y);
    }
    const float p = g + h1;
    w.fill_box(at(0, 9000), at(s + w1, 9000 - g), ground_green);

    // E. Rising flank: each point lays a slab from itself to the flank's end,
    // so the stacked slabs fill the slope down to the left ground.
    double step = half_turn / w1;
    double phase = 0;
    double d = 0;
    int i = 1;
    m.npoints = 0;
    for (; i <= w1; i += point_spacing) {
        ++m.npoints;
        d = (std::cos(half_turn + phase) * h1 + h1) / 2;
        phase = phase + point_spacing * step;
        m.land[m.npoints] = {round16(s + i), round16(9000 - (g + d))};
        w.fill_box(at(s + i, 9000 - (g + d)), at(s + w1, 9000 - ((g + d) - slab_depth)), ground_green);
    }

    // F. Summit: one step past the last rising point, at its height.
    m.peak = {round16(s + i), round16(9000 - (g + d))};
    const double s2 = s + i;
    const double g2 = g + d;

    // G. Falling flank's size, right ground and red cannon.
    const double w2 = 1000 + ((8000 - (s2 - 3000)) * r()) / 2;
    const float h2 = 1000 + r() * (p - 3000); // from the nominal summit P, not G2
    w.fill_box(at(12000, 9000), at(s2 - summit_overlap, 9000 - (g2 - h2)), ground_green);
    {
        const double e = s2 + w2;
        const std::int16_t x = round16((e + 550) + r() * (12000 - (e + 1500)));
        m.canpos[2].x = x;
        w.set_left(Control::red_cannon, x);
        const std::int16_t y = round16((g2 - h2) + w.height(Control::red_cannon));
        m.canpos[2].y = y;
        w.set_top(Control::red_cannon, 9000 - y);
    }

    // H. Falling flank: its points follow the rising flank's in land, and its
    // slabs reach back to just left of the summit.
    step = half_turn / w2;
    phase = 0;
    for (i = 1; i <= w2; i += point_spacing) {
        ++m.npoints;
        d = (std::cos(phase) * h2 - h2) / 2;
        phase = phase + point_spacing * step;
        m.land[m.npoints] = {round16(s2 + i), round16(9000 - (g2 + d))};
        w.fill_box(at(s2 + i, 9000 - (g2 + d)), at(s2 - summit_overlap, 9000 - ((g2 + d) - slab_depth)),
                   ground_green);
    }

    // I. Hand-over.
    chooseside();
}

} // namespace game
