// A new round in the window: the old picture cleared, the title, ball,
// sprites and panels hidden, the entries reset, the battlefield of the 34
// draws drawn and placed, and the 35th draw picking the starting side.

#include "game/layout.h"
#include "rig.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace game {
namespace {

using testing_rig::Kind;
using testing_rig::Rig;

// A full set of battlefield draws with a single value, so that one number settles the whole
// battlefield. The draw for the starting side is not among them.
std::array<float, battlefield_draw_count> all(float r)
{
    std::array<float, battlefield_draw_count> d{};
    d.fill(r);
    return d;
}

// A round from the random source, on `draws` and then `side_draw` for the
// starting side.
void start_with(Rig& rig, const std::array<float, battlefield_draw_count>& draws, float side_draw = 0.5f)
{
    std::vector<float> script(draws.begin(), draws.end());
    script.push_back(side_draw);
    rig.random.set_script(script, 0.5f);
    rig.game.on_title_click();
}

// The window shows exactly `field`: its ground boxes in order on a cleared
// surface, the wind, the sky sprites and the cannons at its places.
void expect_shown(const Rig& rig, const Battlefield& field)
{
    EXPECT_EQ(rig.window.text(Control::wind_label), wind_caption(field.wind));
    const std::vector<test::WindowCall>& picture = rig.window.picture();
    // The sizes must agree before the loop uses one index for both lists. This also catches boxes
    // left over from an earlier round. A failed assertion leaves only this helper; the calling
    // test goes on.
    ASSERT_EQ(picture.size(), field.ground.size());
    for (std::size_t k = 0; k < picture.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "box " << k);
        EXPECT_EQ(picture[k].kind, Kind::fill_box);
        EXPECT_EQ(picture[k].point1, field.ground[k].corner1);
        EXPECT_EQ(picture[k].point2, field.ground[k].corner2);
        EXPECT_EQ(picture[k].colour, ground_green);
    }
    for (int n = 0; n < sky_sprite_count; ++n) {
        SCOPED_TRACE(testing::Message() << "sky " << n);
        // The place is checked twice, in the window and in the game's own account of it, because
        // the two are kept apart and must not drift.
        EXPECT_EQ(rig.window.place(sky_sprite(n)), field.sky[static_cast<std::size_t>(n)]);
        EXPECT_EQ(rig.game.place(sky_sprite(n)), field.sky[static_cast<std::size_t>(n)]);
    }
    for (Side side : {Side::green, Side::red}) {
        const Control cannon = controls_of(side).cannon;
        EXPECT_EQ(rig.window.place(cannon), field.cannon_place(side));
        EXPECT_EQ(rig.game.place(cannon), field.cannon_place(side));
    }
}

TEST(RoundStart, ShowsTheBattlefieldOfItsDraws)
{
    // The middle and both ends of the range of a draw: the last value is 1 - 2^-24, the largest
    // float below 1.
    for (float r : {0.5f, 0.0f, 0x1.fffffep-1f}) {
        SCOPED_TRACE(testing::Message() << "every draw " << r);
        Rig rig;
        start_with(rig, all(r));
        // Built straight from the same draws, without a game or a window. 1005 and 990 are the
        // heights of the green and the red cannon, which the placing of the cannons depends on.
        const Battlefield expected = make_battlefield(all(r), {1005, 990});
        EXPECT_EQ(rig.round().battlefield.terrain, expected.terrain);
        EXPECT_EQ(rig.round().battlefield.wind, expected.wind);
        expect_shown(rig, expected);
    }
    // The worked battlefield, as the player sees it.
    Rig rig;
    // Fixed numbers this time. The loop above compares the window with make_battlefield and would
    // follow a change in it; these values would not.
    start_with(rig, all(0.5f));
    EXPECT_EQ(rig.window.text(Control::wind_label), "Wind Speed 45 km per hour --->");
    EXPECT_EQ(rig.window.place(Control::green_cannon), (TwipPoint{2000, 4745}));
    EXPECT_EQ(rig.window.place(Control::red_cannon), (TwipPoint{10120, 4635}));
    EXPECT_EQ(rig.window.picture().size(), 157u);
}

