// The impact test after each flight step: slope segments and craters, the
// flat ground beyond the mountain, and the enemy cannon.

#include "impact_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace game::fakes {
namespace {

using Shooter = Side; // detect for green's shot, detect2 for red's

class ImpactTest : public ImpactFixture {
protected:
    void SetUp() override
    {
        ImpactFixture::SetUp();
        rig.window.set_persistent_drawing(false);
        rig.window.clear_log();
    }

    void ball_at(std::int16_t x, std::int16_t y)
    {
        rig.state().ballx = x;
        rig.state().bally = y;
    }
};

struct StrikeCase {
    Shooter shooter;
    std::int16_t ballx;
    std::int16_t bally;
    bool struck;
};

TEST_F(ImpactTest, SegmentStruckWithinItsWindowAndDistance)
{
    // One tested segment: the line y = 6000 through vertices 2 and 3.
    // detect's window is 1970..3030, detect2's 970..2030.
    const StrikeCase cases[] = {
        {Shooter::green, 2500, 5810, true},  {Shooter::green, 2500, 5809, false},
        {Shooter::green, 2500, 6190, true},  {Shooter::green, 2500, 6191, false},
        {Shooter::green, 1970, 5810, true},  {Shooter::green, 1969, 5810, false},
        {Shooter::green, 3030, 5810, true},  {Shooter::green, 3031, 5810, false},
        {Shooter::red, 1500, 5810, true},    {Shooter::red, 1500, 6191, false},
        {Shooter::red, 970, 5810, true},     {Shooter::red, 969, 5810, false},
        {Shooter::red, 2030, 5810, true},    {Shooter::red, 2031, 5810, false},
    };
    for (const StrikeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.shooter == Shooter::green ? "detect" : "detect2") << " ball ("
                                        << c.ballx << ", " << c.bally << ")");
        land({{1000, 6000}, {2000, 6000}, {3000, 6000}}, c.shooter == Shooter::green ? 20000 : 0);
        ball_at(c.ballx, c.bally);
        rig.state().hitflag = 0;
        detect(c.shooter);
        EXPECT_EQ(rig.state().hitflag, c.struck ? 1 : 0);
        EXPECT_TRUE(rig.window.calls(Kind::message_box).empty());
    }
}

TEST_F(ImpactTest, DistanceToASlopedLine)
{
    // Slope 3/4: the root is 1.25 exactly, so (2010, 5770) lies 190 from the line.
    const StrikeCase cases[] = {
        {Shooter::green, 2010, 5770, true}, {Shooter::green, 2010, 5769, false},
        {Shooter::red, 2010, 5770, true},   {Shooter::red, 2010, 5769, false},
    };
    for (const StrikeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.shooter == Shooter::green ? "detect" : "detect2") << " bally " << c.bally);
        land({{1000, 5250}, {2000, 6000}, {2040, 6030}}, c.shooter == Shooter::green ? 20000 : 0);
        ball_at(c.ballx, c.bally);
        rig.state().hitflag = 0;
        detect(c.shooter);
        EXPECT_EQ(rig.state().hitflag, c.struck ? 1 : 0);
    }
}

TEST_F(ImpactTest, InterceptIsRoundedHalfToEven)
{
    // Through (1999, 6000) and (2001, 6001): c = 5000.5 is held as 5000, which
    // puts (2000, 5788) 189.6 from the line; 5001 or 5000.5 would put it beyond 190.
    // Through (1997, 6000) and (1999, 6001): c = 5001.5 is held as 5002, which
    // puts (2000, 6214) 189.6 from the line; 5001 or 5001.5 would not reach it.
    const struct {
        LandPoint v2, v3;
        std::int16_t bally;
    } cases[] = {
        {{1999, 6000}, {2001, 6001}, 5788},
        {{1997, 6000}, {1999, 6001}, 6214},
    };
    for (const auto& c : cases) {
        for (Shooter shooter : {Shooter::green, Shooter::red}) {
            SCOPED_TRACE(testing::Message() << (shooter == Shooter::green ? "detect" : "detect2") << " bally " << c.bally);
            land({{1000, 6000}, c.v2, c.v3}, shooter == Shooter::green ? 20000 : 0);
            ball_at(2000, c.bally);
            rig.state().hitflag = 0;
            detect(shooter);
            EXPECT_EQ(rig.state().hitflag, 1);
        }
    }
}

