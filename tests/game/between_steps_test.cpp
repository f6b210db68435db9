// What a player may do between two steps of a shot, since the game has no
// loop of its own: at the first, a middle and the last step of a flight,
// and in its explosion's pause. New ends the shot there; Credits and a box
// held open hold it, and it goes on to the same landing; Quit ends
// everything; a fire trigger is refused; typing changes the boxes, never
// the flight. Each is set against the same shot with nothing in between,
// whose places are the ones the game has always flown.

#include "rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace game {
namespace {

using testing_rig::Kind;
using testing_rig::Rig;

// Two shots on the battlefield of every draw 0.5, the shooter starting the
// round: each craters the ground where it lands, several discs at once.
struct Shot {
    const char* name;
    Side side;
    const char* angle;
    const char* velocity;
    int steps;
    TwipPoint first;  // the ball at step 1
    TwipPoint middle; // at step steps / 2
    TwipPoint last;   // at the last step, where it lands
    int craters;
};

constexpr Shot shots[] = {
    {"green's 20 / 30", Side::green, "20", "30", 121, {2001, 5440.53125f}, {3771, 3489.75757f},
     {5601, 3641.41211f}, 2},
    {"red's 20 / 45", Side::red, "20", "45", 62, {10389, 5315.53125f}, {9489, 3131.18433f},
     {8559, 5428.75977f}, 3},
};

// The clock moves 0.05 s at every reading: the explosion's pause is 7 steps.
constexpr double seconds_per_reading = 0.05;
constexpr int pause_steps = 7;

enum class Moment { first_step, middle_step, last_step, explosion };

struct MomentCase {
    const char* name;
    Moment moment;
};

constexpr MomentCase moments[] = {
    {"before the first step", Moment::first_step},
    {"before a middle step", Moment::middle_step},
    {"before the last step", Moment::last_step},
    {"in the explosion's pause", Moment::explosion},
};

// The flight step the game stands at then: the step its next step() takes.
int step_at(const Shot& shot, Moment moment)
{
    switch (moment) {
    case Moment::first_step: return 1;
    case Moment::middle_step: return shot.steps / 2;
    case Moment::last_step: return shot.steps;
    case Moment::explosion: return shot.steps + 1;
    }
    return 0;
}

// One shot played as the front end's clock plays it, with `between` run
// once, between the two steps where the game stands at flight step `at`.
// A box held open holds the shot: the clock's steps meanwhile do nothing,
// and the shot goes on once the box has closed.
struct Play {
    Play(const Shot& shot, int at, std::function<void(Play&)> between)
    {
        std::vector<float> draws(battlefield_draw_count, 0.5f);
        draws.push_back(test::starting_draw(shot.side));
        rig.random.set_script(draws);
        rig.game.set_event_listener([this](const MatchEvent& event) { events.push_back(event); });
        rig.game.on_title_click();
        rig.clock.set_step_per_reading(seconds_per_reading);
        const SideControls boxes = controls_of(shot.side);
        rig.window.type(boxes.angle, shot.angle);
        rig.window.type(boxes.velocity, shot.velocity);
        rig.window.clear_log();
        events.clear();
        rig.window.on_step = [this, at, between](int) {
            if (ran || rig.game.flight_step() != at)
                return;
            ran = true;
            steps_before = rig.window.steps();
            if (between)
                between(*this);
        };
        applied = rig.game.apply(ShotFired{shot.side, shot.angle, shot.velocity});
        while (test::play_shot(rig.game, rig.window) == Waiting::box) {
            ++holds;
            const std::size_t calls = rig.window.calls().size();
            const std::optional<int> step = rig.game.flight_step();
            for (int tick = 0; tick < 3; ++tick)
                rig.game.step();
            moved_while_held = moved_while_held || rig.window.calls().size() != calls
                || rig.game.flight_step() != step;
            rig.game.close_message();
        }
    }

    // The log without the boxes shown and the steps handed in: what the
    // shot itself drew and moved.
    std::vector<test::WindowCall> shot_calls() const
    {
        std::vector<test::WindowCall> out;
        for (const test::WindowCall& call : rig.window.calls())
            if (call.kind != Kind::message_box && call.kind != Kind::step)
                out.push_back(call);
        return out;
    }

