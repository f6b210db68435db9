// A new round's battlefield: the reset of the window, the 34 draws in their
// order, the terrain, the boxes drawn, the cannons, the sky and the wind.

#include "game/numbers.h"
#include "rig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace game::fakes {
namespace {

constexpr float largest_below_one = 0x1.fffffep-1f;

// What the rules make of 34 draws, worked out step by step with the
// precision each quantity has.
struct Expected {
    float windspeed = 0;
    float winddir = 0;
    std::string caption;
    std::vector<TwipPoint> sky; // Left, Top of Image1(0..11)
    double S = 0, W1 = 0, S2 = 0, W2 = 0, E = 0;
    float G = 0, H1 = 0, P = 0, H2 = 0;
    int n1 = 0;
    std::vector<std::pair<TwipPoint, TwipPoint>> boxes;
    std::vector<LandPoint> land;
    LandPoint peak;
    LandPoint canpos1, canpos2;
};

float f(double v)
{
    return static_cast<float>(v);
}

Expected expected_battlefield(const std::vector<float>& r, float lcanon_height, float rcanon_height)
{
    Expected e;
    std::size_t k = 0;
    e.windspeed = f(std::floor(50.0 * r[k++] + 20));
    e.winddir = f(3.0 * r[k++] + 1);
    e.caption = "Wind Speed " + number_text(e.windspeed) + " km per hour " + (e.winddir >= 3 ? "<---" : "--->");
    for (int n = 0; n < 12; ++n) {
        const float x = f(11000.0 * r[k++]);
        const float y = f(1500.0 * r[k++] + 7500);
        e.sky.push_back({x, 9000 - y});
    }
    e.S = 2000 + 4000.0 * r[k++];
    e.G = f(1500.0 * r[k++] + 2500);
    e.W1 = 1000 + ((8000 - (e.S - 2000)) * r[k++]) / 2;
    e.H1 = f(3000.0 * r[k++] + 1000);
    e.canpos1.x = round16(550 + r[k++] * (e.S - 1100));
    e.canpos1.y = round16(e.G + lcanon_height);
    e.P = e.G + e.H1;
    e.boxes.push_back({{0, 9000}, {f(e.S + e.W1), f(9000 - e.G)}});

    double step = 3.1415 / e.W1;
    double phase = 0;
    double d = 0;
    int i = 1;
    for (; i <= e.W1; i += 30) {
        d = (std::cos(3.1415 + phase) * e.H1 + e.H1) / 2;
        phase = phase + 30 * step;
        e.land.push_back({round16(e.S + i), round16(9000 - (e.G + d))});
        e.boxes.push_back({{f(e.S + i), f(9000 - (e.G + d))}, {f(e.S + e.W1), f(9000 - ((e.G + d) - 200))}});
    }
    e.n1 = static_cast<int>(e.land.size());
    e.peak = {round16(e.S + i), round16(9000 - (e.G + d))};
    e.S2 = e.S + i;
    const double G2 = e.G + d;

    e.W2 = 1000 + ((8000 - (e.S2 - 3000)) * r[k++]) / 2;
    const float depth = e.P - 3000.0f;
    const float scaled = r[k++] * depth;
    e.H2 = 1000.0f + scaled;
    e.boxes.push_back({{12000, 9000}, {f(e.S2 - 50), f(9000 - (G2 - e.H2))}});
    e.E = e.S2 + e.W2;
    e.canpos2.x = round16((e.E + 550) + r[k++] * (12000 - (e.E + 1500)));
    e.canpos2.y = round16((G2 - e.H2) + rcanon_height);

    step = 3.1415 / e.W2;
    phase = 0;
    for (i = 1; i <= e.W2; i += 30) {
        d = (std::cos(phase) * e.H2 - e.H2) / 2;
        phase = phase + 30 * step;
        e.land.push_back({round16(e.S2 + i), round16(9000 - (G2 + d))});
        e.boxes.push_back({{f(e.S2 + i), f(9000 - (G2 + d))}, {f(e.S2 - 50), f(9000 - ((G2 + d) - 200))}});
    }
    return e;
}

std::vector<float> all(float r)
{
    return std::vector<float>(34, r);
}

// Runs generate on `draws` (34, then the 35th for chooseside).
void generate_with(Rig& rig, std::vector<float> draws, float chooseside_draw = 0.5f)
{
    draws.push_back(chooseside_draw);
    rig.random.set_script(std::move(draws), 0.5f);
    rig.game.generate();
}

// Every sky sprite at one place: the same draw for all of them puts them there.
void expect_sky_at(const Rig& rig, float left, float top)
{
    for (int n = 0; n < sky_sprite_count; ++n) {
        EXPECT_EQ(rig.window.left(sky_sprite(n)), left);
        EXPECT_EQ(rig.window.top(sky_sprite(n)), top);
    }
}

// The window and the state hold exactly the battlefield the rules give.
void expect_battlefield(const Rig& rig, const Expected& e)
{
    const GameState& m = rig.game.state();
    EXPECT_EQ(m.windspeed, e.windspeed);
    EXPECT_EQ(m.winddir, e.winddir);
    EXPECT_EQ(rig.window.text(Control::wind_label), e.caption);
    for (int n = 0; n < sky_sprite_count; ++n) {
        SCOPED_TRACE(testing::Message() << "Image1(" << n << ")");
        EXPECT_EQ(rig.window.left(sky_sprite(n)), e.sky[static_cast<std::size_t>(n)].x);
        EXPECT_EQ(rig.window.top(sky_sprite(n)), e.sky[static_cast<std::size_t>(n)].y);
    }
    EXPECT_EQ(m.canpos[1], e.canpos1);
    EXPECT_EQ(m.canpos[2], e.canpos2);
    EXPECT_EQ(rig.window.left(Control::green_cannon), e.canpos1.x);
    EXPECT_EQ(rig.window.top(Control::green_cannon), 9000 - e.canpos1.y);
    EXPECT_EQ(rig.window.left(Control::red_cannon), e.canpos2.x);
    EXPECT_EQ(rig.window.top(Control::red_cannon), 9000 - e.canpos2.y);
    EXPECT_EQ(m.peak, e.peak);
    ASSERT_EQ(m.npoints, static_cast<int>(e.land.size()));
    for (int i = 1; i <= m.npoints; ++i) {
        SCOPED_TRACE(testing::Message() << "land(" << i << ")");
        EXPECT_EQ(m.land[i], e.land[static_cast<std::size_t>(i - 1)]);
    }
    const std::vector<WindowCall> boxes = rig.window.calls(Kind::fill_box);
    ASSERT_EQ(boxes.size(), e.boxes.size());
    for (std::size_t b = 0; b < boxes.size(); ++b) {
        SCOPED_TRACE(testing::Message() << "box " << b);
        EXPECT_EQ(boxes[b].point1, e.boxes[b].first);
        EXPECT_EQ(boxes[b].point2, e.boxes[b].second);
        EXPECT_EQ(boxes[b].colour, ground_green);
    }
}

TEST(Battlefield, EveryDrawOneHalf)
{
    Rig rig;
    generate_with(rig, all(0.5f));
    const GameState& m = rig.state();

    EXPECT_EQ(m.windspeed, 45.0f);
    EXPECT_EQ(m.winddir, 2.5f);
    EXPECT_EQ(rig.window.text(Control::wind_label), "Wind Speed 45 km per hour --->");
    expect_sky_at(rig, 5500.0f, 750.0f);
    EXPECT_EQ(m.canpos[1], (LandPoint{2000, 4255}));
    EXPECT_EQ(rig.window.left(Control::green_cannon), 2000.0f);
    EXPECT_EQ(rig.window.top(Control::green_cannon), 4745.0f);
    const std::vector<WindowCall> boxes = rig.window.calls(Kind::fill_box);
    ASSERT_EQ(boxes.size(), 1u + 84u + 1u + 71u);
    EXPECT_EQ(boxes[0].point1, (TwipPoint{0, 9000}));
    EXPECT_EQ(boxes[0].point2, (TwipPoint{6500, 5750}));
    EXPECT_EQ(m.land[1], (LandPoint{4001, 5750}));
    EXPECT_EQ(m.land[84], (LandPoint{6491, 3250}));
    EXPECT_EQ(m.peak, (LandPoint{6521, 3250}));
    // The right ground box starts 50 left of S2 = 6521, at G2 - H2 with H2 = 2375.
    EXPECT_EQ(boxes[85].point1, (TwipPoint{12000, 9000}));
    EXPECT_EQ(boxes[85].point2.x, 6471.0f);
    EXPECT_NEAR(boxes[85].point2.y, 5625.1f, 0.1f);
    EXPECT_EQ(m.canpos[2], (LandPoint{10120, 4365}));
    EXPECT_EQ(rig.window.left(Control::red_cannon), 10120.0f);
    EXPECT_EQ(rig.window.top(Control::red_cannon), 4635.0f);
    EXPECT_EQ(m.land[85], (LandPoint{6522, 3250}));
    EXPECT_EQ(m.land[155], (LandPoint{8622, 5625}));
    EXPECT_EQ(m.npoints, 155);

    const Expected e = expected_battlefield(all(0.5f), 1005, 990);
    EXPECT_EQ(e.W2, 2119.75);
    EXPECT_EQ(e.H2, 2375.0f);
    EXPECT_EQ(e.n1, 84);
    expect_battlefield(rig, e);
}

TEST(Battlefield, EveryDrawZeroGivesTheSmallestCount)
{
    Rig rig;
    generate_with(rig, all(0.0f));
    const GameState& m = rig.state();

    EXPECT_EQ(m.windspeed, 20.0f);
    EXPECT_EQ(m.winddir, 1.0f);
    EXPECT_EQ(rig.window.text(Control::wind_label), "Wind Speed 20 km per hour --->");
    expect_sky_at(rig, 0.0f, 1500.0f);
    EXPECT_EQ(m.canpos[1], (LandPoint{550, 3505}));
    EXPECT_EQ(m.land[1].x, 2001);
    EXPECT_EQ(m.land[34].x, 2991);
    EXPECT_EQ(m.peak, (LandPoint{3021, 5500}));
    EXPECT_EQ(m.canpos[2], (LandPoint{4571, 3490}));
    EXPECT_EQ(m.land[35].x, 3022);
    EXPECT_EQ(m.npoints, 68);
    const std::vector<WindowCall> boxes = rig.window.calls(Kind::fill_box);
    ASSERT_EQ(boxes.size(), 1u + 34u + 1u + 34u);
    EXPECT_EQ(boxes[0].point2, (TwipPoint{3000, 6500}));

    const Expected e = expected_battlefield(all(0.0f), 1005, 990);
    EXPECT_EQ(e.W1, 1000.0);
    EXPECT_EQ(e.W2, 1000.0);
    EXPECT_EQ(e.H2, 1000.0f);
    expect_battlefield(rig, e);
}

TEST(Battlefield, LargestDrawBelowOneStaysInRange)
{
    Rig rig;
    generate_with(rig, all(largest_below_one));
    const GameState& m = rig.state();

    EXPECT_EQ(m.windspeed, 69.0f);
    EXPECT_LT(m.winddir, 4.0f);
    EXPECT_EQ(rig.window.text(Control::wind_label), "Wind Speed 69 km per hour <---");
    for (int n = 0; n < sky_sprite_count; ++n) {
        EXPECT_EQ(rig.window.top(sky_sprite(n)), 0.0f);
        EXPECT_LT(rig.window.left(sky_sprite(n)), 11000.0f);
    }
    EXPECT_LE(m.npoints, 267);
    EXPECT_GE(m.npoints, 68);
    for (int i = 2; i <= m.npoints; ++i)
        EXPECT_LT(m.land[i - 1].x, m.land[i].x) << "at " << i;
    EXPECT_LT(m.land[m.npoints].x, 11015);
    EXPECT_LT(m.canpos[2].x, 11565);
    expect_battlefield(rig, expected_battlefield(all(largest_below_one), 1005, 990));
}

TEST(Battlefield, WindDirectionFromThreeBlowsLeft)
{
    const struct {
        float draw;
        float winddir;
        const char* arrow;
    } cases[] = {
        {0x1.555556p-1f, 3.0f, "<---"}, // 2/3 rounded up: 3 exactly
        {0x1.555552p-1f, 0x1.7ffffep+1f, "--->"}, // the largest direction below 3
        {largest_below_one, 0x1.fffffep+1f, "<---"},
        {0.0f, 1.0f, "--->"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "draw " << c.draw);
        Rig rig;
        std::vector<float> draws = all(0.5f);
        draws[1] = c.draw;
        generate_with(rig, draws);
        EXPECT_EQ(rig.state().winddir, c.winddir);
        EXPECT_EQ(rig.window.text(Control::wind_label), std::string("Wind Speed 45 km per hour ") + c.arrow);
    }
}

TEST(Battlefield, RisingFlankIncludesAPointExactlyAtItsWidth)
{
    // Draws 27 and 29 chosen so that W1 comes out as 1021 exactly, or just below.
    const float s_draw = 0x1.88cfdcp-2f;
    const double S = 2000 + 4000.0 * s_draw;
    const struct {
        float w_draw;
        double W1;
        int n1;
        int next_i;
    } cases[] = {
        {0x1.a9b7c4p-8f, 1021.0, 35, 1051},
        {0x1.a9b7c2p-8f, -1, 34, 1021}, // the next float down: W1 a hair below 1021
        {static_cast<float>(41.8 / (8000 - (S - 2000))), -1, 34, 1021}, // W1 about 1020.9
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "draw 29 " << c.w_draw);
        std::vector<float> draws = all(0.5f);
        draws[26] = s_draw;
        draws[28] = c.w_draw;
        const Expected e = expected_battlefield(draws, 1005, 990);
        if (c.W1 > 0) {
            ASSERT_EQ(e.W1, c.W1);
        } else {
            ASSERT_LT(e.W1, 1021.0);
            ASSERT_GT(e.W1, 1020.8);
        }
        Rig rig;
        generate_with(rig, draws);
        const GameState& m = rig.state();
        EXPECT_EQ(m.land[c.n1].x, round16(S + c.next_i - 30));
        EXPECT_EQ(m.peak.x, round16(S + c.next_i));
        EXPECT_EQ(m.land[c.n1 + 1].x, round16(S + c.next_i + 1));
        expect_battlefield(rig, e);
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
        std::vector<float> draws = all(0.5f);
        draws[26] = c.s_draw;
        const Expected e = expected_battlefield(draws, 1005, 990);
        Rig rig;
        generate_with(rig, draws);
        const GameState& m = rig.state();
        EXPECT_EQ(m.peak.x, c.peak_x);
        EXPECT_EQ(m.land[e.n1 + 1].x, c.first_falling_x);
        for (int i = 2; i <= m.npoints; ++i)
            EXPECT_LT(m.land[i - 1].x, m.land[i].x) << "at " << i;
        expect_battlefield(rig, e);
    }
}

