/*
 * Keeps the state of the controls in one array, which getters and setters reach through state(),
 * so a shot can run without a real window. Calls that draw a box or circle or move a control check
 * their coordinates first and end the run through fail() on a bad one, so no bad position is
 * stored. Time moves in yield(), which counts, runs the hook and then ticks the clock.
 */
#include "fuzz/shot_window.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace fuzz {

namespace {

using game::Control;

// The real window turns twips into whole pixels: a coordinate must be a
// number, and one far off the playfield means the arithmetic ran away.
constexpr float coordinate_limit = 1e6f;

void check_coordinate(float twips, const char* what)
{
    // NaN compares false with everything, so the limit alone would let it through; exactly 1e6
    // either way still passes.
    if (!std::isfinite(twips) || std::fabs(twips) > coordinate_limit)
        fail(what);
}

struct SpriteSize {
    Control control;
    float left, top, width, height;
};

// The sprites whose place or size the game reads, as the window opens.
constexpr SpriteSize design_sprites[] = {
    {Control::green_cannon, 3495, 4320, 525, 1005},
    {Control::red_cannon, 8040, 4335, 540, 990},
    {Control::explosion, 11190, 2040, 540, 525},
    {Control::blast, 5490, 6060, 1200, 1065},
    {Control::ball, 11325, 1455, 255, 255},
};

std::optional<Control> panel_of(Control control)
{
    switch (control) {
    case Control::green_angle: case Control::green_velocity: case Control::green_fire:
    case Control::green_angle_label: case Control::green_velocity_label:
        return Control::green_panel;
    case Control::red_angle: case Control::red_velocity: case Control::red_fire:
    case Control::red_angle_label: case Control::red_velocity_label:
        return Control::red_panel;
    // Controls outside both panels, such as the ball, have no panel, and reachable() then judges
    // them by their own flags alone.
    default:
        return std::nullopt;
    }
}

} // namespace

void fail(const char* what)
{
    std::fprintf(stderr, "zwack fuzz: %s\n", what);
    std::abort();
}

ShotWindow::ShotWindow(YieldClock& clock) : m_clock(clock)
{
    // Controls not in the table keep a zero place and size.
    for (const SpriteSize& sprite : design_sprites) {
        ControlState& s = state(sprite.control);
        s.left = sprite.left;
        s.top = sprite.top;
        s.width = sprite.width;
        s.height = sprite.height;
    }
    state(Control::ball).visible = false;
    state(Control::explosion).visible = false;
    state(Control::green_score).text = "0";
    state(Control::red_score).text = "0";
}

bool ShotWindow::reachable(Control control) const
{
    const auto panel = panel_of(control);
    // Hiding a panel leaves its children's own visible flags set, so the panel must be asked too:
    // with green_panel hidden, green_angle is out of reach.
    return enabled(control) && visible(control) && (!panel || visible(*panel));
}

void ShotWindow::fill_box(game::TwipPoint corner1, game::TwipPoint corner2, game::Colour)
{
    check_coordinate(corner1.x, "fill_box corner off the playfield");
    check_coordinate(corner1.y, "fill_box corner off the playfield");
    check_coordinate(corner2.x, "fill_box corner off the playfield");
    check_coordinate(corner2.y, "fill_box corner off the playfield");
}

void ShotWindow::circle(game::TwipPoint centre, float radius, game::Colour)
{
    check_coordinate(centre.x, "circle centre off the playfield");
    check_coordinate(centre.y, "circle centre off the playfield");
    check_coordinate(radius, "circle radius not a number");
    ++m_circles;
}

void ShotWindow::set_left(Control control, float twips)
{
    check_coordinate(twips, "a Left off the playfield");
    state(control).left = twips;
}

void ShotWindow::set_top(Control control, float twips)
{
    check_coordinate(twips, "a Top off the playfield");
    state(control).top = twips;
}

void ShotWindow::yield()
{
    // The count rises before the test: with a limit of 5000, yield 5000 still runs and yield 5001
    // ends the run before the hook is called.
    if (++m_yields > yield_limit)
        fail("the shot did not end: too many yields");
    if (on_yield)
        on_yield(m_yields);
    m_clock.tick();
}

ShotWindow::ControlState& ShotWindow::state(Control control)
{
    // The enum value is the index; at() throws on one outside the array instead of touching other
    // memory.
    return m_controls.at(static_cast<std::size_t>(control));
}

const ShotWindow::ControlState& ShotWindow::state(Control control) const
{
    return m_controls.at(static_cast<std::size_t>(control));
}

} // namespace fuzz
