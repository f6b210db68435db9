// What the ball strikes at one step, on small terrains: the slope segments
// within 190 twips and their inclusive x windows, the craters and the
// summit's dividing line, the flat ground beyond the mountain, the enemy
// cannon within 250 twips, and a ball that has left the 16-bit playfield.

#include "game/impact.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace game {
namespace {

using K = Impact::Kind;

// Both cannons with their bottom on the baseline, far from every ball
// place: neither flat ground nor a cannon matches unless a test puts it there.
constexpr SpriteBox far_green{-20000, 9000 - 1005, 525, 1005};
constexpr SpriteBox far_red{20000, 9000 - 990, 540, 990};
constexpr Cannons far_cannons{far_green, far_red};

Terrain land(std::vector<LandPoint> points, std::int16_t peak_x)
{
    return {std::move(points), {peak_x, 0}};
}

// A dividing line that puts every ball on the shooter's crater side.
std::int16_t crater_everywhere(Side shooter)
{
    return shooter == Side::green ? 20000 : -20000;
}

const char* name(Side side)
{
    return side == Side::green ? "green" : "red";
}

struct StrikeCase {
    Side shooter;
    double x;
    double y;
    bool struck;
};

TEST(Impact, SegmentStruckWithinItsWindowAndDistance)
{
    // One tested segment: the line y = 6000 through vertices 1 and 2. Green's
    // window is 1970..3030, red's 970..2030; the ball's place is rounded
    // half to even before the comparisons.
    const StrikeCase cases[] = {
        {Side::green, 2500, 5810, true},   {Side::green, 2500, 5809, false},
        {Side::green, 2500, 6190, true},   {Side::green, 2500, 6191, false},
        {Side::green, 1970, 5810, true},   {Side::green, 1969, 5810, false},
        {Side::green, 3030, 5810, true},   {Side::green, 3031, 5810, false},
        {Side::green, 1969.5, 5810, true}, {Side::green, 1968.5, 5810, false},
        {Side::green, 2500, 5809.5, true}, {Side::green, 2500, 5808.5, false},
        {Side::green, 2500, 6190.5, true}, {Side::green, 3030.5, 5810, true},
        {Side::red, 1500, 5810, true},     {Side::red, 1500, 6191, false},
        {Side::red, 970, 5810, true},      {Side::red, 969, 5810, false},
        {Side::red, 2030, 5810, true},     {Side::red, 2031, 5810, false},
    };
    for (const StrikeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << name(c.shooter) << " ball (" << c.x << ", " << c.y << ")");
        Terrain t = land({{1000, 6000}, {2000, 6000}, {3000, 6000}}, crater_everywhere(c.shooter));
        const Impact impact = test_impact(t, {c.x, c.y}, c.shooter, far_cannons);
        EXPECT_EQ(impact.kind, c.struck ? K::crater : K::none);
        EXPECT_EQ(impact.ends_flight(), c.struck);
    }
}

TEST(Impact, DistanceToASlopedLine)
{
    // Slope 3/4: the root is 1.25 exactly, so (2010, 5770) lies 190 from the line.
    const StrikeCase cases[] = {
        {Side::green, 2010, 5770, true}, {Side::green, 2010, 5769, false},
        {Side::red, 2010, 5770, true},   {Side::red, 2010, 5769, false},
    };
    for (const StrikeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << name(c.shooter) << " y " << c.y);
        Terrain t = land({{1000, 5250}, {2000, 6000}, {2040, 6030}}, crater_everywhere(c.shooter));
        EXPECT_EQ(test_impact(t, {c.x, c.y}, c.shooter, far_cannons).kind, c.struck ? K::crater : K::none);
    }
}

TEST(Impact, InterceptIsRoundedHalfToEven)
{
    // Through (1999, 6000) and (2001, 6001): c = 5000.5 is held as 5000, which
    // puts (2000, 5788) 189.6 from the line; 5001 or 5000.5 would put it beyond 190.
    // Through (1997, 6000) and (1999, 6001): c = 5001.5 is held as 5002, which
    // puts (2000, 6214) 189.6 from the line; 5001 or 5001.5 would not reach it.
    const struct {
        LandPoint v1, v2;
        double y;
    } cases[] = {
        {{1999, 6000}, {2001, 6001}, 5788},
        {{1997, 6000}, {1999, 6001}, 6214},
    };
    for (const auto& c : cases) {
        for (Side shooter : {Side::green, Side::red}) {
            SCOPED_TRACE(testing::Message() << name(shooter) << " y " << c.y);
            Terrain t = land({{1000, 6000}, c.v1, c.v2}, crater_everywhere(shooter));
            EXPECT_EQ(test_impact(t, {2000, c.y}, shooter, far_cannons).kind, K::crater);
        }
    }
}