TEST(Battlefield, ResetsTheWindowFirstInItsOrder)
{
    Rig rig;
    rig.window.set_persistent_drawing(false);
    rig.window.clear_log();
    int draws_at_reseed = -1;
    rig.random.on_reseed = [&](float) {
        draws_at_reseed = rig.random.draws();
        rig.window.note("reseed");
    };
    rig.game.generate();

    const std::vector<WindowCall>& log = rig.window.calls();
    ASSERT_GE(log.size(), 14u);
    EXPECT_EQ(log[0].kind, Kind::persistent_drawing);
    EXPECT_TRUE(log[0].on);
    EXPECT_EQ(log[1].kind, Kind::note);
    EXPECT_EQ(log[1].text, "reseed");
    EXPECT_EQ(draws_at_reseed, 0);
    EXPECT_EQ(log[2].kind, Kind::clear_surface);
    const Control hidden[] = {Control::title, Control::subtitle, Control::ball, Control::blast,
                              Control::green_panel, Control::red_panel, Control::explosion};
    for (std::size_t h = 0; h < std::size(hidden); ++h) {
        SCOPED_TRACE(testing::Message() << "hide " << h);
        EXPECT_EQ(log[3 + h].kind, Kind::visible);
        EXPECT_EQ(log[3 + h].control, hidden[h]);
        EXPECT_FALSE(log[3 + h].on);
    }
    const std::pair<Control, const char*> texts[] = {
        {Control::green_angle, "20"}, {Control::red_angle, "20"}, {Control::green_velocity, "50"}, {Control::red_velocity, "50"}};
    for (std::size_t t = 0; t < std::size(texts); ++t) {
        SCOPED_TRACE(testing::Message() << "text " << t);
        EXPECT_EQ(log[10 + t].kind, Kind::text);
        EXPECT_EQ(log[10 + t].control, texts[t].first);
        EXPECT_EQ(log[10 + t].text, texts[t].second);
    }
    EXPECT_EQ(rig.window.calls(Kind::persistent_drawing).size(), 1u);
    EXPECT_EQ(rig.window.calls(Kind::clear_surface).size(), 1u);
}