TEST(RoundStart, ResetsTheWindowFirst)
{
    Rig rig;
    rig.window.set_persistent_drawing(false);
    // A disc, not a box, so the check of the picture further down can tell it from the new ground.
    rig.window.fill_disc({100, 100}, 210, sky_cyan); // a crater of the last round
    for (Control c : {Control::ball, Control::blast, Control::explosion, Control::green_panel, Control::red_panel})
        rig.window.set_visible(c, true);
    // 77 differs from both starting entries, 20 and 50, so a box that was not reset shows up.
    for (Control c : {Control::green_angle, Control::red_angle, Control::green_velocity, Control::red_velocity})
        rig.window.type(c, "77");
    // Stays -1 if the round never reseeds, which fails the comparison with 0 below just as a late
    // reseed would.
    int draws_at_reseed = -1;
    rig.random.on_reseed = [&](float) { draws_at_reseed = rig.random.draws(); };
    // Just short of the 86400 seconds of a day. The seed must be this reading as it stands,
    // neither rounded nor wrapped to 0.
    rig.clock.set_time_of_day(86399.96f);
    // A side draw of 0.0 picks green, which is why the red panel is among the controls expected to
    // be hidden.
    start_with(rig, all(0.5f), 0.0f);

    EXPECT_TRUE(rig.window.persistent_drawing()) << "the boxes go into the persistent picture";
    // Comparing the whole list also proves that the round reseeded exactly once.
    EXPECT_EQ(rig.random.reseeds(), (std::vector<float>{86399.96f}));
    EXPECT_EQ(draws_at_reseed, 0) << "reseeded before the first draw";
    for (const test::WindowCall& call : rig.window.picture())
        EXPECT_EQ(call.kind, Kind::fill_box) << "the old picture is gone";
    for (Control c : {Control::title, Control::subtitle, Control::ball, Control::blast, Control::explosion,
                      Control::red_panel})
        EXPECT_FALSE(rig.window.visible(c)) << "control " << static_cast<int>(c);
    EXPECT_TRUE(rig.window.visible(Control::green_panel)) << "the 35th draw picked green";
    EXPECT_EQ(rig.window.text(Control::green_angle), "20");
    EXPECT_EQ(rig.window.text(Control::red_angle), "20");
    EXPECT_EQ(rig.window.text(Control::green_velocity), "50");
    EXPECT_EQ(rig.window.text(Control::red_velocity), "50");
    EXPECT_TRUE(rig.state().round_started);
}

TEST(RoundStart, ThirtyFourDrawsThenTheStartingSide)
{
    // The two draws fall on either side of the choice: 0.0 gives green and 0.5 gives red.
    const struct {
        float side_draw;
        Side turn;
        Control panel;
    } cases[] = {{0.0f, Side::green, Control::green_panel}, {0.5f, Side::red, Control::red_panel}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "35th draw " << c.side_draw);
        Rig rig;
        // The 34th draw places the red cannon, the 35th alone picks the side.
        std::array<float, battlefield_draw_count> draws = all(0.0f);
        // Set apart from the other draws so that a mix-up shows: if the 34th draw picked the side,
        // the case with a 35th draw of 0.0 would give red instead of green.
        draws[33] = 0.5f;
        start_with(rig, draws, c.side_draw);
        // 34 for the battlefield and one for the side. A further draw would shift the random
        // sequence for whatever draws next.
        EXPECT_EQ(rig.random.draws(), 35);
        EXPECT_EQ(rig.round().turn, c.turn);
        EXPECT_TRUE(rig.window.visible(c.panel));
        EXPECT_EQ(rig.round().battlefield.cannon(Side::red), make_battlefield(draws, {1005, 990}).cannon(Side::red));
    }
}