TEST(Impact, SummitOffsetDividesCraterFromStopForBothSides)
{
    const struct {
        Side shooter;
        double x;
        std::int16_t peak_x;
        bool crater;
    } cases[] = {
        {Side::green, 2500, 2650, false}, // x = peak.x - 150: stop only
        {Side::green, 2499, 2649, false},
        {Side::green, 2500, 2651, true},  // one twip further left of the line
        {Side::green, 2500, 2000, false},
        {Side::red, 1500, 1650, false},   // x = peak.x - 150: stop only
        {Side::red, 1500, 1649, true},    // one twip further right of the line
        {Side::red, 1500, 1500, true},    // the band just left of the summit is crater ground for red
        {Side::red, 1500, 3000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << name(c.shooter) << " x " << c.x << " peak.x " << c.peak_x);
        Terrain t = land({{1000, 6000}, {2000, 6000}, {3000, 6000}}, c.peak_x);
        const Terrain before = t;
        const Impact impact = test_impact(t, {c.x, 5900}, c.shooter, far_cannons);
        EXPECT_EQ(impact.kind, c.crater ? K::crater : K::stopped);
        EXPECT_EQ(impact.craters(), c.crater ? 1 : 0);
        EXPECT_EQ(t != before, c.crater);
        EXPECT_EQ(t.peak, before.peak) << "craters never move the summit";
    }
}

TEST(Impact, CraterMovesTwoVerticesDownAndAway)
{
    const struct {
        Side shooter;
        double x;
        std::vector<LandPoint> after;
        std::vector<int> moved;
    } cases[] = {
        {Side::green, 2500, {{1000, 6000}, {2200, 6200}, {3200, 6200}}, {1, 2}},
        {Side::red, 1500, {{800, 6200}, {1800, 6200}, {3000, 6000}}, {1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(name(c.shooter));
        Terrain t = land({{1000, 6000}, {2000, 6000}, {3000, 6000}}, crater_everywhere(c.shooter));
        const Impact impact = test_impact(t, {c.x, 5900}, c.shooter, far_cannons);
        EXPECT_EQ(impact.kind, K::crater);
        EXPECT_EQ(t.points, c.after);
        EXPECT_EQ(impact.moved, c.moved);
        EXPECT_EQ(impact.craters(), 1);
    }
}

TEST(Impact, TestsTheSecondToTheLastSegment)
{
    // Points 0-1 lie on y = 6000 and 2-3 on y = 8000. The line through
    // points 0 and 1 is never tested; the last one tested runs through the
    // last two points.
    const StrikeCase cases[] = {
        {Side::green, 1500, 5900, false}, // only the untested line 0-1 is near
        {Side::green, 3500, 7900, true},  // the last line, 2-3
        {Side::red, 1500, 5900, false},
        {Side::red, 2500, 7900, true},    // segment 2: window 1970..3030, line 2-3
    };
    for (const StrikeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << name(c.shooter) << " ball (" << c.x << ", " << c.y << ")");
        Terrain t = land({{1000, 6000}, {2000, 6000}, {3000, 8000}, {4000, 8000}}, crater_everywhere(c.shooter));
        EXPECT_EQ(test_impact(t, {c.x, c.y}, c.shooter, far_cannons).kind, c.struck ? K::crater : K::none);
    }
}

TEST(Impact, TerrainsTooShortForASegment)
{
    for (Side shooter : {Side::green, Side::red}) {
        SCOPED_TRACE(name(shooter));
        Terrain empty;
        EXPECT_EQ(test_impact(empty, {2500, 6000}, shooter, far_cannons).kind, K::none);
        Terrain two = land({{2000, 6000}, {3000, 6000}}, crater_everywhere(shooter));
        EXPECT_EQ(test_impact(two, {2500, 6000}, shooter, far_cannons).kind, K::none);
    }
}

TEST(Impact, FlatGroundBeyondTheMountainIsStrict)
{
    // Terrain from x 2000 to 3000 high up; cannon bottoms at 5750 (left) and
    // 5625 (right), or 5625.5 with the right cannon's top at 4635.5.
    const struct {
        Side shooter;
        double x;
        double y;
        float red_top;
        bool stopped;
    } cases[] = {
        {Side::green, 3001, 5626, 4635, true},    {Side::green, 3001, 5625, 4635, false},
        {Side::green, 3000, 8000, 4635, false},   {Side::green, 1999, 5751, 4635, true},
        {Side::green, 1999, 5750, 4635, false},   {Side::green, 2000, 8000, 4635, false},
        {Side::green, 3001, 5626, 4635.5f, true}, {Side::green, 3001, 5625, 4635.5f, false},
        {Side::red, 3001, 5626, 4635, true},      {Side::red, 3001, 5625, 4635, false},
        {Side::red, 3000, 8000, 4635, false},     {Side::red, 1999, 5751, 4635, true},
        {Side::red, 1999, 5750, 4635, false},     {Side::red, 2000, 8000, 4635, false},
        {Side::red, 1999, 5626, 4635, false},     // below the right cannon's bottom, but on the left
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << name(c.shooter) << " ball (" << c.x << ", " << c.y << ") red top "
                                        << c.red_top);
        Terrain t = land({{2000, 1000}, {2100, 1000}, {3000, 1000}}, 2500);
        const Cannons cannons{{-20000, 4745, 525, 1005}, {20000, c.red_top, 540, 990}};
        EXPECT_EQ(test_impact(t, {c.x, c.y}, c.shooter, cannons).kind, c.stopped ? K::stopped : K::none);
    }
}

