#include "game/flight.h"

#include "game/numbers.h"

#include <cmath>

namespace game {

namespace {

constexpr double half_turn = 3.1415; // not pi: the arc's shape depends on it
constexpr int step_twips = 30;

// The check lets through a text that only begins with a number from 20 to
// 90 ("45abc", " 4 5"); such a shot flies with that number, the one the
// check has seen.
double angle_of(std::string_view text)
{
    if (const auto strict = read_strict(text))
        return *strict;
    return read_lenient(text);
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
    // A wind to the left shortens green's shots and lengthens red's.
    const double s = wind.blows_left() == green ? -1 : +1;
    arc.range = entries.velocity / 100 * 17000 - arc.height / 3.2 + (wind.speed / 70.0) * 5000 * s;
    // The shot's quantities are doubles: the sprite's edges are widened first.
    const double left = cannon.left;
    arc.x0 = green ? left : left + static_cast<double>(cannon.width) / 2;
    arc.base = baseline - (static_cast<double>(cannon.top) + cannon.height);
    arc.step = (2 * half_turn - 2.3) / arc.range;
    arc.direction = green ? +1 : -1;
    return arc;
}

std::optional<BallPlace> Flight::next()
{
    if (!(m_i <= m_arc.range))
        return std::nullopt;
    const Arc& a = m_arc;
    const double dy = (a.height * std::cos(half_turn + 2 + m_phi) + a.height) / 2 - a.height / 1.5;
    const BallPlace place{a.x0 + a.direction * m_i, baseline - (a.base + dy)};
    m_phi = m_phi + 20 * a.step;
    m_i += step_twips;
    return place;
}

} // namespace game