TEST(RoundStart, AHandedRoundShowsAsTheSameRoundDrawn)
{
    for (Side side : {Side::green, Side::red}) {
        SCOPED_TRACE(testing::Message() << "green starts " << (side == Side::green));
        const RoundDraws draws = test::round_draws(all(0.5f), side);
        Rig drawn;
        drawn.random.set_script({draws.begin(), draws.end()});
        drawn.game.on_title_click();
        Rig handed;
        handed.game.start_round(make_round(7, draws));

        EXPECT_TRUE(handed.window.calls() == drawn.window.calls()) << "every call the same, in the same order";
        EXPECT_EQ(handed.random.draws(), 0);
        EXPECT_TRUE(handed.random.reseeds().empty());
        EXPECT_EQ(handed.round().number, 1) << "the game numbers its rounds itself";
        EXPECT_EQ(handed.round().turn, side);
        EXPECT_EQ(handed.round().battlefield.terrain, drawn.round().battlefield.terrain);
        EXPECT_TRUE(handed.state().round_started);
    }
}

TEST(RoundStart, TheRoundsCannonsStandWhereTheirSprites)
{
    Rig rig;
    // The round's cannon boxes and the sprites' boxes are held separately, and a shot is worked
    // out on the round's. The comparison is repeated after each way a round can come about: none
    // yet, drawn and handed.
    const auto expect_cannons_on_sprites = [&] {
        for (Side side : {Side::green, Side::red})
            EXPECT_EQ(rig.round().cannons.of(side), rig.game.sprite_box(controls_of(side).cannon));
    };
    // Before the first round: where the window opens with them.
    EXPECT_EQ(rig.round().number, 0);
    EXPECT_EQ(rig.round().cannons.green, (SpriteBox{3495, 4320, 525, 1005}));
    expect_cannons_on_sprites();
    start_with(rig, all(0.5f));
    // Left, top, width and height. The tops differ with the ground and the heights: green's lower
    // edge is at 4745 + 1005 = 5750, red's at 4635 + 990 = 5625.
    EXPECT_EQ(rig.round().cannons.green, (SpriteBox{2000, 4745, 525, 1005}));
    EXPECT_EQ(rig.round().cannons.red, (SpriteBox{10120, 4635, 540, 990}));
    expect_cannons_on_sprites();
    // The handed round is the second one, after the drawn one, so both ways of starting must
    // advance the same count.
    rig.game.start_round(test::round_on(make_battlefield(all(0.0f), cannon_heights()), Side::red));
    EXPECT_EQ(rig.round().number, 2);
    expect_cannons_on_sprites();
}

TEST(RoundStart, LeavesScoresAndCannonVisibilityAlone)
{
    Rig rig;
    rig.window.set_text(Control::green_score, "7");
    rig.window.set_text(Control::red_score, "x");
    rig.window.set_visible(Control::green_cannon, false);
    rig.window.clear_log();
    rig.game.on_title_click();
    EXPECT_EQ(rig.window.text(Control::green_score), "7");
    EXPECT_EQ(rig.window.text(Control::red_score), "x");
    EXPECT_FALSE(rig.window.visible(Control::green_cannon));
    EXPECT_TRUE(rig.window.calls(Kind::visible, Control::green_cannon).empty());
    EXPECT_TRUE(rig.window.calls(Kind::visible, Control::wind_label).empty());
    EXPECT_TRUE(rig.window.visible(Control::green_score));
    EXPECT_TRUE(rig.window.visible(Control::red_score));
    EXPECT_NE(rig.window.visible(Control::green_panel), rig.window.visible(Control::red_panel))
        << "exactly one input panel";
}

TEST(RoundStart, SecondRoundReplacesTheFirst)
{
    Rig rig;
    // Starts with the draws that give many ground boxes, 169, so that boxes left behind would
    // spoil the exact count and order that expect_shown asks for after the second round.
    start_with(rig, all(0x1.fffffep-1f));
    ASSERT_EQ(rig.window.picture().size(), 169u);
    start_with(rig, all(0.0f));
    EXPECT_EQ(rig.round().battlefield.terrain.points.size(), 68u);
    expect_shown(rig, make_battlefield(all(0.0f), {1005, 990}));
    // One reseed for each round started, not one for the whole game.
    EXPECT_EQ(rig.random.reseeds().size(), 2u);
}

} // namespace
} // namespace game
