// Whole shots on the in-memory window, over battlefields made from fuzzed
// draws, with fuzzed entries and a New at a fuzzed moment of the flight:
// every call the game makes is one the real window could show, every shot
// ends within a bounded number of steps and passes the turn, a New ends the
// shot in flight at once with nothing after it, the scores follow the rounds
// won, and craters pile up over a run of shots.
//
// Input, read front to back (bytes past the end read as 0, texts as empty):
//   1 byte       number of shots, 1 + byte % 16
//   35 x 3 bytes the draws of a round, little-endian 24-bit k: k / 2^24
//   per shot     1 byte how it is fired (% 3: Enter in the angle box, Enter
//                in the velocity box, the X button: each hands the game the
//                same shot, once all three take input), 1 byte an event between
//                two steps (% 4: 0 and 1 none, 2 New, 3 New and then a
//                trigger of the new round's between the same two steps),
//                1 byte before which step (1 + 2 * byte),
//                then the angle text and the velocity text, each ended by a
//                0 byte; for event 3 two more texts for the second shot.

#include "fake_clock.h"
#include "fuzz/fail.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/window_checks.h"
#include "game/game.h"
#include "game/layout.h"
#include "memory_window.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using fuzz::DrawnRandom;
using fuzz::fail;
using fuzz::Input;
using game::Control;
using game::Side;

// Time passes only with the steps: the explosion pause of 0.3 s is then a
// fixed 75 steps, whatever the machine's speed.
constexpr double seconds_per_step = 0.004;

// Flight and pause together stay far below this: the ball leaves the 16-bit
// playfield after some 1500 steps, and the pause is 75 steps.
constexpr int shot_step_limit = 5000;

enum class Trigger { enter_in_angle, enter_in_velocity, button };
enum class Event { none, new_round, new_round_and_shot };

struct Entries {
    std::string angle;
    std::string velocity;
    Trigger trigger = Trigger::button;
};

struct ShotPlan {
    Entries entries;
    Event event = Event::none;
    int at_step = 0;
    Entries second; // the new round's shot
};

ShotPlan read_plan(Input& in)
{
    ShotPlan plan;
    plan.entries.trigger = static_cast<Trigger>(in.byte() % 3);
    const int event = in.byte() % 4;
    plan.event = event == 2 ? Event::new_round : event == 3 ? Event::new_round_and_shot : Event::none;
    plan.at_step = 1 + 2 * in.byte();
    plan.entries.angle = in.text();
    plan.entries.velocity = in.text();
    if (plan.event == Event::new_round_and_shot) {
        plan.second.trigger = plan.entries.trigger;
        plan.second.angle = in.text();
        plan.second.velocity = in.text();
    }
    return plan;
}

struct Table {
    explicit Table(Input& in) : random(in)
    {
        window.logging = false;
        clock.set_step_per_reading(0);
        fuzz::check_calls(window);
    }
    DrawnRandom random;
    test::MemoryWindow window;
    test::FakeClock clock;
    game::RandomRounds rounds{random, clock};
    game::Game game{window, rounds, clock};
    int message_boxes = 0;
    game::MessageKind last_message{};
};

// A battlefield as a round starts on it.
void check_new_battlefield(const game::Game& game)
{
    const auto& points = game.round().battlefield.terrain.points;
    if (points.size() < 68 || points.size() > 267)
        fail("a battlefield outside 68..267 points");
    for (std::size_t i = 1; i < points.size(); ++i)
        if (points[i - 1].x >= points[i].x)
            fail("a new battlefield whose x does not strictly increase");
}

// Craters fold the flanks over (a vertex moved 200 passes its neighbour
// 30 twips on), but move x only in steps of 200, so no two neighbours come
// to share an x and every slope stays defined.
void check_battlefield(const game::Game& game)
{
    const auto& points = game.round().battlefield.terrain.points;
    if (points.size() < 68 || points.size() > 267)
        fail("a battlefield outside 68..267 points");
    for (std::size_t i = 1; i < points.size(); ++i)
        if (points[i - 1].x == points[i].x)
            fail("two neighbouring vertices at the same x");
}

// Types the entries into the panel whose turn it is and fires, as a player
// at the window would: only through controls that take input.
void fire(Table& t, const Entries& entries)
{
    const Side side = t.game.round().turn;
    const game::SideControls controls = game::controls_of(side);
    for (Control c : {controls.angle, controls.velocity, controls.fire})
        if (!fuzz::reachable(t.window, c))
            fail("the panel whose turn it is takes no input");
    t.window.type(controls.angle, entries.angle);
    t.window.type(controls.velocity, entries.velocity);
    if (t.game.apply(game::ShotFired{side, entries.angle, entries.velocity}) != game::Applied::done)
        fail("the side on turn could not fire");
}

// Hands the game its steps while it waits for one, as the window's clock
// does; every box closes at once.
void run_steps(Table& t)
{
    while (t.game.waiting() == game::Waiting::step) {
        t.window.begin_step();
        t.game.step();
    }
    if (t.game.waiting() != game::Waiting::move)
        fail("the game waits for something else than a move after a shot");
}