TEST_F(ImpactTest, SummitOffsetDividesCraterFromStop)
{
    const struct {
        Shooter shooter;
        std::int16_t ballx;
        std::int16_t peak_x;
        bool crater;
    } cases[] = {
        {Shooter::green, 2500, 2650, false}, // ballx = peak.x - 150: stop only
        {Shooter::green, 2499, 2649, false},
        {Shooter::green, 2500, 2651, true},  // one twip further left of the line
        {Shooter::green, 2500, 2000, false},
        {Shooter::red, 1500, 1650, false},   // ballx = peak.x - 150: stop only
        {Shooter::red, 1500, 1649, true},    // one twip further right of the line
        {Shooter::red, 1500, 1500, true},    // the band just left of the summit is crater ground for red
        {Shooter::red, 1500, 3000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.shooter == Shooter::green ? "detect" : "detect2") << " ballx "
                                        << c.ballx << " peak.x " << c.peak_x);
        SetUp();
        land({{1000, 6000}, {2000, 6000}, {3000, 6000}}, c.peak_x);
        const std::vector<LandPoint> before = vertices();
        ball_at(c.ballx, 5900);
        rig.state().hitflag = 0;
        detect(c.shooter);
        EXPECT_EQ(rig.state().hitflag, 1);
        EXPECT_EQ(rig.window.calls(Kind::circle).size(), c.crater ? 1u : 0u);
        EXPECT_EQ(vertices() != before, c.crater);
        EXPECT_EQ(rig.window.persistent_drawing(), c.crater);
    }
}

TEST_F(ImpactTest, CraterMovesTwoVerticesAndPaintsASkyDisc)
{
    const struct {
        Shooter shooter;
        std::int16_t ballx;
        std::vector<LandPoint> after;
    } cases[] = {
        {Shooter::green, 2500, {{1000, 6000}, {2200, 6200}, {3200, 6200}}},
        {Shooter::red, 1500, {{800, 6200}, {1800, 6200}, {3000, 6000}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shooter == Shooter::green ? "detect" : "detect2");
        SetUp();
        land({{1000, 6000}, {2000, 6000}, {3000, 6000}}, c.shooter == Shooter::green ? 20000 : 0);
        // The disc centres on the ball sprite's top-left corner, not on ballx/bally.
        rig.window.place(Control::ball, 2510.25f, 5890.75f);
        ball_at(c.ballx, 5900);
        rig.state().hitflag = 0;
        detect(c.shooter);

        EXPECT_EQ(rig.state().hitflag, 1);
        EXPECT_EQ(vertices(), c.after);
        const std::vector<WindowCall>& log = rig.window.calls();
        ASSERT_EQ(log.size(), 4u);
        EXPECT_EQ(log[0].kind, Kind::persistent_drawing);
        EXPECT_TRUE(log[0].on);
        EXPECT_EQ(log[1].kind, Kind::fill_style);
        EXPECT_EQ(log[1].fill_style, FillStyle::solid);
        EXPECT_EQ(log[2].kind, Kind::fill_colour);
        EXPECT_EQ(log[2].colour, sky_cyan);
        EXPECT_EQ(log[3].kind, Kind::circle);
        EXPECT_EQ(log[3].point1, (TwipPoint{2510.25f, 5890.75f}));
        EXPECT_EQ(log[3].value, 210.0f);
        EXPECT_EQ(log[3].colour, sky_cyan);
        EXPECT_EQ(log[3].fill_style, FillStyle::solid);
        EXPECT_EQ(log[3].fill_colour, sky_cyan);
        EXPECT_TRUE(log[3].on) << "the disc goes into the persistent picture";
    }
}

TEST_F(ImpactTest, TestsSegmentsTwoToTheOneBeforeTheLast)
{
    // Vertices 1-2 and 3-4 lie on y = 6000 and y = 8000; a leftover vertex 5
    // beyond npoints would continue y = 8000.
    const StrikeCase cases[] = {
        {Shooter::green, 1500, 5900, false}, // only the untested line 1-2 is near
        {Shooter::green, 3500, 7900, true},  // the last line, 3-4
        {Shooter::green, 4500, 7900, false}, // 4-5 lies past npoints
        {Shooter::red, 1500, 5900, false},
        {Shooter::red, 2500, 7900, true},    // segment 3: window 1970..3030, line 3-4
        {Shooter::red, 3500, 7900, false},   // segment 4 would reach it, but is not tested
    };
    for (const StrikeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.shooter == Shooter::green ? "detect" : "detect2") << " ball ("
                                        << c.ballx << ", " << c.bally << ")");
        land({{1000, 6000}, {2000, 6000}, {3000, 8000}, {4000, 8000}}, c.shooter == Shooter::green ? 20000 : 0);
        rig.state().land[5] = {5000, 8000};
        ball_at(c.ballx, c.bally);
        rig.state().hitflag = 0;
        detect(c.shooter);
        EXPECT_EQ(rig.state().hitflag, c.struck ? 1 : 0);
    }
}

