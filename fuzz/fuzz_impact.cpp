// The impact test alone, on a terrain value, struck again and again at
// fuzzed ball places: craters pile on craters far beyond what a round of
// shots would blast, vertices are pushed to the ends of the 16-bit range,
// and terrains the game never makes (folded, flat, single points) are
// tested too. No arithmetic is undefined, the outcome and the moved
// vertices agree with the change to the terrain, and craters move x only
// in steps of 200, so neighbours that started apart never come to share an
// x (the slope would be undefined).
//
// Input, read front to back (bytes past the end read as 0):
//   1 byte       how the terrain is made (% 3):
//                0  a battlefield from 34 draws (34 x 3 bytes, as for
//                   fuzz_shot), its cannons the sprites standing on it;
//                1  rising x: a 16-bit count (% 400), the peak (x, y), the
//                   two cannons, the first x, then per point 1 byte (x grows
//                   by 1 + byte) and y; it stops where x would leave 16 bits;
//                2  any points: the same, each point's x and y given whole.
//                Each cannon: left and top (16 bits), width and height
//                (1 byte each, times 10).
//   then records of 9 bytes until the input ends: 1 byte which side fired
//   (bit 0: red), whether the ball follows the crater it blasts, 200 down
//   and away from the shooter at each repeat (bit 1), and how often to
//   repeat the test (1 + byte / 4 % 64), the ball's x and y as little-endian 32 bits in quarter twips (the smallest
//   value stands for NaN, the largest for +infinity, the next to smallest
//   for -infinity). Numbers are little-endian and signed.

#include "fuzz/fail.h"
#include "fuzz/fuzz_input.h"
#include "game/battlefield.h"
#include "game/impact.h"
#include "game/layout.h"
#include "game/numbers.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using fuzz::fail;
using fuzz::Input;
using game::Impact;
using game::LandPoint;
using game::Side;
using game::Terrain;

constexpr int crater_move = 200;
constexpr std::size_t most_points = 400;

struct Ground {
    Terrain terrain;
    game::Cannons cannons;
};

Ground from_battlefield(Input& in)
{
    std::array<float, game::battlefield_draw_count> draws{};
    for (float& d : draws)
        d = in.draw();
    const game::Battlefield field = game::make_battlefield(draws, game::cannon_heights());

    const auto& points = field.terrain.points;
    if (points.size() < 68 || points.size() > 267)
        fail("a battlefield outside 68..267 points");
    for (std::size_t i = 1; i < points.size(); ++i)
        if (points[i - 1].x >= points[i].x)
            fail("a battlefield whose x does not strictly increase");
    return {field.terrain, game::cannons_standing_on(field)};
}

game::SpriteBox read_cannon(Input& in)
{
    game::SpriteBox box;
    box.left = in.int16();
    box.top = in.int16();
    box.width = static_cast<float>(in.byte() * 10);
    box.height = static_cast<float>(in.byte() * 10);
    return box;
}

Ground from_points(Input& in, bool rising)
{
    Ground g;
    const std::size_t count = static_cast<std::uint16_t>(in.int16()) % most_points;
    g.terrain.peak.x = in.int16();
    g.terrain.peak.y = in.int16();
    g.cannons.green = read_cannon(in);
    g.cannons.red = read_cannon(in);
    int x = rising ? in.int16() : 0;
    for (std::size_t n = 0; n < count; ++n) {
        if (!rising)
            x = in.int16();
        else if (n > 0)
            x += 1 + in.byte();
        if (x > std::numeric_limits<std::int16_t>::max())
            break;
        g.terrain.points.push_back({static_cast<std::int16_t>(x), in.int16()});
    }
    return g;
}

double read_coordinate(Input& in)
{
    const std::int32_t v = in.int32();
    if (v == std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<double>::quiet_NaN();
    if (v == std::numeric_limits<std::int32_t>::min() + 1)
        return -std::numeric_limits<double>::infinity();
    if (v == std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<double>::infinity();
    return v / 4.0;
}

// Whether no two neighbours share an x modulo the crater move: then no
// crater can ever bring them together.
bool neighbours_apart(const std::vector<LandPoint>& points)
{
    for (std::size_t i = 1; i < points.size(); ++i)
        if ((points[i].x - points[i - 1].x) % crater_move == 0)
            return false;
    return true;
}

// A coordinate moved by a crater `times` times, some of the moves possibly
// skipped at the ends of the 16-bit range: whole steps of 200 that way.
bool moved_by_steps(int before, int after, int direction, int times)
{
    const int delta = (after - before) * direction;
    return delta >= 0 && delta % crater_move == 0 && delta / crater_move <= times;
}

// `times` is scratch space, kept between calls.
void check(const Terrain& before, const Terrain& after, const Impact& impact, game::BallPlace ball, Side side,
           std::vector<int>& times)
{
    if (after.points.size() != before.points.size() || !(after.peak == before.peak))
        fail("the impact test changed the number of points or the peak");
    const bool off = !game::fits16(ball.x) || !game::fits16(ball.y);
    if ((impact.kind == Impact::Kind::off_playfield) != off)
        fail("off the playfield is not the ball outside 16 bits");

    switch (impact.kind) {
    case Impact::Kind::none:
    case Impact::Kind::crater:
    case Impact::Kind::stopped:
    case Impact::Kind::cannon_hit:
    case Impact::Kind::off_playfield:
        break;
    default:
        fail("an impact of no kind");
    }
    if ((impact.kind == Impact::Kind::crater) == impact.moved.empty())
        fail("a crater that moved nothing, or moves without a crater");
    if (impact.moved.size() % 2 != 0)
        fail("a crater that moved a vertex without its partner");

    times.assign(before.points.size(), 0);
    for (const int i : impact.moved) {
        if (i < 0 || static_cast<std::size_t>(i) >= before.points.size())
            fail("a moved vertex that is no index of the terrain");
        ++times[static_cast<std::size_t>(i)];
    }
    const int direction = side == Side::green ? +1 : -1;
    for (std::size_t i = 0; i < before.points.size(); ++i) {
        const LandPoint was = before.points[i];
        const LandPoint is = after.points[i];
        if (!moved_by_steps(was.x, is.x, direction, times[i]) || !moved_by_steps(was.y, is.y, +1, times[i]))
            fail("a vertex moved otherwise than 200 down and away from the shooter per crater");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input in(data, size);
    const int how = in.byte() % 3;
    Ground g = how == 0 ? from_battlefield(in) : from_points(in, how == 1);
    const bool apart = neighbours_apart(g.terrain.points);
    // Assigned over and over, so the checks allocate nothing once warm.
    Terrain before;
    std::vector<int> times;

    while (!in.empty()) {
        const std::uint8_t record = in.byte();
        const Side side = (record & 1) != 0 ? Side::red : Side::green;
        const bool follow = (record & 2) != 0;
        const int repeats = 1 + record / 4 % 64;
        game::BallPlace ball{read_coordinate(in), read_coordinate(in)};
        for (int n = 0; n < repeats; ++n) {
            if (follow && n > 0) {
                ball.x += side == Side::green ? crater_move : -crater_move;
                ball.y += crater_move;
            }
            before = g.terrain;
            const Impact impact = game::test_impact(g.terrain, ball, side, g.cannons);
            check(before, g.terrain, impact, ball, side, times);
            if (apart)
                for (std::size_t i = 1; i < g.terrain.points.size(); ++i)
                    if (g.terrain.points[i - 1].x == g.terrain.points[i].x)
                        fail("two neighbours that started apart came to share an x");
        }
    }
    return 0;
}