TEST(Battlefield, PlacesEachSkySpriteTopThenLeft)
{
    Rig rig;
    std::vector<float> draws = all(0.5f);
    for (int n = 0; n < 12; ++n) {
        draws[static_cast<std::size_t>(2 + 2 * n)] = static_cast<float>(n) / 16;     // X
        draws[static_cast<std::size_t>(3 + 2 * n)] = static_cast<float>(11 - n) / 16; // Y
    }
    generate_with(rig, draws);
    std::vector<WindowCall> moves;
    for (const WindowCall& call : rig.window.calls())
        if ((call.kind == Kind::left || call.kind == Kind::top) && call.control >= sky_sprite(0))
            moves.push_back(call);
    ASSERT_EQ(moves.size(), 24u);
    for (int n = 0; n < 12; ++n) {
        SCOPED_TRACE(testing::Message() << "Image1(" << n << ")");
        const WindowCall& top = moves[static_cast<std::size_t>(2 * n)];
        const WindowCall& left = moves[static_cast<std::size_t>(2 * n + 1)];
        EXPECT_EQ(top.kind, Kind::top);
        EXPECT_EQ(top.control, sky_sprite(n));
        EXPECT_EQ(top.value, 9000 - (1500.0f * static_cast<float>(11 - n) / 16 + 7500));
        EXPECT_EQ(left.kind, Kind::left);
        EXPECT_EQ(left.control, sky_sprite(n));
        EXPECT_EQ(left.value, 11000.0f * static_cast<float>(n) / 16);
    }
}

