// detect and detect2: what the ball strikes after each flight step.

#include "game/game.h"
#include "game/numbers.h"

#include <cmath>
#include <limits>
#include <optional>

namespace game {

namespace {

constexpr int window_margin = 30;
constexpr double strike_distance = 190;
constexpr int summit_offset = 150;
constexpr int crater_move = 200;
constexpr float crater_radius = 210;
constexpr float cannon_reach = 250;

// A crater's move of one coordinate, or nothing where the move would leave
// the 16-bit playfield (it takes over a hundred craters on one vertex in one
// round).
std::optional<std::int16_t> moved(std::int16_t v, int delta)
{
    const int target = v + delta;
    if (target < std::numeric_limits<std::int16_t>::min() || target > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return static_cast<std::int16_t>(target);
}

} // namespace

// Everything in which the tests of green's shot and red's differ.
struct Game::ImpactSide {
    int window_first; // segment i's x window runs from x(i + this) - 30 ...
    int window_last;  // ... to x(i + this) + 30
    bool crater_left; // craters on the side left of peak.x - 150 (green)
    int other_vertex; // a crater moves vertex i, then vertex i + this
    int crater_dx;    // and shifts each by this in x (and 200 down)
    Control enemy;
    std::int16_t who;
};

void Game::detect()
{
    static constexpr ImpactSide green{0, 1, true, +1, +crater_move, Control::red_cannon, 2};
    detect(green);
}

void Game::detect2()
{
    static constexpr ImpactSide red{-1, 0, false, -1, -crater_move, Control::green_cannon, 1};
    detect(red);
}

void Game::detect(const ImpactSide& side)
{
    Window& w = m_window;
    GameState& m = m_state;
    auto& land = m.land;
    const int ballx = m.ballx;
    const int bally = m.bally;

    // Every segment is tested against the land as it stands now, so a crater
    // blasted by one segment moves what the next one sees.
    for (int i = 2; i <= m.npoints - 1; ++i) {
        // Neighbouring x never meet: crater moves shift them by 200 at a time.
        const double slope = static_cast<double>(land[i + 1].y - land[i].y) / (land[i + 1].x - land[i].x);
        const std::int32_t intercept = round32(land[i + 1].y - land[i + 1].x * slope);
        const double distance = std::fabs(slope * ballx - bally + intercept) / std::sqrt(slope * slope + 1);
        const bool inside = land[i + side.window_first].x - window_margin <= ballx
            && ballx <= land[i + side.window_last].x + window_margin;
        if (distance > strike_distance || !inside)
            continue;
        const int divide = m.peak.x - summit_offset;
        const bool crater_side = side.crater_left ? ballx < divide : ballx > divide;
        if (crater_side)
            blast_crater(side, i);
        else
            m.hitflag = 1;
    }
    if (m.hitflag == 1)
        return;

    // Flat ground beyond either foot of the mountain, below the cannon's
    // bottom. Which side is tested first changes nothing.
    auto below = [&](Control cannon) { return static_cast<float>(bally) > w.top(cannon) + w.height(cannon); };
    const bool on_battlefield = m.npoints >= 1;
    const bool right_ground = on_battlefield && below(Control::red_cannon) && ballx > land[m.npoints].x;
    const bool left_ground = on_battlefield && below(Control::green_cannon) && ballx < land[1].x;
    if (right_ground || left_ground) {
        m.hitflag = 1;
        return;
    }

    const Control enemy = side.enemy;
    const float dx = std::fabs(w.left(enemy) + w.width(enemy) / 2 - static_cast<float>(ballx));
    const float dy = std::fabs(w.top(enemy) + w.height(enemy) / 2 - static_cast<float>(bally));
    if (dx <= cannon_reach && dy <= cannon_reach) {
        wwf(side.who);
        m.hitflag = 1;
    }
}

void Game::blast_crater(const ImpactSide& side, int i)
{
    Window& w = m_window;
    GameState& m = m_state;
    m.hitflag = 1;
    w.set_persistent_drawing(true);
    const int other = i + side.other_vertex;
    // Both vertices shift in x, or neither: a pair that moves together keeps
    // its spacing, so no two neighbours ever come to share an x.
    const auto x_i = moved(m.land[i].x, side.crater_dx);
    const auto x_other = moved(m.land[other].x, side.crater_dx);
    for (int v : {i, other}) {
        if (x_i && x_other)
            m.land[v].x = v == i ? *x_i : *x_other;
        if (const auto y = moved(m.land[v].y, crater_move))
            m.land[v].y = *y;
    }
    w.set_fill_style(FillStyle::solid);
    w.set_fill_colour(sky_cyan);
    // Centred on the ball's top-left corner, not its centre.
    w.circle({w.left(Control::ball), w.top(Control::ball)}, crater_radius, sky_cyan);
}

} // namespace game
