// A battlefield from its draws: the order of the steps and of the draws is
// part of the game.

#include "game/battlefield.h"

#include "game/numbers.h"

#include <cmath>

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

// The draws, one after the other.
class Draws {
public:
    explicit Draws(BattlefieldDraws draws) : m_draws(draws) {}
    float next() { return m_draws[m_next++]; }

private:
    BattlefieldDraws m_draws;
    std::size_t m_next = 0;
};

// Wind speed and direction are computed exactly, then held in single
// precision: the largest draw still gives 69, not 70.
Wind make_wind(Draws& r)
{
    Wind wind;
    wind.speed = static_cast<float>(std::floor(50.0 * r.next() + 20.0));
    wind.direction = static_cast<float>(3.0 * r.next() + 1.0);
    return wind;
}

// X is drawn before Y; the tops lie in the top 1500 twips.
void place_sky(Battlefield& field, Draws& r)
{
    for (TwipPoint& place : field.sky) {
        const float x = static_cast<float>(11000.0 * r.next());
        const float y = static_cast<float>(1500.0 * r.next() + 7500.0);
        place = {x, static_cast<float>(baseline) - y};
    }
}

// One flank's points, each laying a slab 200 twips deep from itself to
// `slab_end`, so the stacked slabs fill the slope. Returns the offset past
// the last point and that point's height above the flank's start.
struct FlankEnd {
    int i = 1;
    double d = 0;
};

struct Flank {
    double start;  // x of the flank's start
    double level;  // its height above the baseline
    double width;
    double slab_end;
    bool rising;
    float size;    // the rising flank's height, the falling flank's depth
};

FlankEnd lay_flank(Battlefield& field, const Flank& flank)
{
    const double step = half_turn / flank.width;
    double phase = 0;
    FlankEnd end;
    for (; end.i <= flank.width; end.i += point_spacing) {
        const double h = flank.size;
        end.d = flank.rising ? (std::cos(half_turn + phase) * h + h) / 2 : (std::cos(phase) * h - h) / 2;
        phase = phase + point_spacing * step;
        const double x = flank.start + end.i;
        const double top = baseline - (flank.level + end.d);
        field.terrain.points.push_back({round16(x), round16(top)});
        field.ground.push_back({at(x, top), at(flank.slab_end, baseline - ((flank.level + end.d) - slab_depth))});
    }
    return end;
}

} // namespace

TwipPoint Battlefield::cannon_place(Side side) const
{
    const LandPoint anchor = cannon(side);
    return {static_cast<float>(anchor.x), static_cast<float>(baseline - anchor.y)};
}

Battlefield make_battlefield(BattlefieldDraws draws, CannonHeights heights)
{
    Draws r(draws);
    Battlefield field;
    field.wind = make_wind(r);
    place_sky(field, r);
    field.terrain.points.reserve(267);
    field.ground.reserve(269);

    // The left ground and the green cannon standing on it.
    const double s = 2000 + 4000.0 * r.next();
    const float g = static_cast<float>(1500.0 * r.next() + 2500.0);
    const double w1 = 1000 + ((8000 - (s - 2000)) * r.next()) / 2;
    const float h1 = static_cast<float>(3000.0 * r.next() + 1000.0);
    field.cannons[0] = {round16(550 + r.next() * (s - 1100)), round16(g + heights.green)};
    const float p = g + h1;
    field.ground.push_back({at(0, baseline), at(s + w1, baseline - g)});

    const FlankEnd rising = lay_flank(field, {s, g, w1, s + w1, true, h1});

    // The summit: one step past the last rising point, at its height.
    field.terrain.peak = {round16(s + rising.i), round16(baseline - (g + rising.d))};
    const double s2 = s + rising.i;
    const double g2 = g + rising.d;

    // The falling flank's size, the right ground and the red cannon. The
    // depth comes from the nominal summit P, not from G2.
    const double w2 = 1000 + ((8000 - (s2 - 3000)) * r.next()) / 2;
    const float h2 = 1000 + r.next() * (p - 3000);
    field.ground.push_back({at(playfield_width, baseline), at(s2 - summit_overlap, baseline - (g2 - h2))});
    const double e = s2 + w2;
    field.cannons[1] = {round16((e + 550) + r.next() * (playfield_width - (e + 1500))),
                        round16((g2 - h2) + heights.red)};

    // The falling flank's slabs reach back to just left of the summit.
    lay_flank(field, {s2, g2, w2, s2 - summit_overlap, false, h2});
    return field;
}

std::string wind_caption(Wind wind)
{
    return "Wind Speed " + number_text(wind.speed) + " km per hour " + (wind.blows_left() ? "<---" : "--->");
}

} // namespace game
