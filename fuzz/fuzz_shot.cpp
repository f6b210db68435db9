// Whole shots on battlefields made from fuzzed draws, with fuzzed entries:
// every shot ends within a bounded number of yields, leaves no impact
// pending, and passes the turn; craters pile up over a run of shots.
//
// Input, read front to back (bytes past the end read as 0, texts as empty):
//   1 byte       number of shots, 1 + byte % 16
//   35 x 3 bytes the draws of a round, little-endian 24-bit k: k / 2^24
//   per shot     1 byte how it is fired (% 3: Enter in the angle box, Enter
//                in the velocity box, the X button), 1 byte an event during
//                the flight (% 4: 0 and 1 none, 2 New, 3 New and then a shot
//                of the new round), 1 byte at which yield (1 + 2 * byte),
//                then the angle text and the velocity text, each ended by a
//                0 byte; for event 3 two more texts for the second shot.

#include "fuzz/fuzz_input.h"
#include "fuzz/shot_window.h"
#include "game/game.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using fuzz::DrawnRandom;
using fuzz::Input;
using game::Control;

// Flight and pause together stay far below this: the ball leaves the 16-bit
// playfield after some 1500 steps, and the pause is 75 yields.
constexpr int shot_yield_limit = 5000;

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
    int at_yield = 0;
    Entries second; // the new round's shot
};

ShotPlan read_plan(Input& in)
{
    ShotPlan plan;
    plan.entries.trigger = static_cast<Trigger>(in.byte() % 3);
    const int event = in.byte() % 4;
    plan.event = event == 2 ? Event::new_round : event == 3 ? Event::new_round_and_shot : Event::none;
    plan.at_yield = 1 + 2 * in.byte();
    plan.entries.angle = in.text();
    plan.entries.velocity = in.text();
    if (plan.event == Event::new_round_and_shot) {
        plan.second.trigger = plan.entries.trigger;
        plan.second.angle = in.text();
        plan.second.velocity = in.text();
    }
    return plan;
}

bool greens_turn(const game::Game& game)
{
    return game.state().turn <= 2;
}

void check_battlefield(const game::Game& game)
{
    const int npoints = game.state().npoints;
    if (npoints < 68 || npoints > 267)
        fuzz::fail("a battlefield outside 68..267 points");
}

// Types the entries into the panel whose turn it is and fires, as a player
// at the window would: only through controls that take input.
void fire(game::Game& game, fuzz::ShotWindow& window, const Entries& entries)
{
    const bool green = greens_turn(game);
    const Control angle = green ? Control::green_angle : Control::red_angle;
    const Control velocity = green ? Control::green_velocity : Control::red_velocity;
    const Control button = green ? Control::green_fire : Control::red_fire;
    for (Control c : {angle, velocity, button})
        if (!window.reachable(c))
            fuzz::fail("the panel whose turn it is takes no input");
    window.set_text(angle, entries.angle);
    window.set_text(velocity, entries.velocity);
    switch (entries.trigger) {
    case Trigger::enter_in_angle: game.on_entry_key_press(angle, 13); break;
    case Trigger::enter_in_velocity: game.on_entry_key_press(velocity, 13); break;
    case Trigger::button: game.on_command_click(button); break;
    }
}

// What holds whenever no shot is in flight.
void check_at_rest(const game::Game& game, const fuzz::ShotWindow& window)
{
    const game::GameState& m = game.state();
    if (m.hitflag != 0)
        fuzz::fail("hitflag left set after the shot");
    if (m.turn != 2 && m.turn != 3)
        fuzz::fail("the turn is not 2 or 3 after the shot");
    if (!window.ball_tag().empty())
        fuzz::fail("the ball still tagged after the shot");
    if (window.visible(Control::ball) || window.visible(Control::explosion) || window.visible(Control::blast))
        fuzz::fail("ball, explosion or blast left shown");
    if (!window.persistent_drawing())
        fuzz::fail("persistent drawing left off");
    for (Control c : {Control::green_angle, Control::green_velocity, Control::green_fire, Control::red_angle,
                      Control::red_velocity, Control::red_fire})
        if (!window.enabled(c))
            fuzz::fail("an entry control left disabled");
    if (window.visible(Control::green_panel) != greens_turn(game) || window.visible(Control::red_panel) == greens_turn(game))
        fuzz::fail("the panel shown is not the one whose turn it is");
    check_battlefield(game);
}

struct Scores {
    int green = 0;
    int red = 0;
};

Scores read_scores(const fuzz::ShotWindow& window)
{
    return {std::stoi(window.text(Control::green_score)), std::stoi(window.text(Control::red_score))};
}

void play(game::Game& game, fuzz::ShotWindow& window, DrawnRandom& random, const ShotPlan& plan)
{
    const bool green = greens_turn(game);
    const Scores before = read_scores(window);
    const int wins_before = window.message_boxes();

    bool event_ran = false;
    window.reset_yields();
    window.yield_limit = shot_yield_limit * (plan.event == Event::new_round_and_shot ? 2 : 1);
    window.on_yield = [&](int yield_number) {
        if (plan.event == Event::none || event_ran || yield_number != plan.at_yield)
            return;
        event_ran = true;
        game.on_new();
        check_battlefield(game);
        if (plan.event == Event::new_round_and_shot)
            fire(game, window, plan.second);
    };
    fire(game, window, plan.entries);
    window.on_yield = nullptr;

    check_at_rest(game, window);
    if (event_ran)
        return; // a New in flight: the turn and scores went its way
    const bool won = window.message_boxes() != wins_before;
    if (won && window.message_boxes() != wins_before + 1)
        fuzz::fail("one shot won more than one round");
    // A won round picks its starting player, and the shot then passes the
    // turn once more; otherwise the turn simply goes to the other side.
    const bool green_next = won ? !random.green_started() : !green;
    if (greens_turn(game) != green_next)
        fuzz::fail("the turn did not pass");
    const Scores after = read_scores(window);
    const Scores expected{before.green + (won && green ? 1 : 0), before.red + (won && !green ? 1 : 0)};
    if (after.green != expected.green || after.red != expected.red)
        fuzz::fail("the score does not follow the rounds won");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input in(data, size);
    const int shots = 1 + in.byte() % 16;
    DrawnRandom random(in);
    fuzz::YieldClock clock;
    fuzz::ShotWindow window(clock);
    game::Game game(window, random, clock);

    game.on_intro_click();
    check_battlefield(game);
    for (int n = 0; n < shots; ++n)
        play(game, window, random, read_plan(in));
    return 0;
}