TEST(Battlefield, TakesThirtyFourDrawsAndChoosesideTheThirtyFifth)
{
    // Draw 35 alone decides the turn: 0 gives green (1), the rest red (2.5).
    Rig rig;
    generate_with(rig, all(0.5f), 0.0f);
    EXPECT_EQ(rig.random.draws(), 35);
    EXPECT_EQ(rig.state().turn, 1.0f);
    EXPECT_TRUE(rig.window.visible(Control::green_panel));
    EXPECT_FALSE(rig.window.visible(Control::red_panel));
    expect_battlefield(rig, expected_battlefield(all(0.5f), 1005, 990));

    std::vector<float> draws = all(0.0f);
    draws[33] = 0.5f; // the red cannon's draw is the 34th
    Rig second;
    generate_with(second, draws, 0.0f);
    EXPECT_EQ(second.random.draws(), 35);
    EXPECT_EQ(second.state().turn, 1.0f);
    expect_battlefield(second, expected_battlefield(draws, 1005, 990));
}

TEST(Battlefield, ReseedsFromTheTimeOfDay)
{
    Rig rig;
    rig.clock.set_time_of_day(86399.96f);
    rig.game.generate();
    rig.clock.set_time_of_day(12.5f);
    rig.game.generate();
    EXPECT_EQ(rig.random.reseeds(), (std::vector<float>{86399.96f, 12.5f}));
}