    Rig rig;
    std::vector<MatchEvent> events;
    Applied applied{};
    bool ran = false;
    // The steps handed to the game before `between` ran.
    int steps_before = 0;
    int holds = 0;
    bool moved_while_held = false;
};

TEST(BetweenSteps, TheShotsWithNothingInBetweenFlyAsTheyAlwaysHave)
{
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.name);
        const Play play(shot, 0, nullptr);
        ASSERT_EQ(play.applied, Applied::done);
        const std::vector<TwipPoint> moves = play.rig.ball_moves();
        ASSERT_EQ(moves.size(), static_cast<std::size_t>(shot.steps));
        EXPECT_EQ(moves.front(), shot.first);
        EXPECT_EQ(moves[static_cast<std::size_t>(shot.steps / 2 - 1)], shot.middle);
        EXPECT_EQ(moves.back(), shot.last);
        const std::vector<test::WindowCall> discs = play.rig.window.calls(Kind::fill_disc);
        ASSERT_EQ(discs.size(), static_cast<std::size_t>(shot.craters));
        for (const test::WindowCall& disc : discs)
            EXPECT_EQ(disc.point1, shot.last);
        EXPECT_EQ(play.rig.round().last_landing[static_cast<std::size_t>(shot.side)], shot.last);
        EXPECT_EQ(play.rig.window.steps(), shot.steps + pause_steps);
        EXPECT_EQ(play.rig.round().turn, other(shot.side));
        EXPECT_EQ(play.rig.game.waiting(), Waiting::move);
        EXPECT_TRUE(play.rig.window.calls(Kind::message_box).empty());
    }
}

// What the shot does after the event between its steps.
enum class Then {
    same_shot, // on to exactly the landing of the shot with nothing in between
    ended_by_new,
    program_ended,
};

struct Between {
    const char* name;
    std::function<void(Play&)> act;
    Then then;
    // Further checks of the row's own, after the shot.
    std::function<void(const Play&)> check;
};

// A trigger of `side`'s with what its boxes hold, as its X hands it in.
Applied trigger(Play& p, Side side)
{
    const SideControls boxes = controls_of(side);
    return p.rig.game.apply(ShotFired{side, p.rig.window.text(boxes.angle), p.rig.window.text(boxes.velocity)});
}

std::size_t count_events(const Play& p, const auto& is_kind)
{
    std::size_t n = 0;
    for (const MatchEvent& event : p.events)
        n += is_kind(event);
    return n;
}

const std::vector<Between>& between_rows()
{
    static const std::vector<Between> rows = {
        {"New",
         [](Play& p) { EXPECT_EQ(p.rig.game.apply(NewGame{p.rig.game.flight_step()}), Applied::done); },
         Then::ended_by_new, nullptr},
        {"Credits, closed at once",
         [](Play& p) { p.rig.game.show_credits(); }, Then::same_shot,
         [](const Play& p) {
             const std::vector<test::WindowCall> boxes = p.rig.window.calls(Kind::message_box);
             ASSERT_EQ(boxes.size(), 1u);
             EXPECT_EQ(boxes[0].message, MessageKind::credits);
             EXPECT_EQ(p.holds, 0);
         }},
        {"Credits, its box held open and then closed",
         [](Play& p) {
             p.rig.window.keep_boxes_open = true;
             p.rig.game.show_credits();
             EXPECT_EQ(p.rig.game.waiting(), Waiting::box);
             EXPECT_EQ(trigger(p, p.rig.round().turn), Applied::box_open);
             EXPECT_EQ(p.rig.game.apply(NewGame{p.rig.game.flight_step()}), Applied::box_open);
         },
         Then::same_shot,
         [](const Play& p) {
             EXPECT_EQ(p.holds, 1);
             EXPECT_FALSE(p.moved_while_held) << "a step moved something while the box was open";
             EXPECT_EQ(p.rig.window.calls(Kind::message_box).size(), 1u);
         }},
        {"Quit", [](Play& p) { p.rig.game.quit(); }, Then::program_ended, nullptr},
        {"green's fire trigger", [](Play& p) { EXPECT_EQ(trigger(p, Side::green), Applied::shot_running); },
         Then::same_shot, nullptr},
        {"red's fire trigger", [](Play& p) { EXPECT_EQ(trigger(p, Side::red), Applied::shot_running); },
         Then::same_shot, nullptr},
        {"a score typed",
         [](Play& p) {
             p.rig.window.type(Control::green_score, "7");
             EXPECT_EQ(p.rig.game.apply(ScoreTyped{Side::green, "7"}), Applied::done);
         },
         Then::same_shot,
         [](const Play& p) {
             EXPECT_EQ(p.rig.window.text(Control::green_score), "7");
             ASSERT_EQ(p.events.size(), 2u);
             EXPECT_EQ(p.events[1], (MatchEvent{ScoreTyped{Side::green, "7"}}));
         }},
        {"the shooter's entry boxes typed into",
         [](Play& p) {
             const SideControls boxes = controls_of(p.rig.round().turn);
             p.rig.window.type(boxes.angle, "85");
             p.rig.window.type(boxes.velocity, "99");
         },
         Then::same_shot,
         [](const Play& p) {
             // The turn has passed: the boxes are the shooter's, the other side's now.
             const SideControls boxes = controls_of(other(p.rig.round().turn));
             EXPECT_EQ(p.rig.window.text(boxes.angle), "85") << "the typing stays in its box";
             EXPECT_EQ(p.rig.window.text(boxes.velocity), "99");
         }},
    };
    return rows;
}

