// The bound on shots in flight: New in mid-flight lets another shot start
// inside the first, and a fire trigger while the bound is reached does
// nothing, however often New and fire are repeated.

#include "rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace game {
namespace {

using testing_rig::Rig;

TEST(ShotsInFlight, NewAndFireFarMoreOftenThanTheBound)
{
    Rig rig;
    rig.window.logging = false; // thousands of rounds: keep only the state
    rig.game.start_round();

    constexpr int repetitions = 20 * Game::max_shots_in_flight;
    int repeated = 0;
    int refused = 0;
    int most_in_flight = 0;
    rig.window.on_yield = [&](int yields) {
        if (yields > 10'000'000)
            throw std::runtime_error("shots that never end");
        GameState& state = rig.state();
        most_in_flight = std::max(most_in_flight, state.shots_in_flight);
        ASSERT_LE(state.shots_in_flight, Game::max_shots_in_flight);
        if (repeated >= repetitions)
            return;
        ++repeated;
        rig.game.on_new();
        const Side side = state.turn_side();
        const bool full = state.shots_in_flight == Game::max_shots_in_flight;
        const bool enabled_before = rig.window.enabled(controls_of(side).fire);
        const int yields_before = rig.window.yields();
        rig.game.on_fire_click(side);
        if (full) {
            // Nothing happened: no shot flew, the controls stay as New left them.
            ++refused;
            EXPECT_EQ(state.shots_in_flight, Game::max_shots_in_flight);
            EXPECT_EQ(rig.window.yields(), yields_before);
            EXPECT_EQ(rig.window.enabled(controls_of(side).fire), enabled_before);
            EXPECT_TRUE(enabled_before);
        }
    };
    rig.game.on_fire_click(rig.state().turn_side());

    EXPECT_EQ(repeated, repetitions);
    EXPECT_GT(rig.window.yields(), repetitions);
    EXPECT_GT(refused, 0) << "the bound was reached";
    EXPECT_EQ(most_in_flight, Game::max_shots_in_flight);
    EXPECT_FALSE(rig.window.ended());
    EXPECT_EQ(rig.state().shots_in_flight, 0);

    // Still playable: a further shot flies and passes the turn.
    rig.window.logging = true;
    rig.window.clear_log();
    const Side side = rig.state().turn_side();
    int in_flight_during = 0;
    rig.window.on_yield = [&](int) { in_flight_during = rig.state().shots_in_flight; };
    rig.game.on_fire_click(side);
    EXPECT_EQ(in_flight_during, 1);
    EXPECT_FALSE(rig.ball_moves().empty());
    EXPECT_EQ(rig.state().shots_in_flight, 0);
    EXPECT_TRUE(rig.window.enabled(controls_of(other(side)).fire));
    EXPECT_EQ(rig.state().turn_side(), other(side));
}

} // namespace
} // namespace game