TEST_F(ImpactTest, FlatGroundBeyondTheMountainIsStrict)
{
    // Terrain from x 2000 to 3000 high up; cannon bottoms at 5750 (left) and 5625 (right).
    const struct {
        Shooter shooter;
        std::int16_t ballx;
        std::int16_t bally;
        float rcanon_top;
        bool hit;
    } cases[] = {
        {Shooter::green, 3001, 5626, 4635, true},  {Shooter::green, 3001, 5625, 4635, false},
        {Shooter::green, 3000, 8000, 4635, false}, {Shooter::green, 1999, 5751, 4635, true},
        {Shooter::green, 1999, 5750, 4635, false}, {Shooter::green, 2000, 8000, 4635, false},
        {Shooter::green, 3001, 5626, 4635.5f, true}, {Shooter::green, 3001, 5625, 4635.5f, false},
        {Shooter::red, 3001, 5626, 4635, true},    {Shooter::red, 3001, 5625, 4635, false},
        {Shooter::red, 3000, 8000, 4635, false},   {Shooter::red, 1999, 5751, 4635, true},
        {Shooter::red, 1999, 5750, 4635, false},   {Shooter::red, 2000, 8000, 4635, false},
        {Shooter::red, 1999, 5626, 4635, false},   // below the right cannon's bottom, but on the left
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.shooter == Shooter::green ? "detect" : "detect2") << " ball ("
                                        << c.ballx << ", " << c.bally << ") rcanon top " << c.rcanon_top);
        land({{2000, 1000}, {2100, 1000}, {3000, 1000}}, 2500);
        rig.window.place(Control::green_cannon, -20000, 4745);
        rig.window.place(Control::red_cannon, 20000, c.rcanon_top);
        ball_at(c.ballx, c.bally);
        rig.state().hitflag = 0;
        detect(c.shooter);
        EXPECT_EQ(rig.state().hitflag, c.hit ? 1 : 0);
        EXPECT_TRUE(rig.window.calls(Kind::circle).empty());
        EXPECT_TRUE(rig.window.calls(Kind::message_box).empty());
    }
}