TEST(Battlefield, LeavesScoresShotStateAndOtherControlsAlone)
{
    Rig rig;
    rig.window.state(Control::green_score).text = "7";
    rig.window.state(Control::red_score).text = "x";
    rig.state().hitflag = 0;
    rig.state().ballx = 1234;
    rig.state().bally = -77;
    rig.window.state(Control::green_cannon).visible = false; // not touched, whatever it was
    rig.game.generate();
    EXPECT_EQ(rig.window.text(Control::green_score), "7");
    EXPECT_EQ(rig.window.text(Control::red_score), "x");
    EXPECT_EQ(rig.state().ballx, 1234);
    EXPECT_EQ(rig.state().bally, -77);
    EXPECT_FALSE(rig.window.visible(Control::green_cannon));
    EXPECT_TRUE(rig.window.visible(Control::red_cannon));
    EXPECT_TRUE(rig.window.visible(Control::wind_label));
    EXPECT_TRUE(rig.window.visible(Control::green_score));
    EXPECT_TRUE(rig.window.visible(Control::red_score));
    EXPECT_TRUE(rig.window.calls(Kind::visible, Control::green_cannon).empty());
    EXPECT_TRUE(rig.window.calls(Kind::visible, Control::wind_label).empty());
    // Exactly one input panel is shown.
    EXPECT_NE(rig.window.visible(Control::green_panel), rig.window.visible(Control::red_panel));
}