TEST(BetweenSteps, EachEventAtEachMomentOfTheShot)
{
    for (const Shot& shot : shots) {
        const Play reference(shot, 0, nullptr);
        const std::vector<TwipPoint> reference_moves = reference.rig.ball_moves();
        for (const MomentCase& moment : moments) {
            const int at = step_at(shot, moment.moment);
            for (const Between& row : between_rows()) {
                SCOPED_TRACE(std::string(shot.name) + ", " + row.name + " " + moment.name);
                Play play(shot, at, row.act);
                ASSERT_TRUE(play.ran);
                ASSERT_EQ(play.applied, Applied::done);
                ASSERT_FALSE(play.events.empty());
                EXPECT_EQ(play.events[0], (MatchEvent{ShotFired{shot.side, shot.angle, shot.velocity}}));
                // The ball's places up to the event, as with nothing in between.
                const std::vector<TwipPoint> moves = play.rig.ball_moves();
                const std::size_t moved_before = static_cast<std::size_t>(std::min(at - 1, shot.steps));
                ASSERT_GE(moves.size(), moved_before);
                EXPECT_TRUE(std::equal(moves.begin(), moves.begin() + static_cast<std::ptrdiff_t>(moved_before),
                                       reference_moves.begin()));

                switch (row.then) {
                case Then::same_shot:
                    EXPECT_TRUE(play.shot_calls() == reference.shot_calls())
                        << "the shot drew or moved otherwise than with nothing in between";
                    EXPECT_EQ(moves, reference_moves);
                    EXPECT_EQ(play.rig.round().battlefield.terrain, reference.rig.round().battlefield.terrain);
                    EXPECT_EQ(play.rig.round().last_landing, reference.rig.round().last_landing);
                    EXPECT_EQ(play.rig.round().turn, other(shot.side));
                    EXPECT_EQ(play.rig.round().number, 1);
                    // A box held open takes the step it opened before: that
                    // step moves nothing.
                    EXPECT_EQ(play.rig.window.steps(), reference.rig.window.steps() + play.holds);
                    EXPECT_EQ(play.rig.game.waiting(), Waiting::move);
                    EXPECT_EQ(count_events(play, [](const MatchEvent& e) { return std::holds_alternative<ShotFired>(e); }),
                              1u) << "a second shot told";
                    break;
                case Then::ended_by_new: {
                    // No step after New: nothing of the old shot moves,
                    // cratered, lands or passes the turn.
                    EXPECT_EQ(play.rig.window.steps(), play.steps_before);
                    EXPECT_EQ(moves.size(), moved_before);
                    EXPECT_EQ(play.rig.window.calls(Kind::fill_disc).size(),
                              moment.moment == Moment::explosion ? static_cast<std::size_t>(shot.craters) : 0u);
                    EXPECT_FALSE(play.rig.round().last_landing[0]);
                    EXPECT_FALSE(play.rig.round().last_landing[1]);
                    ASSERT_EQ(play.events.size(), 3u);
                    EXPECT_EQ(play.events[1], (MatchEvent{NewGame{at}})) << "New carries the flight step";
                    EXPECT_TRUE(std::holds_alternative<RoundBegun>(play.events[2]));
                    // The new round shown, its own pick on turn (the draw 0.5:
                    // red), no point to anyone.
                    EXPECT_EQ(play.rig.round().number, 2);
                    EXPECT_EQ(play.rig.round().turn, Side::red);
                    EXPECT_TRUE(play.rig.window.visible(Control::red_panel));
                    EXPECT_FALSE(play.rig.window.visible(Control::green_panel));
                    EXPECT_FALSE(play.rig.window.visible(Control::ball));
                    EXPECT_FALSE(play.rig.window.visible(Control::explosion));
                    EXPECT_EQ(play.rig.window.text(Control::green_score), "0");
                    EXPECT_EQ(play.rig.window.text(Control::red_score), "0");
                    EXPECT_EQ(play.rig.game.waiting(), Waiting::move);
                    EXPECT_FALSE(play.rig.state().shot_in_flight);
                    EXPECT_FALSE(play.rig.game.flight_step());
                    EXPECT_TRUE(play.rig.window.persistent_drawing());
                    break;
                }
                case Then::program_ended: {
                    EXPECT_EQ(play.rig.game.waiting(), Waiting::ended);
                    EXPECT_EQ(play.rig.window.calls(Kind::end_program).size(), 1u);
                    EXPECT_EQ(play.rig.window.steps(), play.steps_before);
                    EXPECT_EQ(moves.size(), moved_before);
                    EXPECT_EQ(play.rig.round().turn, shot.side) << "the turn passed after Quit";
                    // Nothing more moves, whatever comes.
                    const std::size_t calls = play.rig.window.calls().size();
                    play.rig.game.step();
                    play.rig.game.close_message();
                    play.rig.game.quit();
                    play.rig.game.show_credits();
                    EXPECT_EQ(trigger(play, play.rig.round().turn), Applied::ended);
                    EXPECT_EQ(play.rig.game.apply(NewGame{play.rig.game.flight_step()}), Applied::ended);
                    EXPECT_EQ(play.rig.window.calls().size(), calls);
                    break;
                }
                }
                if (row.check)
                    row.check(play);
            }
        }
    }
}

} // namespace
} // namespace game