TEST_F(ImpactTest, EnemyCannonWithinReachOnBothAxes)
{
    // rcanon centre (8270, 4495); lcanon centre (1263, 4503).
    const struct {
        Shooter shooter;
        int dx;
        int dy;
        bool hit;
    } cases[] = {
        {Shooter::green, 0, 0, true},      {Shooter::green, 250, 250, true},   {Shooter::green, -250, -250, true},
        {Shooter::green, 250, -250, true}, {Shooter::green, 251, 0, false},    {Shooter::green, 0, 251, false},
        {Shooter::green, 250, 251, false}, {Shooter::green, -251, -250, false},
        {Shooter::red, 0, 0, true},        {Shooter::red, 250, 250, true},     {Shooter::red, -250, -250, true},
        {Shooter::red, 251, 0, false},     {Shooter::red, 0, -251, false},     {Shooter::red, -250, 251, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.shooter == Shooter::green ? "detect" : "detect2") << " offset ("
                                        << c.dx << ", " << c.dy << ")");
        Rig r; // wwf starts a new round: each case on a fresh game
        GameState& m = r.state();
        m.npoints = 3;
        m.land[1] = {4000, 1000};
        m.land[2] = {4100, 1000};
        m.land[3] = {5000, 1000};
        m.peak = {4500, 1000};
        r.window.place(Control::red_cannon, 8000, 4000);
        r.window.place(Control::green_cannon, 1000.5f, 4000.5f);
        const bool green = c.shooter == Shooter::green;
        const int cx = green ? 8270 : 1263;
        const int cy = green ? 4495 : 4503;
        m.ballx = static_cast<std::int16_t>(cx + c.dx);
        m.bally = static_cast<std::int16_t>(cy + c.dy);
        m.hitflag = 0;
        std::vector<std::string> shown_at_message;
        r.window.on_message_box = [&](std::string_view text, std::string_view title) {
            EXPECT_TRUE(title.empty());
            shown_at_message.emplace_back(text);
        };
        if (green)
            r.game.detect();
        else
            r.game.detect2();
        if (c.hit) {
            ASSERT_EQ(shown_at_message.size(), 1u);
            EXPECT_EQ(shown_at_message[0], green ? "Red is history" : "Green eats dust !");
            EXPECT_EQ(r.window.text(green ? Control::green_score : Control::red_score), "1");
            EXPECT_EQ(r.state().hitflag, 1);
            EXPECT_EQ(r.state().npoints, 155) << "the new battlefield stands when the test returns";
        } else {
            EXPECT_TRUE(shown_at_message.empty());
            EXPECT_EQ(r.state().hitflag, 0);
        }
    }
}

TEST_F(ImpactTest, NeverItsOwnCannon)
{
    land({{4000, 1000}, {4100, 1000}, {5000, 1000}}, 4500);
    rig.window.place(Control::green_cannon, 1000, 4000);
    rig.window.place(Control::red_cannon, 8000, 4000);
    ball_at(1262, 4502); // on green's own cannon
    rig.game.detect();
    ball_at(8270, 4495); // on red's own cannon
    rig.game.detect2();
    EXPECT_EQ(rig.state().hitflag, 0);
    EXPECT_TRUE(rig.window.calls(Kind::message_box).empty());
}

TEST_F(ImpactTest, EnemyTestedOnlyWhenNothingElseMatched)
{
    // A segment through the enemy's centre: struck, and the cannon is not tested.
    land({{7000, 4495}, {8000, 4495}, {9000, 4495}}, 9000);
    rig.window.place(Control::red_cannon, 8000, 4000);
    ball_at(8270, 4495);
    rig.game.detect();
    EXPECT_EQ(rig.state().hitflag, 1);
    EXPECT_TRUE(rig.window.calls(Kind::message_box).empty());

    // A short cannon: a ball within reach of its centre but below its bottom,
    // beyond the last terrain point, lands on flat ground instead.
    SetUp();
    land({{4000, 1000}, {4100, 1000}, {5000, 1000}}, 4500);
    rig.window.place(Control::red_cannon, 8000, 5000);
    rig.window.resize(Control::red_cannon, 540, 300); // centre y 5150, bottom 5300
    ball_at(8270, 5301);
    rig.state().hitflag = 0;
    rig.game.detect();
    EXPECT_EQ(rig.state().hitflag, 1);
    EXPECT_TRUE(rig.window.calls(Kind::message_box).empty());
}

