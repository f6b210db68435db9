#include "game/impact.h"

#include "game/numbers.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>

namespace game {

namespace {

constexpr int window_margin = 30;
constexpr double strike_distance = 190;
constexpr int summit_offset = 150;
constexpr int crater_move = 200;

// Everything in which the tests of green's shot and red's differ.
struct ImpactSide {
    int window_first; // segment i's x window runs from x(i + this) - 30 ...
    int window_last;  // ... to x(i + this) + 30
    bool crater_left; // craters on the side left of peak.x - 150 (green)
    int other_vertex; // a crater moves vertex i, then vertex i + this
    int crater_dx;    // and shifts each by this in x (and 200 down)
};

constexpr ImpactSide green_side{0, 1, true, +1, +crater_move};
constexpr ImpactSide red_side{-1, 0, false, -1, -crater_move};

// The rounded place the tests compare with.
struct Cell {
    int x;
    int y;
};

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

// Vertex i and its partner move 200 down and 200 away from the shooter.
// Both shift in x, or neither: a pair that moves together keeps its
// spacing, so no two neighbours ever come to share an x.
void blast_crater(std::vector<LandPoint>& land, const ImpactSide& side, int i, Impact& impact)
{
    const int other = i + side.other_vertex;
    LandPoint& first = land[static_cast<std::size_t>(i)];
    LandPoint& second = land[static_cast<std::size_t>(other)];
    const auto x_first = moved(first.x, side.crater_dx);
    const auto x_second = moved(second.x, side.crater_dx);
    if (x_first && x_second) {
        first.x = *x_first;
        second.x = *x_second;
    }
    for (LandPoint* v : {&first, &second})
        if (const auto y = moved(v->y, crater_move))
            v->y = *y;
    impact.moved.push_back(i);
    impact.moved.push_back(other);
}

bool segment_struck(const std::vector<LandPoint>& land, const ImpactSide& side, int i, Cell ball)
{
    const auto at = [&](int k) { return land[static_cast<std::size_t>(k)]; };
    // The window first: it is cheap and rules out all but a few segments.
    const bool inside = at(i + side.window_first).x - window_margin <= ball.x
        && ball.x <= at(i + side.window_last).x + window_margin;
    if (!inside)
        return false;
    // Neighbouring x never meet: crater moves shift them by 200 at a time.
    const double slope = static_cast<double>(at(i + 1).y - at(i).y) / (at(i + 1).x - at(i).x);
    const std::int32_t intercept = round32(at(i + 1).y - at(i + 1).x * slope);
    const double distance = std::fabs(slope * ball.x - ball.y + intercept) / std::sqrt(slope * slope + 1);
    return distance <= strike_distance;
}

// Every segment but the two outermost is tested against the land as it
// stands now, so a crater blasted by one segment moves what the next sees.
Impact test_slope(Terrain& terrain, const ImpactSide& side, Cell ball)
{
    Impact impact;
    std::vector<LandPoint>& land = terrain.points;
    const int divide = terrain.peak.x - summit_offset;
    const bool crater_side = side.crater_left ? ball.x < divide : ball.x > divide;
    const int last = static_cast<int>(land.size()) - 2;
    for (int i = 1; i <= last; ++i) {
        if (!segment_struck(land, side, i, ball))
            continue;
        if (crater_side) {
            impact.kind = Impact::Kind::crater;
            blast_crater(land, side, i, impact);
        } else {
            impact.kind = Impact::Kind::stopped;
        }
    }
    return impact;
}

// Flat ground beyond either foot of the mountain, below the cannon's
// bottom. Which side is tested first changes nothing.
bool on_flat_ground(const Terrain& terrain, const Cannons& cannons, Cell ball)
{
    if (terrain.points.empty())
        return false;
    const auto below = [&](const SpriteBox& cannon) { return static_cast<float>(ball.y) > cannon.bottom(); };
    return (below(cannons.red) && ball.x > terrain.points.back().x)
        || (below(cannons.green) && ball.x < terrain.points.front().x);
}

bool cannon_struck(const SpriteBox& cannon, Cell ball)
{
    const TwipPoint centre = cannon_centre(cannon);
    const float dx = std::fabs(centre.x - static_cast<float>(ball.x));
    const float dy = std::fabs(centre.y - static_cast<float>(ball.y));
    return dx <= cannon_reach && dy <= cannon_reach;
}

} // namespace

Impact test_impact(Terrain& terrain, BallPlace ball, Side shooter, const Cannons& cannons)
{
    if (!fits16(ball.x) || !fits16(ball.y))
        return {Impact::Kind::off_playfield, {}};
    const Cell cell{round16(ball.x), round16(ball.y)};
    Impact impact = test_slope(terrain, shooter == Side::green ? green_side : red_side, cell);
    if (impact.ends_flight())
        return impact;
    if (on_flat_ground(terrain, cannons, cell))
        return {Impact::Kind::stopped, {}};
    if (cannon_struck(cannons.of(other(shooter)), cell))
        return {Impact::Kind::cannon_hit, {}};
    return impact;
}

} // namespace game