// What holds whenever no shot is in flight: after a shot that passed the
// turn, or after a New that ended one, a new round's pick.
void check_at_rest(const Table& t, bool turn_passed = true)
{
    if (t.game.state().shot_in_flight)
        fail("a shot still marked as running after it ended");
    const Side turn = t.game.round().turn;
    const test::MemoryWindow& w = t.window;
    if (w.visible(Control::ball) || w.visible(Control::explosion) || w.visible(Control::blast))
        fail("ball, explosion or blast left shown");
    if (!w.persistent_drawing())
        fail("persistent drawing left off");
    for (Control c : {Control::green_angle, Control::green_velocity, Control::green_fire, Control::red_angle,
                      Control::red_velocity, Control::red_fire})
        if (!w.enabled(c))
            fail("an entry control left disabled");
    const bool green = turn == Side::green;
    if (w.visible(Control::green_panel) != green || w.visible(Control::red_panel) == green)
        fail("the panel shown is not the one whose turn it is");
    // A new round that picks green leaves the focus where it was.
    if ((turn_passed || !green) && w.focus() != game::controls_of(turn).angle)
        fail("the focus is not in the angle box of the side whose turn it is");
    // The impact test reads the game's record of the sprites: it must be
    // where the player sees them.
    for (const game::ControlLayout& c : game::window_layout())
        if (!(w.place(c.control) == t.game.place(c.control)))
            fail("a sprite the window shows elsewhere than the game has it");
    check_battlefield(t.game);
}

struct Scores {
    int green = 0;
    int red = 0;
};

Scores read_scores(const test::MemoryWindow& window)
{
    return {std::stoi(window.text(Control::green_score)), std::stoi(window.text(Control::red_score))};
}

// The checks after a shot of `side` that flew to its end.
void check_shot_ended(const Table& t, Side side, const Scores& before, int wins_before)
{
    check_at_rest(t);
    const bool won = t.message_boxes != wins_before;
    if (won && t.message_boxes != wins_before + 1)
        fail("one shot won more than one round");
    if (won && t.last_message != game::destroyed_message(game::other(side)))
        fail("the message names the shooter's own cannon");
    // A won round picks its starting player, and the shot then passes the
    // turn once more; otherwise the turn simply goes to the other side.
    const Side next = won ? game::other(t.random.starting_side()) : game::other(side);
    if (t.game.round().turn != next)
        fail("the turn did not pass");
    const Scores after = read_scores(t.window);
    const bool green_won = won && side == Side::green;
    const bool red_won = won && side == Side::red;
    if (after.green != before.green + (green_won ? 1 : 0) || after.red != before.red + (red_won ? 1 : 0))
        fail("the score does not follow the rounds won");
}

void play(Table& t, const ShotPlan& plan)
{
    const Side side = t.game.round().turn;
    const Scores before = read_scores(t.window);
    const int wins_before = t.message_boxes;
    const int steps_before = t.window.steps();

    bool event_ran = false;
    int new_at_step = 0;
    // The new round's shot, fired between the same two steps as New.
    bool second_fired = false;
    Side second_side = side;
    int second_wins_before = 0;
    t.window.on_step = [&](int step_number) {
        const int shot_steps = step_number - steps_before;
        if (shot_steps > shot_step_limit)
            fail("the shot did not end: too many steps");
        if (event_ran && !second_fired)
            fail("the shot went on after a New");
        if (plan.event != Event::none && shot_steps == plan.at_step) {
            event_ran = true;
            new_at_step = step_number;
            if (t.game.apply(game::NewGame{t.game.flight_step()}) != game::Applied::done)
                fail("New refused in mid-shot");
            check_new_battlefield(t.game);
            if (t.game.state().shot_in_flight || t.game.waiting() != game::Waiting::move)
                fail("the shot still runs after a New");
            if (read_scores(t.window).green != 0 || read_scores(t.window).red != 0)
                fail("the scores are not 0 after New");
            if (t.message_boxes != wins_before)
                fail("a New in flight was followed by a won round");
            if (plan.event == Event::new_round_and_shot) {
                check_at_rest(t, false);
                second_side = t.game.round().turn;
                second_wins_before = t.message_boxes;
                fire(t, plan.second);
                second_fired = true;
                if (t.game.flight_step() > 1)
                    fail("the new round's shot went on where the old one stood");
            }
        }
        t.clock.advance(seconds_per_step);
    };
    fire(t, plan.entries);
    run_steps(t);
    t.window.on_step = nullptr;

    if (!event_ran)
        return check_shot_ended(t, side, before, wins_before);
    if (second_fired)
        return check_shot_ended(t, second_side, {0, 0}, second_wins_before);
    if (t.window.steps() != new_at_step)
        fail("a step was handed in after New ended the shot");
    check_at_rest(t, false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input in(data, size);
    const int shots = 1 + in.byte() % 16;
    Table t(in);
    t.window.on_message = [&t](game::MessageKind kind) {
        if (!game::ends_round(kind))
            fail("a message box other than a destroyed cannon's");
        ++t.message_boxes;
        t.last_message = kind;
    };

    t.game.on_title_click();
    check_new_battlefield(t.game);
    for (int n = 0; n < shots; ++n)
        play(t, read_plan(in));
    return 0;
}