// A straight slope with vertices 30 twips apart: vertex k at (2000 + 30 (k - 1), 7000 - 20 (k - 1)).
void slope(GameState& m, int count)
{
    for (int k = 1; k <= count; ++k)
        m.land[k] = {static_cast<std::int16_t>(2000 + 30 * (k - 1)), static_cast<std::int16_t>(7000 - 20 * (k - 1))};
    m.npoints = static_cast<std::int16_t>(count);
}

TEST_F(ImpactTest, SeveralSegmentsInOneCallGreen)
{
    GameState& m = rig.state();
    slope(m, 30);
    m.peak = {20000, 0};
    const std::vector<LandPoint> before = vertices();
    const int j = 10;
    ball_at(static_cast<std::int16_t>(before[j - 1].x + 10), static_cast<std::int16_t>(before[j - 1].y - 50));
    rig.game.detect();

    // Segments j-1 and j+1 struck: vertices j-1, j, j+1, j+2 moved once.
    std::vector<LandPoint> expected = before;
    for (int k : {j - 1, j, j + 1, j + 2}) {
        expected[static_cast<std::size_t>(k - 1)].x = static_cast<std::int16_t>(expected[static_cast<std::size_t>(k - 1)].x + 200);
        expected[static_cast<std::size_t>(k - 1)].y = static_cast<std::int16_t>(expected[static_cast<std::size_t>(k - 1)].y + 200);
    }
    EXPECT_EQ(vertices(), expected);
    const std::vector<WindowCall> discs = rig.window.calls(Kind::circle);
    ASSERT_EQ(discs.size(), 2u);
    EXPECT_EQ(discs[0].point1, discs[1].point1);
    EXPECT_EQ(rig.state().hitflag, 1);
}

TEST_F(ImpactTest, SeveralSegmentsInOneCallRed)
{
    GameState& m = rig.state();
    slope(m, 40);
    m.peak = {0, 0};
    const std::vector<LandPoint> before = vertices();
    const int j = 10;
    ball_at(static_cast<std::int16_t>(before[j - 1].x + 10), static_cast<std::int16_t>(before[j - 1].y - 50));
    rig.game.detect2();

    // Segments j to j+9 struck: j-1 and j+9 moved once, j to j+8 twice.
    std::vector<LandPoint> expected = before;
    auto move = [&](int k, int times) {
        LandPoint& p = expected[static_cast<std::size_t>(k - 1)];
        p.x = static_cast<std::int16_t>(p.x - 200 * times);
        p.y = static_cast<std::int16_t>(p.y + 200 * times);
    };
    move(j - 1, 1);
    for (int k = j; k <= j + 8; ++k)
        move(k, 2);
    move(j + 9, 1);
    EXPECT_EQ(vertices(), expected);
    const std::vector<WindowCall> discs = rig.window.calls(Kind::circle);
    ASSERT_EQ(discs.size(), 10u);
    for (const WindowCall& disc : discs)
        EXPECT_EQ(disc.point1, discs[0].point1);
    EXPECT_EQ(rig.state().hitflag, 1);
}

TEST_F(ImpactTest, NothingMatchedLeavesEverythingAlone)
{
    land({{1000, 6000}, {2000, 6000}, {3000, 6000}}, 2500);
    ball_at(2500, 5000);
    rig.state().hitflag = 0;
    for (Shooter shooter : {Shooter::green, Shooter::red})
        detect(shooter);
    EXPECT_EQ(rig.state().hitflag, 0);
    EXPECT_TRUE(rig.window.calls().empty());
    EXPECT_EQ(vertices(), (std::vector<LandPoint>{{1000, 6000}, {2000, 6000}, {3000, 6000}}));
}

} // namespace
} // namespace game::fakes
