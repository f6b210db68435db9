// Whose turn it is: the starting side of a round from one draw, the passing
// of the turn after a shot, the panel and the focus each one shows, and the
// six entry controls enabled in between.

#include "rig.h"

#include <gtest/gtest.h>

#include <vector>

namespace game {
namespace {

using testing_rig::Kind;
using testing_rig::Rig;

// The expected count of 6 in the first test below matches this list; a control added here without
// the game switching it as well fails the helper that walks the list.
constexpr Control entry_controls[] = {Control::red_angle, Control::red_velocity, Control::green_angle,
                                      Control::green_velocity, Control::green_fire, Control::red_fire};

// Reads each control's present state from the window rather than its log, so it holds whichever
// call set the state. The trace names the control by its enum number, since one failing line
// serves six controls.
void expect_entry_controls(const test::MemoryWindow& window, bool enabled)
{
    for (Control control : entry_controls) {
        SCOPED_TRACE(testing::Message() << "control " << static_cast<int>(control));
        EXPECT_EQ(window.enabled(control), enabled);
    }
}

// A round on an open battlefield where 20 / 50, the entries a round starts
// with, strike nothing.
void open_round(Rig& rig, Side turn)
{
    rig.game.start_round(test::round_on(test::open_battlefield({20, 2}), turn));
}

TEST(EntryControls, AllSixTogetherAndNothingElse)
{
    // Off as the shot is handed in, on again as the turn passes; no panel
    // shown or hidden with the first.
    Rig rig;
    open_round(rig, Side::green);
    rig.window.clear_log();
    ASSERT_EQ(rig.game.apply(ShotFired{Side::green, "20", "50"}), Applied::done);
    expect_entry_controls(rig.window, false);
    EXPECT_EQ(rig.window.calls(Kind::enabled).size(), 6u);
    EXPECT_TRUE(rig.window.calls(Kind::visible, Control::green_panel).empty());
    EXPECT_TRUE(rig.window.calls(Kind::visible, Control::red_panel).empty());
    rig.window.clear_log();
    ASSERT_EQ(rig.play(), Waiting::move);
    expect_entry_controls(rig.window, true);
    EXPECT_EQ(rig.window.calls(Kind::enabled).size(), 6u);
}

TEST(StartingSide, PickedFromOneDraw)
{
    // The three neighbouring floats pin the cutoff exactly. 0x1.555558p-2 lies above one third and
    // is still green's, so replacing the scaling with a plain comparison against 1/3 would fail
    // that row.
    const struct {
        float draw;
        bool green;
    } cases[] = {
        {0.0f, true},
        {0.25f, true},
        {0x1.555556p-2f, true},  // the float nearest 1/3: scaled to exactly 2, green's
        {0x1.555558p-2f, true},  // the next draw up: 2 + 2^-23 ties down to 2
        {0x1.55555ap-2f, false}, // the one after: just above 2
        {0.5f, false},
        {0x1.fffffep-1f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "draw " << c.draw);
        EXPECT_EQ(starting_side(c.draw), c.green ? Side::green : Side::red);
    }
}

TEST(StartingSide, ShowsThatSidesPanel)
{
    for (Side side : {Side::green, Side::red}) {
        SCOPED_TRACE(testing::Message() << "green " << (side == Side::green));
        const bool green = side == Side::green;
        Rig rig;
        // Handing over a prepared round fixes the side, so both branches run without depending on
        // a draw.
        rig.game.start_round(test::round_on({}, side));
        EXPECT_EQ(rig.round().turn, side);
        EXPECT_EQ(rig.random.draws(), 0) << "a round handed over draws nothing";
        EXPECT_EQ(rig.window.visible(Control::green_panel), green);
        EXPECT_EQ(rig.window.visible(Control::red_panel), !green);
        if (green) {
            EXPECT_FALSE(rig.window.focus().has_value()) << "green picked: the focus stays where it was";
        } else {
            // Only red takes the focus at the start of a round; passing the turn, tested below,
            // moves it for either side.
            EXPECT_EQ(rig.window.focus(), Control::red_angle);
        }
        expect_entry_controls(rig.window, true);
        EXPECT_TRUE(rig.window.visible(Control::green_score));
        EXPECT_TRUE(rig.window.visible(Control::red_score));
    }
}

TEST(StartingSide, LeavesTheOtherPanelAlone)
{
    // The new round hid both panels before; only the picked one is shown.
    Rig rig;
    rig.window.set_visible(Control::red_panel, true);
    rig.window.clear_log();
    rig.game.start_round(test::round_on({}, Side::green));
    EXPECT_TRUE(rig.window.visible(Control::green_panel));
    EXPECT_FALSE(rig.window.visible(Control::red_panel));
    const std::vector<test::WindowCall> red = rig.window.calls(Kind::visible, Control::red_panel);
    ASSERT_EQ(red.size(), 1u) << "the round's start hides it, and nothing touches it after";
    EXPECT_FALSE(red[0].on);
}

TEST(PassTurn, SwapsThePanelsAndTakesTheFocus)
{
    for (Side before : {Side::green, Side::red}) {
        SCOPED_TRACE(testing::Message() << "green before " << (before == Side::green));
        Rig rig;
        open_round(rig, before);
        const bool green = before == Side::red;
        ASSERT_EQ(rig.fire(before), Applied::done);

        EXPECT_EQ(rig.round().turn, other(before));
        expect_entry_controls(rig.window, true);
        EXPECT_EQ(rig.window.visible(Control::green_panel), green);
        EXPECT_EQ(rig.window.visible(Control::red_panel), !green);
        EXPECT_EQ(rig.window.focus(), green ? Control::green_angle : Control::red_angle);
        EXPECT_TRUE(rig.window.visible(Control::green_score));
        EXPECT_TRUE(rig.window.visible(Control::red_score));
        EXPECT_EQ(rig.random.draws(), 0);
    }
}

TEST(PassTurn, AlternatesFromShotToShot)
{
    Rig rig;
    open_round(rig, Side::red);
    for (Side expected : {Side::green, Side::red, Side::green, Side::red}) {
        ASSERT_EQ(rig.fire(other(expected)), Applied::done);
        EXPECT_EQ(rig.round().turn, expected);
    }
    EXPECT_EQ(rig.game.apply(ShotFired{Side::green, "20", "50"}), Applied::not_on_turn);
}

} // namespace
} // namespace game
