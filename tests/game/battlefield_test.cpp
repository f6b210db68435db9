// A battlefield from its 34 draws and the cannon heights: the wind and its
// caption, the sky places, the cannon anchors, the terrain and the ground
// boxes in drawing order, checked against worked numbers and the ranges
// every battlefield keeps.

#include "game/battlefield.h"
#include "game/numbers.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

namespace game {
namespace {

constexpr float largest_below_one = 0x1.fffffep-1f;
constexpr CannonHeights design_heights{1005, 990};

using Draws = std::array<float, battlefield_draw_count>;

// Draws counted from 1, in the order the battlefield takes them.
enum Draw : std::size_t {
    wind_speed = 1, wind_direction = 2, first_sky = 3,
    start = 27, left_level = 28, rising_width = 29, rising_height = 30, green_x = 31,
    falling_width = 32, falling_depth = 33, red_x = 34,
};

Draws all(float r)
{
    Draws d;
    d.fill(r);
    return d;
}

Draws with(Draws d, Draw which, float r)
{
    d[which - 1] = r;
    return d;
}

Battlefield make(const Draws& d, CannonHeights heights = design_heights)
{
    return make_battlefield(d, heights);
}

// The points of the rising flank: all of them stand left of the summit.
int rising_count(const Terrain& t)
{
    int n = 0;
    for (LandPoint p : t.points)
        n += p.x < t.peak.x;
    return n;
}

TEST(Battlefield, EveryDrawOneHalf)
{
    const Battlefield f = make(all(0.5f));

    EXPECT_EQ(f.wind, (Wind{45.0f, 2.5f}));
    EXPECT_EQ(wind_caption(f.wind), "Wind Speed 45 km per hour --->");
    for (TwipPoint place : f.sky)
        EXPECT_EQ(place, (TwipPoint{5500.0f, 750.0f}));

    // S = 4000, G = 3250, W1 = 2500, H1 = 2500: 84 rising points.
    EXPECT_EQ(f.cannon(Side::green), (LandPoint{2000, 4255}));
    EXPECT_EQ(f.cannon_place(Side::green), (TwipPoint{2000.0f, 4745.0f}));
    ASSERT_EQ(f.terrain.points.size(), 155u);
    EXPECT_EQ(rising_count(f.terrain), 84);
    EXPECT_EQ(f.terrain.points[0], (LandPoint{4001, 5750}));
    EXPECT_EQ(f.terrain.points[83], (LandPoint{6491, 3250}));
    EXPECT_EQ(f.terrain.peak, (LandPoint{6521, 3250}));

    // S2 = 6521, W2 = 2119.75, H2 = 2375: 71 falling points.
    EXPECT_EQ(f.cannon(Side::red), (LandPoint{10120, 4365}));
    EXPECT_EQ(f.cannon_place(Side::red), (TwipPoint{10120.0f, 4635.0f}));
    EXPECT_EQ(f.terrain.points[84], (LandPoint{6522, 3250}));
    EXPECT_EQ(f.terrain.points[154], (LandPoint{8622, 5625}));

    // Left ground, 84 rising slabs, right ground, 71 falling slabs.
    ASSERT_EQ(f.ground.size(), 1u + 84u + 1u + 71u);
    EXPECT_EQ(f.ground[0], (GroundBox{{0, 9000}, {6500, 5750}}));
    EXPECT_EQ(f.ground[1], (GroundBox{{4001, 5750}, {6500, 5950}}));
    EXPECT_EQ(f.ground[85].corner1, (TwipPoint{12000, 9000}));
    EXPECT_EQ(f.ground[85].corner2.x, 6471.0f);
    EXPECT_NEAR(f.ground[85].corner2.y, 5625.1f, 0.1f);
    EXPECT_EQ(f.ground[86].corner1.x, 6522.0f);
    EXPECT_EQ(f.ground[86].corner2.x, 6471.0f);
    EXPECT_EQ(f.ground[156].corner1.x, 8622.0f);
    EXPECT_EQ(f.ground[156].corner2.x, 6471.0f);
}

TEST(Battlefield, EveryDrawZeroGivesTheSmallestCount)
{
    const Battlefield f = make(all(0.0f));

    EXPECT_EQ(f.wind, (Wind{20.0f, 1.0f}));
    EXPECT_EQ(wind_caption(f.wind), "Wind Speed 20 km per hour --->");
    for (TwipPoint place : f.sky)
        EXPECT_EQ(place, (TwipPoint{0.0f, 1500.0f}));
    // S = 2000, G = 2500, W1 = W2 = 1000, H1 = H2 = 1000: i from 1 to 991.
    EXPECT_EQ(f.cannon(Side::green), (LandPoint{550, 3505}));
    ASSERT_EQ(f.terrain.points.size(), 68u);
    EXPECT_EQ(rising_count(f.terrain), 34);
    EXPECT_EQ(f.terrain.points[0].x, 2001);
    EXPECT_EQ(f.terrain.points[33].x, 2991);
    EXPECT_EQ(f.terrain.peak, (LandPoint{3021, 5500}));
    EXPECT_EQ(f.terrain.points[34].x, 3022);
    EXPECT_EQ(f.cannon(Side::red), (LandPoint{4571, 3490}));
    ASSERT_EQ(f.ground.size(), 70u);
    EXPECT_EQ(f.ground[0], (GroundBox{{0, 9000}, {3000, 6500}}));
}

TEST(Battlefield, CannonHeightsSetTheAnchors)
{
    // 3250 + 1000.4 in single precision rounds to 4250.
    EXPECT_EQ(make(all(0.5f), {1000.4f, 0.5f}).cannon(Side::green), (LandPoint{2000, 4250}));
    EXPECT_EQ(make(all(0.5f), {1000.4f, 0.5f}).cannon(Side::red).y, 4365 - 990);

    // G = 3592.5 - 2^-12: G + 1005 is 4597.49975... exactly, but 4597.5 in
    // single precision, which rounds to the even 4598.
    const Battlefield f = make(with(all(0.5f), left_level, 0x1.74e814p-1f));
    EXPECT_EQ(f.cannon(Side::green).y, 4598);
    EXPECT_EQ(f.cannon_place(Side::green).y, 4402.0f);
}

TEST(Battlefield, LargestDrawBelowOneStaysInRange)
{
    const Battlefield f = make(all(largest_below_one));
    EXPECT_EQ(f.wind.speed, 69.0f);
    EXPECT_LT(f.wind.direction, 4.0f);
    EXPECT_EQ(wind_caption(f.wind), "Wind Speed 69 km per hour <---");
    for (TwipPoint place : f.sky) {
        EXPECT_EQ(place.y, 0.0f);
        EXPECT_LT(place.x, 11000.0f);
    }
    EXPECT_EQ(f.terrain.points.size(), 167u);
    EXPECT_EQ(rising_count(f.terrain), 100);
    EXPECT_LT(f.terrain.points.back().x, 11015);
}

TEST(Battlefield, WindDirectionFromThreeBlowsLeft)
{
    const struct {
        float draw;
        float direction;
        const char* arrow;
    } cases[] = {
        {0x1.555556p-1f, 3.0f, "<---"},           // 2/3 rounded up: 3 exactly
        {0x1.555552p-1f, 0x1.7ffffep+1f, "--->"}, // the largest direction below 3
        {largest_below_one, 0x1.fffffep+1f, "<---"},
        {0.0f, 1.0f, "--->"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "draw " << c.draw);
        const Battlefield f = make(with(all(0.5f), wind_direction, c.draw));
        EXPECT_EQ(f.wind.direction, c.direction);
        EXPECT_EQ(f.wind.blows_left(), std::string(c.arrow) == "<---");
        EXPECT_EQ(wind_caption(f.wind), std::string("Wind Speed 45 km per hour ") + c.arrow);
    }
}

TEST(Battlefield, WindCaptionWritesTheSpeedPlain)
{
    EXPECT_EQ(wind_caption({20, 1}), "Wind Speed 20 km per hour --->");
    EXPECT_EQ(wind_caption({69, 3}), "Wind Speed 69 km per hour <---");
}

TEST(Battlefield, SkySpritesTakeXThenY)
{
    Draws d = all(0.5f);
    for (std::size_t n = 0; n < sky_sprite_count; ++n) {
        d[first_sky - 1 + 2 * n] = static_cast<float>(n) / 16;          // X
        d[first_sky - 1 + 2 * n + 1] = static_cast<float>(11 - n) / 16; // Y
    }
    const Battlefield f = make(d);
    for (std::size_t n = 0; n < sky_sprite_count; ++n) {
        SCOPED_TRACE(testing::Message() << "sky " << n);
        EXPECT_EQ(f.sky[n].x, 11000.0f * static_cast<float>(n) / 16);
        EXPECT_EQ(f.sky[n].y, 9000 - (1500.0f * static_cast<float>(11 - n) / 16 + 7500));
    }
}

TEST(Battlefield, RisingFlankIncludesAPointExactlyAtItsWidth)
{
    // Draws 27 and 29 chosen so that W1 comes out as 1021 exactly, or just below.
    const float s_draw = 0x1.88cfdcp-2f;
    const double S = 2000 + 4000.0 * s_draw;
    const struct {
        float w_draw;
        int rising;
        int last_i; // of the last rising point
    } cases[] = {
        {0x1.a9b7c4p-8f, 35, 1021},
        {0x1.a9b7c2p-8f, 34, 991}, // the next float down: W1 a hair below 1021
        {static_cast<float>(41.8 / (8000 - (S - 2000))), 34, 991}, // W1 about 1020.9
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "draw 29 " << c.w_draw);
        const double W1 = 1000 + ((8000 - (S - 2000)) * c.w_draw) / 2;
        if (c.rising == 35) {
            ASSERT_EQ(W1, 1021.0) << "the case needs W1 = 1021 exactly";
        } else {
            ASSERT_LT(W1, 1021.0);
            ASSERT_GT(W1, 1020.8);
        }
        const Battlefield f = make(with(with(all(0.5f), start, s_draw), rising_width, c.w_draw));
        const std::size_t last = static_cast<std::size_t>(c.rising) - 1;
        EXPECT_EQ(rising_count(f.terrain), c.rising);
        EXPECT_EQ(f.terrain.points[last].x, round16(S + c.last_i));
        EXPECT_EQ(f.terrain.peak.x, round16(S + c.last_i + 30));
        EXPECT_EQ(f.terrain.points[last + 1].x, round16(S + c.last_i + 31));
    }
}

TEST(Battlefield, SummitHalfwayBetweenTwoTwips)
{
    // S = 2000 + 4000 / 64 * t has a half twip for odd t, and so has S2.
    const struct {
        float s_draw;
        std::int16_t peak_x;
        std::int16_t first_falling_x;
    } cases[] = {
        {1.0f / 64, 5064, 5064}, // S2 = 5063.5: S2 + 1 = 5064.5 rounds down to the same twip
        {3.0f / 64, 5158, 5160}, // S2 = 5158.5: S2 + 1 = 5159.5 rounds up, two twips on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "draw 27 " << c.s_draw);
        const Battlefield f = make(with(all(0.5f), start, c.s_draw));
        EXPECT_EQ(f.terrain.peak.x, c.peak_x);
        const auto rising = static_cast<std::size_t>(rising_count(f.terrain));
        EXPECT_EQ(f.terrain.points[rising].x, c.first_falling_x);
        EXPECT_EQ(f.terrain.points[rising - 1].x, c.peak_x - 30);
        for (std::size_t k = 1; k < f.terrain.points.size(); ++k)
            EXPECT_LT(f.terrain.points[k - 1].x, f.terrain.points[k].x) << "at " << k;
    }
}

TEST(Battlefield, RedCannonWhereTheFallingFlankEndsBeyond10500)
{
    // Every draw the largest below one: S2 = 9000.99976, W2 = 1999.50006, so
    // E = 11000.4998 and the factor 12000 - (E + 1500) is negative. The red
    // cannon then lands between 11050 and E + 550 = 11550.4998.
    const struct {
        float draw;
        std::int16_t x;
    } cases[] = {{largest_below_one, 11050}, {0.0f, 11550}, {0.5f, 11300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "draw 34 " << c.draw);
        const Battlefield f = make(with(all(largest_below_one), red_x, c.draw));
        EXPECT_EQ(f.terrain.peak.x, 9001);
        EXPECT_EQ(f.terrain.points.back().x, 10982);
        EXPECT_EQ(f.cannon(Side::red).x, c.x);
        EXPECT_LE(f.cannon(Side::red).x, 11565);
    }
}

TEST(Battlefield, SameDrawsSameBattlefield)
{
    Draws d = all(0.25f);
    d[start - 1] = 0.75f;
    EXPECT_EQ(make(d).terrain, make(d).terrain);
    EXPECT_EQ(make(d).ground, make(d).ground);
    // Each draw has its own job: the red cannon's draw moves only that cannon.
    const Battlefield a = make(d);
    const Battlefield b = make(with(d, red_x, 0.5f));
    EXPECT_EQ(a.terrain, b.terrain);
    EXPECT_EQ(a.ground, b.ground);
    EXPECT_EQ(a.cannon(Side::green), b.cannon(Side::green));
    EXPECT_NE(a.cannon(Side::red).x, b.cannon(Side::red).x);
}

// Draws from a fixed generator, with the ends of the range mixed in.
Draws random_draws(std::mt19937& engine)
{
    Draws draws;
    for (float& r : draws) {
        const std::uint32_t bits = engine();
        r = static_cast<float>(bits >> 8) * 0x1p-24f;
        if ((bits & 0x3f) == 0)
            r = 0.0f;
        else if ((bits & 0x3f) == 1)
            r = largest_below_one;
    }
    return draws;
}

// What every battlefield holds, whatever its draws.
void expect_in_range(const Battlefield& f, const Draws& d)
{
    ASSERT_EQ(f.wind.speed, std::floor(f.wind.speed));
    ASSERT_GE(f.wind.speed, 20.0f);
    ASSERT_LE(f.wind.speed, 69.0f);
    ASSERT_GE(f.wind.direction, 1.0f);
    ASSERT_LT(f.wind.direction, 4.0f);
    for (TwipPoint place : f.sky) {
        ASSERT_GE(place.x, 0.0f);
        ASSERT_LT(place.x, 11000.0f);
        ASSERT_GE(place.y, 0.0f);
        ASSERT_LE(place.y, 1500.0f);
    }

    const std::vector<LandPoint>& points = f.terrain.points;
    const LandPoint peak = f.terrain.peak;
    ASSERT_GE(points.size(), 68u);
    ASSERT_LE(points.size(), 267u);
    const auto rising = static_cast<std::size_t>(rising_count(f.terrain));
    const std::size_t falling = points.size() - rising;
    ASSERT_GE(rising, 34u);
    ASSERT_LE(rising, 167u);
    ASSERT_GE(falling, 34u);
    ASSERT_LE(falling, 167u);
    for (std::size_t k = 0; k < points.size(); ++k) {
        ASSERT_GT(points[k].x, 2000);
        ASSERT_LT(points[k].x, 11015);
        ASSERT_GE(points[k].y, 1000);
        ASSERT_LT(points[k].y, 7010);
        if (k > 0) {
            ASSERT_LT(points[k - 1].x, points[k].x) << "at " << k;
        }
    }
    // The summit: 30 right of the last rising point, at its height; the
    // first falling point 1 twip further (0 or 2 where S2 is a half twip).
    ASSERT_EQ(peak.x, points[rising - 1].x + 30);
    ASSERT_EQ(peak.y, points[rising - 1].y);
    ASSERT_GE(points[rising].x - peak.x, 0);
    ASSERT_LE(points[rising].x - peak.x, 2);

    // The ground in drawing order: left ground, one slab per rising point,
    // right ground, one slab per falling point.
    ASSERT_EQ(f.ground.size(), points.size() + 2);
    const GroundBox& left_ground = f.ground[0];
    const GroundBox& right_ground = f.ground[rising + 1];
    ASSERT_EQ(left_ground.corner1, (TwipPoint{0, 9000}));
    ASSERT_EQ(right_ground.corner1, (TwipPoint{12000, 9000}));
    ASSERT_LE(std::fabs(right_ground.corner2.x - (peak.x - 50)), 0.5f); // S2 - 50
    for (std::size_t k = 0; k < points.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "slab of point " << k);
        const GroundBox& slab = f.ground[k < rising ? k + 1 : k + 2];
        ASSERT_LE(std::fabs(slab.corner1.x - points[k].x), 0.5f + 1e-3f);
        ASSERT_LE(std::fabs(slab.corner1.y - points[k].y), 0.5f + 1e-3f);
        ASSERT_NEAR(slab.corner2.y - slab.corner1.y, 200.0f, 0.01f);
        // Rising slabs run to the rising flank's end S + W1, falling ones back to S2 - 50.
        ASSERT_EQ(slab.corner2.x, k < rising ? left_ground.corner2.x : right_ground.corner2.x);
    }
    // The left ground reaches under the whole rising flank.
    ASSERT_GE(left_ground.corner2.x, static_cast<float>(points[rising - 1].x) - 0.5f);
    ASSERT_LE(left_ground.corner2.x, static_cast<float>(peak.x) + 0.5f);