TEST(Battlefield, SecondRoundReplacesTheFirst)
{
    Rig rig;
    generate_with(rig, all(largest_below_one));
    const int first_count = rig.state().npoints;
    ASSERT_GT(first_count, 68);
    std::vector<LandPoint> first;
    for (int i = 1; i <= first_count; ++i)
        first.push_back(rig.state().land[i]);
    rig.state().land[first_count + 1] = {-5, -6}; // beyond every battlefield

    rig.window.clear_log();
    generate_with(rig, all(0.0f));
    EXPECT_EQ(rig.state().npoints, 68);
    for (int i = 69; i <= first_count; ++i)
        EXPECT_EQ(rig.state().land[i], first[static_cast<std::size_t>(i - 1)]) << "leftover " << i;
    EXPECT_EQ(rig.state().land[first_count + 1], (LandPoint{-5, -6}));
    // The surface was cleared before the new ground: only the second battlefield remains.
    ASSERT_EQ(rig.window.picture().size(), 70u);
    expect_battlefield(rig, expected_battlefield(all(0.0f), 1005, 990));
    EXPECT_EQ(rig.window.calls(Kind::clear_surface).size(), 1u);
}

TEST(Battlefield, BoxesStayGroundGreenUnderACraterFill)
{
    Rig rig;
    rig.window.set_fill_style(FillStyle::solid);
    rig.window.set_fill_colour(sky_cyan);
    rig.game.generate();
    const std::vector<WindowCall>& picture = rig.window.picture();
    ASSERT_FALSE(picture.empty());
    for (const WindowCall& box : picture) {
        EXPECT_EQ(box.kind, Kind::fill_box);
        EXPECT_EQ(box.colour, ground_green);
    }
}

TEST(Battlefield, CannonHeightsSetTheirTops)
{
    Rig rig;
    rig.window.resize(Control::green_cannon, 525, 1000.4f);
    rig.window.resize(Control::red_cannon, 540, 0.5f);
    generate_with(rig, all(0.5f));
    const Expected e = expected_battlefield(all(0.5f), 1000.4f, 0.5f);
    EXPECT_EQ(e.canpos1.y, 4250); // 3250 + 1000.4 in single precision
    expect_battlefield(rig, e);

    // G = 3592.5 - 2^-12: G + 1005 is 4597.49975... exactly, but 4597.5 in
    // single precision, which rounds to the even 4598.
    Rig second;
    std::vector<float> draws = all(0.5f);
    draws[27] = 0x1.74e814p-1f;
    generate_with(second, draws);
    EXPECT_EQ(second.state().canpos[1].y, 4598);
    EXPECT_EQ(second.window.top(Control::green_cannon), 4402.0f);
    expect_battlefield(second, expected_battlefield(draws, 1005, 990));
}

