// The title screen's key and click, and the menu commands New, Quit and
// Credits, as the player sees them in the window.

#include "rig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace game {
namespace {

using testing_rig::Kind;
using testing_rig::Rig;

// The key starts a round only while the title is up, unlike a click on the title, which starts one
// each time it arrives.
TEST(TitleScreen, AKeyStartsTheFirstRoundOnly)
{
    Rig rig;
    rig.game.on_window_key();
    // Each round start reseeds the random source once, so the number of reseeds counts the rounds
    // started.
    EXPECT_EQ(rig.random.reseeds().size(), 1u);
    EXPECT_FALSE(rig.window.visible(Control::title));
    EXPECT_FALSE(rig.window.visible(Control::subtitle));
    EXPECT_FALSE(rig.window.visible(Control::blast));
    EXPECT_EQ(rig.round().battlefield.terrain.points.size(), 155u);
    // The cannons now stand on the ground.
    EXPECT_EQ(rig.window.place(Control::green_cannon), (TwipPoint{2000, 4745}));
    // The window opens with the cannons at 3495, 4320 and 8040, 4335, so these places prove that
    // the round moved both.
    EXPECT_EQ(rig.window.place(Control::red_cannon), (TwipPoint{10120, 4635}));

    // The log still holds the first round's calls. Emptying it lets an empty log prove that the
    // second key changed nothing, since reads of the window aren't logged.
    rig.window.clear_log();
    rig.game.on_window_key();
    EXPECT_EQ(rig.random.reseeds().size(), 1u) << "the title is gone: keys do nothing";
    EXPECT_TRUE(rig.window.calls().empty());
}

TEST(TitleScreen, AClickOnTheTitleStartsARound)
{
    Rig rig;
    rig.game.on_title_click();
    EXPECT_EQ(rig.random.reseeds().size(), 1u);
    EXPECT_FALSE(rig.window.visible(Control::title));
    EXPECT_FALSE(rig.window.visible(Control::subtitle));
    // A click that still arrives starts another round.
    rig.game.on_title_click();
    EXPECT_EQ(rig.random.reseeds().size(), 2u);
}

TEST(MenuNew, ZeroesBothScoresAndStartsARound)
{
    Rig rig;
    rig.game.on_title_click();
    rig.window.set_text(Control::green_score, "5");
    rig.window.set_text(Control::red_score, "17");
    rig.window.clear_log();
    ASSERT_EQ(rig.game.apply(NewGame{}), Applied::done);
    EXPECT_EQ(rig.window.text(Control::green_score), "0");
    EXPECT_EQ(rig.window.text(Control::red_score), "0");
    EXPECT_EQ(rig.random.reseeds().size(), 2u);
    EXPECT_EQ(rig.window.calls(Kind::clear_surface).size(), 1u);
    EXPECT_TRUE(rig.window.visible(Control::green_score));
    EXPECT_TRUE(rig.window.visible(Control::red_score));
    EXPECT_NE(rig.window.visible(Control::green_panel), rig.window.visible(Control::red_panel));
}

TEST(MenuNew, OnTheTitleScreenStartsTheFirstRound)
{
    Rig rig;
    ASSERT_EQ(rig.game.apply(NewGame{}), Applied::done);
    EXPECT_EQ(rig.window.text(Control::green_score), "0");
    EXPECT_EQ(rig.window.text(Control::red_score), "0");
    EXPECT_FALSE(rig.window.visible(Control::title));
    EXPECT_EQ(rig.round().battlefield.terrain.points.size(), 155u);
    rig.window.clear_log();
    rig.game.on_window_key();
    EXPECT_TRUE(rig.window.calls().empty()) << "the title screen is gone";
}

TEST(MenuQuit, EndsTheProgramAtOnce)
{
    Rig rig;
    rig.game.quit();
    EXPECT_EQ(rig.game.waiting(), Waiting::ended);
    EXPECT_TRUE(rig.window.ended());
    const std::vector<test::WindowCall>& log = rig.window.calls();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].kind, Kind::end_program);
    EXPECT_EQ(rig.random.reseeds().size(), 0u);
}

TEST(MenuCredits, ShowsItsBoxAndChangesNothing)
{
    Rig rig;
    rig.game.on_title_click();
    const Side turn = rig.round().turn;
    const Terrain terrain = rig.round().battlefield.terrain;
    rig.window.clear_log();
    for (int k = 0; k < 3; ++k)
        rig.game.show_credits();
    const std::vector<test::WindowCall>& log = rig.window.calls();
    ASSERT_EQ(log.size(), 3u);
    for (const test::WindowCall& call : log) {
        EXPECT_EQ(call.kind, Kind::message_box);
        EXPECT_NE(call.text.find("ZWACK PLIFF"), std::string::npos) << call.text;
        EXPECT_NE(call.text.find("tek-demo"), std::string::npos) << call.text;
        EXPECT_EQ(call.text.find('\n'), std::string::npos) << "one line";
        EXPECT_FALSE(call.title.empty());
        EXPECT_EQ(call.text, log[0].text);
        EXPECT_EQ(call.title, log[0].title);
    }
    EXPECT_EQ(rig.round().turn, turn);
    EXPECT_EQ(rig.round().battlefield.terrain, terrain);
    EXPECT_EQ(rig.random.draws(), 35);
}

TEST(MenuNetwork, HostAndConnectOnlyRecordTheChoice)
{
    Rig rig;
    rig.game.on_host();
    EXPECT_TRUE(rig.state().hosting);
    rig.game.on_connect();
    // Hosting was true just before, so this shows that connecting clears it rather than leaving a
    // default.
    EXPECT_FALSE(rig.state().hosting);
    EXPECT_TRUE(rig.window.calls().empty());
}

} // namespace
} // namespace game