    // Each cannon's bottom meets its ground within half a twip.
    const TwipPoint green = f.cannon_place(Side::green);
    const TwipPoint red = f.cannon_place(Side::red);
    ASSERT_LE(std::fabs(green.y + 1005 - left_ground.corner2.y), 0.5f);
    ASSERT_LE(std::fabs(red.y + 990 - right_ground.corner2.y), 0.5f);
    ASSERT_EQ(green.y, 9000 - f.cannon(Side::green).y);
    ASSERT_EQ(red.y, 9000 - f.cannon(Side::red).y);
    // The green cannon stands wholly on the left ground, the red one right
    // of the last point.
    const double S = 2000 + 4000.0 * d[start - 1];
    ASSERT_GE(f.cannon(Side::green).x, 550);
    ASSERT_LE(f.cannon(Side::green).x, S - 550 + 0.5); // whole twips: S - 550 itself may round up
    ASSERT_GT(f.cannon(Side::red).x, points.back().x);
    ASSERT_LE(f.cannon(Side::red).x, 11565);
}

TEST(Battlefield, RangesHoldForEveryBattlefield)
{
    std::mt19937 engine(20040401);
    for (int round = 0; round < 3000; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        const Draws d = random_draws(engine);
        expect_in_range(make(d), d);
        if (testing::Test::HasFatalFailure())
            return;
    }
}

TEST(Battlefield, RangesHoldAtTheEndsOfTheDraws)
{
    for (float r : {0.0f, 0.5f, largest_below_one}) {
        SCOPED_TRACE(testing::Message() << "every draw " << r);
        expect_in_range(make(all(r)), all(r));
    }
}

} // namespace
} // namespace game
