// The title screen and the menu commands New, Quit and Credits.

#include "rig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace game::fakes {
namespace {

TEST(TitleScreen, AnyKeyStartsTheFirstRoundOnce)
{
    for (int key : {int{'a'}, int{'Z'}, 13, int{' '}, int{'7'}, 27}) {
        SCOPED_TRACE(testing::Message() << "key " << key);
        Rig rig;
        rig.game.on_form_key_press(key);
        EXPECT_EQ(rig.random.reseeds().size(), 1u);
        EXPECT_FALSE(rig.window.visible(Control::title));
        EXPECT_FALSE(rig.window.visible(Control::subtitle));
        EXPECT_FALSE(rig.window.visible(Control::blast));
        EXPECT_EQ(rig.state().npoints, 155);
        // The cannons now stand on the ground.
        EXPECT_EQ(rig.window.left(Control::green_cannon), 2000.0f);
        EXPECT_EQ(rig.window.top(Control::red_cannon), 4635.0f);

        rig.window.clear_log();
        rig.game.on_form_key_press(key);
        EXPECT_EQ(rig.random.reseeds().size(), 1u) << "the title is gone: keys do nothing";
        EXPECT_TRUE(rig.window.calls().empty());
    }
}

TEST(TitleScreen, ClickOnATitleLabelStartsARound)
{
    Rig rig;
    rig.game.on_intro_click();
    EXPECT_EQ(rig.random.reseeds().size(), 1u);
    EXPECT_FALSE(rig.window.visible(Control::title));
    EXPECT_FALSE(rig.window.visible(Control::subtitle));
    // No further test: a click that still arrives starts another round.
    rig.game.on_intro_click();
    EXPECT_EQ(rig.random.reseeds().size(), 2u);
}

TEST(TitleScreen, KeyWhileTheTitleIsShownDuringPlay)
{
    // A key press only looks at whether intro1 is shown.
    Rig rig;
    rig.game.generate();
    rig.window.state(Control::title).visible = true;
    rig.game.on_form_key_press('x');
    EXPECT_EQ(rig.random.reseeds().size(), 2u);
    rig.window.state(Control::title).visible = false;
    rig.window.state(Control::subtitle).visible = true;
    rig.game.on_form_key_press('x');
    EXPECT_EQ(rig.random.reseeds().size(), 2u);
}

TEST(MenuNew, ZeroesBothScoresThenStartsARound)
{
    Rig rig;
    rig.game.generate();
    rig.window.state(Control::green_score).text = "5";
    rig.window.state(Control::red_score).text = "17";
    rig.window.clear_log();
    rig.game.on_new();
    const std::vector<WindowCall>& log = rig.window.calls();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0].kind, Kind::text);
    EXPECT_EQ(log[0].control, Control::green_score);
    EXPECT_EQ(log[0].text, "0");
    EXPECT_EQ(log[1].kind, Kind::text);
    EXPECT_EQ(log[1].control, Control::red_score);
    EXPECT_EQ(log[1].text, "0");
    EXPECT_EQ(log[2].kind, Kind::persistent_drawing);
    EXPECT_EQ(rig.random.reseeds().size(), 2u);
    EXPECT_TRUE(rig.window.visible(Control::green_score));
    EXPECT_TRUE(rig.window.visible(Control::red_score));
}

TEST(MenuNew, OnTheTitleScreenStartsTheFirstRound)
{
    Rig rig;
    rig.game.on_new();
    EXPECT_EQ(rig.window.text(Control::green_score), "0");
    EXPECT_EQ(rig.window.text(Control::red_score), "0");
    EXPECT_FALSE(rig.window.visible(Control::title));
    EXPECT_EQ(rig.state().npoints, 155);
    rig.window.clear_log();
    rig.game.on_form_key_press('a');
    EXPECT_TRUE(rig.window.calls().empty());
}

TEST(MenuQuit, EndsTheProgramAtOnce)
{
    Rig rig;
    rig.game.on_quit();
    EXPECT_TRUE(rig.window.ended());
    const std::vector<WindowCall>& log = rig.window.calls();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].kind, Kind::end_program);
    EXPECT_EQ(rig.random.reseeds().size(), 0u);
}

TEST(MenuCredits, ShowsItsBoxAndChangesNothing)
{
    Rig rig;
    rig.game.generate();
    const GameState before = rig.state();
    rig.window.clear_log();
    for (int k = 0; k < 3; ++k)
        rig.game.on_credits();
    const std::vector<WindowCall>& log = rig.window.calls();
    ASSERT_EQ(log.size(), 3u);
    for (const WindowCall& call : log) {
        EXPECT_EQ(call.kind, Kind::message_box);
        EXPECT_NE(call.text.find("ZWACK PLIFF"), std::string::npos) << call.text;
        EXPECT_NE(call.text.find("tek-demo"), std::string::npos) << call.text;
        EXPECT_EQ(call.text.find('\n'), std::string::npos) << "one line";
        EXPECT_FALSE(call.title.empty());
        EXPECT_EQ(call.text, log[0].text);
        EXPECT_EQ(call.title, log[0].title);
    }
    EXPECT_EQ(rig.state().turn, before.turn);
    EXPECT_EQ(rig.state().npoints, before.npoints);
    EXPECT_EQ(rig.random.draws(), 35);
}

} // namespace
} // namespace game::fakes