// Draws from a fixed generator, with the ends of the range mixed in.
std::vector<float> random_draws(std::mt19937& engine)
{
    std::vector<float> draws;
    for (int k = 0; k < 34; ++k) {
        const std::uint32_t bits = engine();
        float r = static_cast<float>(bits >> 8) * 0x1p-24f;
        if ((bits & 0x3f) == 0)
            r = 0.0f;
        else if ((bits & 0x3f) == 1)
            r = largest_below_one;
        draws.push_back(r);
    }
    return draws;
}

TEST(Battlefield, RangesHoldForEveryBattlefield)
{
    std::mt19937 engine(20040401);
    for (int round = 0; round < 3000; ++round) {
        const std::vector<float> draws = random_draws(engine);
        Rig rig;
        generate_with(rig, draws);
        const GameState& m = rig.state();
        const Expected e = expected_battlefield(draws, 1005, 990);
        SCOPED_TRACE(testing::Message() << "round " << round);

        ASSERT_EQ(m.windspeed, std::floor(m.windspeed));
        ASSERT_GE(m.windspeed, 20.0f);
        ASSERT_LE(m.windspeed, 69.0f);
        ASSERT_GE(m.winddir, 1.0f);
        ASSERT_LT(m.winddir, 4.0f);
        for (int n = 0; n < sky_sprite_count; ++n) {
            ASSERT_GE(rig.window.left(sky_sprite(n)), 0.0f);
            ASSERT_LT(rig.window.left(sky_sprite(n)), 11000.0f);
            ASSERT_GE(rig.window.top(sky_sprite(n)), 0.0f);
            ASSERT_LE(rig.window.top(sky_sprite(n)), 1500.0f);
        }
        ASSERT_GE(m.npoints, 68);
        ASSERT_LE(m.npoints, 267);
        int rising = 0;
        for (int i = 1; i <= m.npoints; ++i) {
            ASSERT_GT(m.land[i].x, 2000);
            ASSERT_LT(m.land[i].x, 11015);
            ASSERT_GE(m.land[i].y, 1000);
            ASSERT_LT(m.land[i].y, 7010);
            if (i > 1) {
                ASSERT_LT(m.land[i - 1].x, m.land[i].x) << "at " << i;
            }
            if (m.land[i].x < m.peak.x)
                ++rising;
        }
        ASSERT_GE(rising, 34);
        ASSERT_LE(rising, 167);
        ASSERT_GE(m.npoints - rising, 34);
        ASSERT_LE(m.npoints - rising, 167);
        ASSERT_EQ(m.peak.x, m.land[rising].x + 30);
        ASSERT_EQ(m.peak.y, m.land[rising].y);
        ASSERT_GE(m.land[rising + 1].x - m.peak.x, 0);
        ASSERT_LE(m.land[rising + 1].x - m.peak.x, 2);
        ASSERT_GE(m.canpos[1].x, 550);
        ASSERT_LE(m.canpos[1].x, e.S - 550 + 0.5); // whole twips: S - 550 itself may round up
        ASSERT_GT(m.canpos[2].x, m.land[m.npoints].x);
        ASSERT_LE(m.canpos[2].x, 11565);
        // The cannons' bottom edges meet their ground levels within half a twip.
        ASSERT_LE(std::fabs(rig.window.top(Control::green_cannon) + 1005 - (9000 - e.G)), 0.5);
        expect_battlefield(rig, e);
        if (testing::Test::HasFailure())
            return;
    }
}

} // namespace
} // namespace game::fakes
