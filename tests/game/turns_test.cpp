// Whose turn it is: the starting player of a round, the passing of the turn
// after a shot, and the entry controls that are enabled in between.

#include "rig.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace game::fakes {
namespace {

constexpr Control entry_controls[] = {Control::red_angle, Control::red_velocity, Control::green_angle,
                                      Control::green_velocity, Control::green_fire, Control::red_fire};

void expect_entry_controls(const RecordingWindow& window, bool enabled)
{
    for (Control control : entry_controls) {
        SCOPED_TRACE(testing::Message() << "control " << static_cast<int>(control));
        EXPECT_EQ(window.enabled(control), enabled);
    }
}

TEST(Controlsy, SetsTheSixEntryControlsInOrder)
{
    const struct {
        std::int16_t state;
        bool enabled;
    } cases[] = {{0, false}, {1, true}, {2, false}, {-1, false}, {32767, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state);
        Rig rig;
        rig.game.controlsy(c.state);
        const std::vector<WindowCall>& log = rig.window.calls();
        ASSERT_EQ(log.size(), 6u);
        for (std::size_t k = 0; k < 6; ++k) {
            EXPECT_EQ(log[k].kind, Kind::enabled);
            EXPECT_EQ(log[k].control, entry_controls[k]);
            EXPECT_EQ(log[k].on, c.enabled);
        }
        expect_entry_controls(rig.window, c.enabled);
        EXPECT_FALSE(rig.window.visible(Control::green_panel));
        EXPECT_FALSE(rig.window.visible(Control::red_panel));
    }
}

struct ChoosesideCase {
    float draw;
    float turn;
    bool green;
};

TEST(Chooseside, PicksTheStarterFromOneDraw)
{
    const ChoosesideCase cases[] = {
        {0.0f, 1.0f, true},
        {0.25f, 1.75f, true},
        {0x1.555556p-2f, 2.0f, true},           // the float nearest 1/3: turn exactly 2 is green's
        {0x1.555558p-2f, 2.0f, true},            // the next draw up: 2 + 2^-23 ties down to 2
        {0x1.55555ap-2f, 0x1.000002p+1f, false}, // the one after: just above 2
        {0.5f, 2.5f, false},
        {0x1.fffffep-1f, 0x1.fffffep+1f, false},
    };
    for (const ChoosesideCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "draw " << c.draw);
        Rig rig;
        rig.random.set_script({c.draw});
        rig.game.chooseside();
        EXPECT_EQ(rig.random.draws(), 1);
        EXPECT_EQ(rig.state().turn, c.turn);
        EXPECT_EQ(rig.window.visible(Control::green_panel), c.green);
        EXPECT_EQ(rig.window.visible(Control::red_panel), !c.green);
        if (c.green) {
            EXPECT_FALSE(rig.window.focus().has_value()) << "focus stays where it was";
        } else {
            EXPECT_EQ(rig.window.focus(), Control::red_angle);
        }
        expect_entry_controls(rig.window, true);
        EXPECT_TRUE(rig.window.visible(Control::green_score));
        EXPECT_TRUE(rig.window.visible(Control::red_score));
    }
}

TEST(Chooseside, EnablesThenShowsThePanelThenTheScores)
{
    Rig rig;
    rig.game.controlsy(0);
    rig.window.clear_log();
    rig.random.set_script({0.9f});
    rig.game.chooseside();
    const std::vector<WindowCall>& log = rig.window.calls();
    ASSERT_EQ(log.size(), 6u + 1u + 1u + 2u);
    for (std::size_t k = 0; k < 6; ++k)
        EXPECT_EQ(log[k].kind, Kind::enabled);
    EXPECT_EQ(log[6].kind, Kind::visible);
    EXPECT_EQ(log[6].control, Control::red_panel);
    EXPECT_EQ(log[7].kind, Kind::focus);
    EXPECT_EQ(log[7].control, Control::red_angle);
    EXPECT_EQ(log[8].control, Control::green_score);
    EXPECT_EQ(log[9].control, Control::red_score);
    EXPECT_TRUE(log[8].on);
    EXPECT_TRUE(log[9].on);
}

TEST(Chooseside, LeavesTheOtherPanelAlone)
{
    // The new round hid both panels before; chooseside touches only its own.
    Rig rig;
    rig.window.state(Control::red_panel).visible = true;
    rig.random.set_script({0.0f});
    rig.game.chooseside();
    EXPECT_TRUE(rig.window.visible(Control::green_panel));
    EXPECT_TRUE(rig.window.visible(Control::red_panel));
    EXPECT_TRUE(rig.window.calls(Kind::visible, Control::red_panel).empty());
}

TEST(Switchy, PassesTheTurnAndSwapsThePanels)
{
    const struct {
        float before;
        float after;
    } cases[] = {{1.5f, 3.0f}, {1.0f, 3.0f}, {2.0f, 3.0f}, {0.0f, 3.0f},
                 {0x1.000002p+1f, 2.0f}, {3.7f, 2.0f}, {3.0f, 2.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "turn " << c.before);
        Rig rig;
        rig.state().turn = c.before;
        rig.game.controlsy(0);
        rig.window.state(Control::green_panel).visible = c.after > 2;
        rig.window.state(Control::red_panel).visible = c.after <= 2;
        rig.window.clear_log();
        rig.game.switchy();

        const bool green = c.after <= 2;
        EXPECT_EQ(rig.state().turn, c.after);
        expect_entry_controls(rig.window, true);
        EXPECT_EQ(rig.window.visible(Control::green_panel), green);
        EXPECT_EQ(rig.window.visible(Control::red_panel), !green);
        EXPECT_EQ(rig.window.focus(), green ? Control::green_angle : Control::red_angle);
        EXPECT_TRUE(rig.window.visible(Control::green_score));
        EXPECT_TRUE(rig.window.visible(Control::red_score));
        EXPECT_EQ(rig.random.draws(), 0);

        // Enable, show, hide, focus, then the scores.
        const std::vector<WindowCall>& log = rig.window.calls();
        ASSERT_EQ(log.size(), 6u + 3u + 2u);
        EXPECT_EQ(log[5].kind, Kind::enabled);
        EXPECT_EQ(log[6].kind, Kind::visible);
        EXPECT_EQ(log[6].control, green ? Control::green_panel : Control::red_panel);
        EXPECT_TRUE(log[6].on);
        EXPECT_EQ(log[7].kind, Kind::visible);
        EXPECT_EQ(log[7].control, green ? Control::red_panel : Control::green_panel);
        EXPECT_FALSE(log[7].on);
        EXPECT_EQ(log[8].kind, Kind::focus);
        EXPECT_EQ(log[9].control, Control::green_score);
        EXPECT_EQ(log[10].control, Control::red_score);
    }
}

TEST(Switchy, AlternatesFromRoundToRound)
{
    Rig rig;
    rig.random.set_script({0.9f});
    rig.game.chooseside();
    const float turns[] = {2, 3, 2, 3};
    for (float expected : turns) {
        rig.game.switchy();
        EXPECT_EQ(rig.state().turn, expected);
    }
}

} // namespace
} // namespace game::fakes
