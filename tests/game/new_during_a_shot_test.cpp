// New chosen while a shot runs: the shot ends there, between two of its
// steps, with nothing of its end (no step, strike, crater, explosion or
// turn passed), the new game starts exactly as one from the title screen
// does, and its first shot flies and passes the turn as any other. Credits,
// by contrast, only holds a shot.

#include "game/layout.h"
#include "game/shot_trial.h"
#include "rig.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace game {
namespace {

using testing_rig::Kind;
using testing_rig::Rig;

// A shot of either side, as its X or Enter in its boxes hands it in.
struct Trigger {
    const char* name;
    Side side;
};

constexpr Trigger triggers[] = {
    {"green's shot", Side::green},
    {"red's shot", Side::red},
};

void pull(Rig& rig, Side side)
{
    rig.fire(side);
}

void choose_new(Rig& rig)
{
    ASSERT_EQ(rig.game.apply(NewGame{rig.game.flight_step()}), Applied::done);
}

// The next round's draws: every one 0.5, then the pick of `starter`.
void script_round(Rig& rig, Side starter)
{
    std::vector<float> draws(battlefield_draw_count, 0.5f);
    draws.push_back(test::starting_draw(starter));
    rig.random.set_script(draws);
}

// Short shots on the battlefield of draws 0.5: each comes down on its own
// flat ground after a few steps and explodes.
struct Entries {
    std::string_view angle;
    std::string_view velocity;
};

Entries short_shot(Side side)
{
    return side == Side::green ? Entries{"80", "5"} : Entries{"30", "35"};
}

void start_round_for(Rig& rig, Side side)
{
    script_round(rig, side);
    rig.game.on_title_click();
    rig.window.type(controls_of(side).angle, short_shot(side).angle);
    rig.window.type(controls_of(side).velocity, short_shot(side).velocity);
    rig.clock.set_step_per_reading(0.05);
}

// What New on the title screen shows with the same draws.
struct TitleNew {
    Rig rig;
    explicit TitleNew(Side starter)
    {
        script_round(rig, starter);
        choose_new(rig);
    }
};

// Every step of the whole shot, its explosion pause included, with no New.
int steps_of_the_shot(const Trigger& trigger)
{
    Rig rig;
    start_round_for(rig, trigger.side);
    const Entries entries = short_shot(trigger.side);
    const ShotTrial trial = try_shot(rig.round().battlefield, rig.round().cannons, trigger.side,
                                     correct_entries(entries.angle, entries.velocity));
    EXPECT_EQ(trial.outcome, Impact::Kind::stopped) << trigger.name;
    EXPECT_EQ(trial.steps, trigger.side == Side::green ? 12 : 6) << trigger.name;
    pull(rig, trigger.side);
    EXPECT_TRUE(rig.explosion_shown()) << trigger.name;
    EXPECT_GT(rig.window.steps(), trial.steps) << trigger.name << ": the pause takes steps too";
    return rig.window.steps();
}

TEST(NewDuringAShot, BeforeEveryStepTheShotEndsThereAndTheNewGameIsAsFromTheTitle)
{
    for (const Trigger& trigger : triggers) {
        const int steps = steps_of_the_shot(trigger);
        for (const Side starter : {Side::green, Side::red}) {
            TitleNew title(starter);
            for (int at = 1; at <= steps; ++at) {
                SCOPED_TRACE(std::string(trigger.name) + ", New before step " + std::to_string(at)
                             + (starter == Side::green ? ", green starts" : ", red starts"));
                Rig rig;
                start_round_for(rig, trigger.side);
                rig.window.set_text(Control::green_score, "3");
                rig.window.set_text(Control::red_score, "4");
                rig.window.on_step = [&](int n) {
                    if (n != at)
                        return;
                    script_round(rig, starter);
                    rig.window.clear_log();
                    choose_new(rig);
                };
                pull(rig, trigger.side);
                rig.window.on_step = nullptr;

                // From New on, exactly what New shows on the title screen.
                const std::vector<test::WindowCall>& seen = rig.window.calls();
                const std::vector<test::WindowCall>& wanted = title.rig.window.calls();
                ASSERT_EQ(seen.size(), wanted.size());
                for (std::size_t k = 0; k < seen.size(); ++k)
                    ASSERT_TRUE(seen[k] == wanted[k]) << "call " << k;
                EXPECT_EQ(rig.window.text(Control::green_score), "0");
                EXPECT_EQ(rig.window.text(Control::red_score), "0");
                EXPECT_EQ(rig.round().turn, title.rig.round().turn);
                EXPECT_EQ(rig.round().battlefield.terrain, title.rig.round().battlefield.terrain);
                for (const game::ControlLayout& control : window_layout()) {
                    const Control c = control.control;
                    EXPECT_EQ(rig.window.visible(c), title.rig.window.visible(c)) << object_name(c);
                    EXPECT_EQ(rig.window.enabled(c), title.rig.window.enabled(c)) << object_name(c);
                    EXPECT_EQ(rig.window.text(c), title.rig.window.text(c)) << object_name(c);
                }
                EXPECT_FALSE(rig.state().shot_in_flight);
                EXPECT_FALSE(rig.round().last_landing[0]) << "the old ball landed in no round";
                EXPECT_FALSE(rig.round().last_landing[1]);
                EXPECT_TRUE(rig.window.persistent_drawing());

                // The new game's first shot flies and passes the turn.
                rig.window.clear_log();
                const Side side = rig.round().turn;
                pull(rig, side);
                EXPECT_FALSE(rig.ball_moves().empty());
                EXPECT_EQ(rig.round().turn, other(side));
                EXPECT_TRUE(rig.window.visible(controls_of(other(side)).panel));
                EXPECT_TRUE(rig.window.enabled(controls_of(side).fire));
                EXPECT_EQ(rig.window.focus(), controls_of(other(side)).angle);
                EXPECT_TRUE(rig.window.persistent_drawing());
                EXPECT_FALSE(rig.state().shot_in_flight);
            }
        }
    }
}

TEST(NewDuringAShot, ATriggerJustAfterNewFiresTheNewRoundsFirstShotAlone)
{
    // New and then a fire trigger between the same two steps of every shot,
    // two hundred times: the old ball moves no more, and the trigger is the
    // new round's first shot, one flight at a time.
    Rig rig;
    start_round_for(rig, Side::red);
    int steps_of_this_shot = 0;
    int fired = 0;
    rig.window.on_step = [&](int n) {
        if (n > 1'000'000)
            throw std::runtime_error("shots that never end");
        if (++steps_of_this_shot != 2)
            return;
        choose_new(rig);
        const Side side = rig.round().turn;
        const SideControls boxes = controls_of(side);
        const ShotFired shot{side, rig.window.text(boxes.angle), rig.window.text(boxes.velocity)};
        fired += rig.game.apply(shot) == Applied::done;
        EXPECT_EQ(rig.game.apply(shot), Applied::shot_running) << "a second trigger while it flies";
        EXPECT_FALSE(rig.window.enabled(boxes.fire));
        steps_of_this_shot = 3;
    };
    for (int shot = 0; shot < 200; ++shot) {
        steps_of_this_shot = 0;
        rig.fire(rig.round().turn);
    }

    EXPECT_EQ(fired, 200);
    EXPECT_FALSE(rig.state().shot_in_flight);
    EXPECT_EQ(rig.window.text(Control::green_score), "0");
    EXPECT_EQ(rig.window.text(Control::red_score), "0");
}

TEST(NewDuringAShot, CreditsOnlyHoldsTheShot)
{
    for (const Trigger& trigger : triggers) {
        SCOPED_TRACE(trigger.name);
        Rig reference;
        start_round_for(reference, trigger.side);
        pull(reference, trigger.side);

        Rig rig;
        start_round_for(rig, trigger.side);
        const int rounds = rig.round().number;
        rig.window.on_step = [&](int n) {
            if (n == 2)
                rig.game.show_credits();
        };
        pull(rig, trigger.side);
        EXPECT_EQ(rig.window.calls(Kind::message_box).size(), 1u);
        EXPECT_EQ(rig.ball_moves(), reference.ball_moves());
        EXPECT_TRUE(rig.explosion_shown());
        EXPECT_EQ(rig.round().number, rounds);
        EXPECT_EQ(rig.round().turn, other(trigger.side));
        EXPECT_EQ(rig.round().last_landing, reference.round().last_landing);
    }
}

} // namespace
} // namespace game