TEST(Impact, EnemyCannonWithinReachOnBothAxes)
{
    // Red's centre (8270, 4495); green's (1263, 4503) from fractional edges.
    const Cannons cannons{{1000.5f, 4000.5f, 525, 1005}, {8000, 4000, 540, 990}};
    const struct {
        Side shooter;
        int dx;
        int dy;
        bool hit;
    } cases[] = {
        {Side::green, 0, 0, true},      {Side::green, 250, 250, true}, {Side::green, -250, -250, true},
        {Side::green, 250, -250, true}, {Side::green, 251, 0, false},  {Side::green, 0, 251, false},
        {Side::green, 250, 251, false}, {Side::green, -251, -250, false},
        {Side::red, 0, 0, true},        {Side::red, 250, 250, true},   {Side::red, -250, -250, true},
        {Side::red, 251, 0, false},     {Side::red, 0, -251, false},   {Side::red, -250, 251, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << name(c.shooter) << " offset (" << c.dx << ", " << c.dy << ")");
        Terrain t = land({{4000, 1000}, {4100, 1000}, {5000, 1000}}, 4500);
        const bool green = c.shooter == Side::green;
        const double cx = green ? 8270 : 1263;
        const double cy = green ? 4495 : 4503;
        EXPECT_EQ(test_impact(t, {cx + c.dx, cy + c.dy}, c.shooter, cannons).kind, c.hit ? K::cannon_hit : K::none);
    }
}

TEST(Impact, NeverItsOwnCannon)
{
    const Cannons cannons{{1000, 4000, 525, 1005}, {8000, 4000, 540, 990}};
    Terrain t = land({{4000, 1000}, {4100, 1000}, {5000, 1000}}, 4500);
    EXPECT_EQ(test_impact(t, {1262, 4502}, Side::green, cannons).kind, K::none);
    EXPECT_EQ(test_impact(t, {8270, 4495}, Side::red, cannons).kind, K::none);
}

TEST(Impact, EnemyTestedOnlyWhenNothingElseMatched)
{
    // A segment through the enemy's centre: struck, and the cannon is not tested.
    const Cannons cannons{far_green, {8000, 4000, 540, 990}};
    Terrain slope = land({{7000, 4495}, {8000, 4495}, {9000, 4495}}, 9000);
    EXPECT_EQ(test_impact(slope, {8270, 4495}, Side::green, cannons).kind, K::crater);
    Terrain far_side = land({{7000, 4495}, {8000, 4495}, {9000, 4495}}, 8000);
    EXPECT_EQ(test_impact(far_side, {8270, 4495}, Side::green, cannons).kind, K::stopped);

    // A short cannon: a ball within reach of its centre but below its bottom,
    // beyond the last terrain point, lands on flat ground instead.
    const Cannons short_red{far_green, {8000, 5000, 540, 300}}; // centre y 5150, bottom 5300
    Terrain low = land({{4000, 1000}, {4100, 1000}, {5000, 1000}}, 4500);
    EXPECT_EQ(test_impact(low, {8270, 5301}, Side::green, short_red).kind, K::stopped);
    EXPECT_EQ(test_impact(low, {8270, 5300}, Side::green, short_red).kind, K::cannon_hit);
}

// A straight slope with points 30 twips apart: point k at (2000 + 30 k, 7000 - 20 k).
Terrain slope(int count, std::int16_t peak_x)
{
    Terrain t;
    for (int k = 0; k < count; ++k)
        t.points.push_back({static_cast<std::int16_t>(2000 + 30 * k), static_cast<std::int16_t>(7000 - 20 * k)});
    t.peak = {peak_x, 0};
    return t;
}

