#include "game/flight.h"

#include "game/numbers.h"

#include <cmath>

namespace game {

namespace {

// The arc's shape, named once: the flight and its inverse read the same.
constexpr double half_turn = 3.1415;         // not pi: the arc's shape depends on it
constexpr double two_pi = 6.283185307179586; // the true period, to invert std::cos
// The step counter starts 1 twip past the start and moves the ball 30
// twips a step, until it passes the arc's range.
constexpr double first_step = 1;
constexpr double step_twips = 30;
// The height swings with the cosine of a phase that starts here and grows
// each step by 20 times the arc's step, which spreads this much phase over
// the range.
constexpr double phase_start = half_turn + 2;
constexpr double phase_gain = 20;
constexpr double phase_per_range = 2 * half_turn - 2.3;
// The start lies this fraction of the height below the swing's middle.
constexpr double start_depth = 1.5;
// The range: this much at velocity 100, a twip shorter for each 3.2 of the
// arc's height, and up to 5000 longer or shorter in a wind of 70.
constexpr double range_at_velocity_100 = 17000;
constexpr double height_per_twip_of_range = 3.2;
constexpr double wind_range = 5000;
constexpr double wind_of_full_range = 70.0;

// The check lets through a text that only begins with a number from 20 to
// 90 ("45abc", " 4 5"); such a shot flies with that number, the one the
// check has seen.
double angle_of(std::string_view text)
{
    if (const auto strict = read_strict(text))
        return *strict;
    return read_lenient(text);
}

// The range before the wind.
double still_air_range(double velocity, double height)
{
    return velocity / 100 * range_at_velocity_100 - height / height_per_twip_of_range;
}

// A wind to the left shortens green's shots and lengthens red's.
double wind_shift(Wind wind, bool green)
{
    const double s = wind.blows_left() == green ? -1 : +1;
    return (wind.speed / wind_of_full_range) * wind_range * s;
}

// The ball's rise above its start at a phase.
double rise_at(double height, double phase)
{
    return (height * std::cos(phase_start + phase) + height) / 2 - height / start_depth;
}

// The cosine of the phase at which the ball has risen `rise`: rise_at inverted.
double cosine_at_rise(double height, double rise)
{
    return (2 * (rise + height / start_depth) - height) / height;
}

} // namespace

ShotEntries correct_entries(std::string_view angle_text, std::string_view velocity_text)
{
    ShotEntries entries;
    const double checked_angle = read_lenient(angle_text);
    if (checked_angle < 20 || checked_angle > 90)
        entries.angle_replacement = "20";
    if (read_lenient(velocity_text) < 5)
        entries.velocity_replacement = "5";
    entries.angle = angle_of(entries.angle_replacement ? *entries.angle_replacement : angle_text);
    entries.velocity = read_lenient(entries.velocity_replacement ? *entries.velocity_replacement : velocity_text);
    return entries;
}

Arc make_arc(Side side, const ShotEntries& entries, Wind wind, const SpriteBox& cannon)
{
    const bool green = side == Side::green;
    Arc arc;
    // b goes through 15-digit text on purpose: that rounding is in every arc.
    const double b = read_lenient(number_text(entries.angle / 1.5));
    arc.height = b / 180 * 20000 + 6000;
    arc.range = still_air_range(entries.velocity, arc.height) + wind_shift(wind, green);
    // The shot's quantities are doubles: the sprite's edges are widened first.
    const double left = cannon.left;
    arc.x0 = green ? left : left + static_cast<double>(cannon.width) / 2;
    arc.base = baseline - (static_cast<double>(cannon.top) + cannon.height);
    arc.step = phase_per_range / arc.range;
    arc.direction = green ? +1 : -1;
    return arc;
}

std::optional<double> velocity_through(Side side, int angle, TwipPoint target, Wind wind, const SpriteBox& cannon,
                                       ArcBranch branch)
{
    ShotEntries entries;
    entries.angle = angle;
    entries.velocity = 100; // any: only the height and the start point are used
    const Arc arc = make_arc(side, entries, wind, cannon);
    const double distance = (target.x - arc.x0) * arc.direction;
    if (distance < first_step + step_twips)
        return std::nullopt;
    const double steps = (distance - first_step) / step_twips;
    const double c = cosine_at_rise(arc.height, baseline - arc.base - target.y);
    if (c < -1 || c > 1)
        return std::nullopt;
    const double theta = branch == ArcBranch::descending ? two_pi + std::acos(c) : two_pi - std::acos(c);
    const double phase = theta - phase_start;
    if (phase <= 0)
        return std::nullopt;
    const double range = phase_gain * steps * phase_per_range / phase;
    // The flight stops once its step counter passes the range: an arc whose
    // range is shorter than the distance never comes this far.
    if (range < distance)
        return std::nullopt;
    const double wind_part = arc.range - still_air_range(entries.velocity, arc.height);
    const double velocity = (range + arc.height / height_per_twip_of_range - wind_part) * 100 / range_at_velocity_100;
    if (!(velocity >= 5))
        return std::nullopt;
    return velocity;
}

Flight::Flight(const Arc& arc) : m_arc(arc), m_i(first_step) {}

std::optional<BallPlace> Flight::next()
{
    if (!(m_i <= m_arc.range))
        return std::nullopt;
    const Arc& a = m_arc;
    const BallPlace place{a.x0 + a.direction * m_i, baseline - (a.base + rise_at(a.height, m_phi))};
    m_phi = m_phi + phase_gain * a.step;
    m_i += step_twips;
    return place;
}

} // namespace game