LandPoint shifted(LandPoint p, int dx, int dy)
{
    return {static_cast<std::int16_t>(p.x + dx), static_cast<std::int16_t>(p.y + dy)};
}

TEST(Impact, SeveralSegmentsInOneCallGreen)
{
    // The ball 10 right of point j: segment j - 1 is struck (points j - 1 and
    // j move), segment j's window is then empty, segment j + 1 is struck
    // (points j + 1 and j + 2 move), and later windows no longer reach it.
    Terrain t = slope(30, 20000);
    const std::vector<LandPoint> before = t.points;
    const std::size_t j = 9;
    const Impact impact = test_impact(t, {before[j].x + 10.0, before[j].y - 50.0}, Side::green, far_cannons);

    EXPECT_EQ(impact.kind, K::crater);
    EXPECT_EQ(impact.moved, (std::vector<int>{8, 9, 10, 11}));
    EXPECT_EQ(impact.craters(), 2);
    std::vector<LandPoint> expected = before;
    for (std::size_t k : {j - 1, j, j + 1, j + 2})
        expected[k] = shifted(expected[k], +200, +200);
    EXPECT_EQ(t.points, expected);
}

TEST(Impact, SeveralSegmentsInOneCallRed)
{
    // Each crater widens the next segment's window by 200 to the left:
    // segments j to j + 9 are struck, j + 9's window begins exactly at the ball.
    Terrain t = slope(40, -20000);
    const std::vector<LandPoint> before = t.points;
    const std::size_t j = 9;
    const Impact impact = test_impact(t, {before[j].x + 10.0, before[j].y - 50.0}, Side::red, far_cannons);

    EXPECT_EQ(impact.kind, K::crater);
    EXPECT_EQ(impact.craters(), 10);
    std::vector<int> moved;
    for (int i = 9; i <= 18; ++i) {
        moved.push_back(i);
        moved.push_back(i - 1);
    }
    EXPECT_EQ(impact.moved, moved);
    // j - 1 and j + 9 moved once, j to j + 8 twice.
    std::vector<LandPoint> expected = before;
    expected[j - 1] = shifted(expected[j - 1], -200, +200);
    for (std::size_t k = j; k <= j + 8; ++k)
        expected[k] = shifted(expected[k], -400, +400);
    expected[j + 9] = shifted(expected[j + 9], -200, +200);
    EXPECT_EQ(t.points, expected);
}

TEST(Impact, NothingMatchedLeavesEverythingAlone)
{
    for (Side shooter : {Side::green, Side::red}) {
        SCOPED_TRACE(name(shooter));
        Terrain t = land({{1000, 6000}, {2000, 6000}, {3000, 6000}}, 2500);
        const Terrain before = t;
        const Impact impact = test_impact(t, {2500, 5000}, shooter, far_cannons);
        EXPECT_EQ(impact.kind, K::none);
        EXPECT_FALSE(impact.ends_flight());
        EXPECT_TRUE(impact.moved.empty());
        EXPECT_EQ(t, before);
    }
}

TEST(Impact, OffThePlayfieldOnceThePlaceNoLongerFitsSixteenBits)
{
    // The place rounds half to even: 32767.5 becomes 32768, which no longer fits.
    const struct {
        double x;
        double y;
        bool off;
    } cases[] = {
        {32767.4, 0, false},  {32767.5, 0, true},  {-32768.5, 0, false}, {-32768.6, 0, true},
        {0, 32767.4, false},  {0, 32767.5, true},  {0, -32768.5, false}, {0, -32769, true},
        {1e300, 0, true},     {0, -1e300, true},
    };
    for (const auto& c : cases) {
        for (Side shooter : {Side::green, Side::red}) {
            SCOPED_TRACE(testing::Message() << name(shooter) << " ball (" << c.x << ", " << c.y << ")");
            // Flat ground everywhere left and right of a short terrain: a
            // place that fits lands on it or flies on, never off the playfield.
            Terrain t = land({{-1, 1000}, {0, 1000}, {1, 1000}}, 0);
            const Cannons low{{-20000, -30000, 525, 1005}, {20000, -30000, 540, 990}};
            const Terrain before = t;
            const Impact impact = test_impact(t, {c.x, c.y}, shooter, low);
            if (c.off) {
                EXPECT_EQ(impact.kind, K::off_playfield);
                EXPECT_TRUE(impact.ends_flight());
                EXPECT_EQ(t, before);
            } else {
                EXPECT_NE(impact.kind, K::off_playfield);
            }
        }
    }
}

} // namespace
} // namespace game
