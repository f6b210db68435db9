// The end of a round: the blast over the destroyed cannon while the message
// box is open, the winner's point once the box is closed and before the
// next battlefield, and the shot that won passing the turn once more
// without an explosion.

#include "game/aim_search.h"
#include "game/numbers.h"
#include "game/shot_trial.h"
#include "rig.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace game {
namespace {

using testing_rig::Kind;
using testing_rig::Rig;

struct Entries {
    std::string angle;
    std::string velocity;
};

// Index of the first call of `kind` (and `control`) from `from` on.
std::size_t find(const std::vector<test::WindowCall>& log, Kind kind, std::size_t from = 0)
{
    // With no such call the result is log.size(), so callers compare it with the size to tell a
    // missing call from a found one.
    while (from < log.size() && log[from].kind != kind)
        ++from;
    return from;
}

std::size_t find_text(const std::vector<test::WindowCall>& log, Control control, std::size_t from = 0)
{
    // Matches the control as well as the kind, because starting a round writes other texts too,
    // such as the wind label and the entries. As in find, log.size() means there is none.
    while (from < log.size() && !(log[from].kind == Kind::text && log[from].control == control))
        ++from;
    return from;
}

// On the battlefield of every draw 0.5, the rig's every round: green's 45 /
// 57 reaches the red cannon; red's hit is searched for once.
Entries winning_shot(Side winner)
{
    if (winner == Side::green)
        return {"45", "57"};
    Rig rig;
    rig.game.on_title_click();
    const std::optional<Aim> hit = find_hit(rig.round().battlefield, rig.round().cannons, Side::red);
    EXPECT_TRUE(hit) << "red finds no hit";
    return hit ? Entries{std::to_string(hit->angle), number_text(hit->velocity)} : Entries{"45", "57"};
}

// Short shots that stop on their own flat ground: the turn passes, nothing
// else changes.
Entries short_shot(Side side)
{
    return side == Side::green ? Entries{"80", "5"} : Entries{"30", "35"};
}

// Fires `shot` for `side`, then plays it as far as it goes.
Waiting shoot(Rig& rig, Side side, const Entries& shot)
{
    const Applied applied = rig.game.apply(ShotFired{side, shot.angle, shot.velocity});
    EXPECT_EQ(applied, Applied::done);
    return test::play_shot(rig.game, rig.window);
}

// `winner` destroys the other cannon, after a short shot of the other side's
// if it is on turn: as far as the round's box, which stays open where the
// window keeps it.
Waiting win_round(Rig& rig, Side winner, const Entries& hit)
{
    if (rig.round().turn != winner) {
        EXPECT_EQ(shoot(rig, other(winner), short_shot(other(winner))), Waiting::move);
    }
    return shoot(rig, winner, hit);
}

TEST(RoundEnd, BlastWhileTheBoxIsOpenThenThePointThenTheNextRound)
{
    const struct {
        Side loser;
        const char* message;
        Control winner_score;
        Control loser_score;
    } cases[] = {
        {Side::red, "Red is history", Control::green_score, Control::red_score},
        {Side::green, "Green eats dust !", Control::red_score, Control::green_score},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "loser " << (c.loser == Side::red ? "red" : "green"));
        const Entries hit = winning_shot(other(c.loser));
        Rig rig;
        rig.game.on_title_click(); // the cannons at (2000, 4745) and (10120, 4635)
        rig.window.set_text(c.winner_score, "12");
        rig.window.set_text(c.loser_score, "0");
        const TwipPoint cannon = rig.game.place(controls_of(c.loser).cannon);
        if (rig.round().turn == c.loser) {
            ASSERT_EQ(shoot(rig, c.loser, short_shot(c.loser)), Waiting::move);
        }
        rig.window.clear_log();
        rig.window.keep_boxes_open = true;
        ASSERT_EQ(shoot(rig, other(c.loser), hit), Waiting::box);

        // While the box is open.
        const std::vector<test::WindowCall> boxes = rig.window.calls(Kind::message_box);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.message);
        EXPECT_TRUE(boxes[0].title.empty()) << "the application's own title";
        EXPECT_TRUE(rig.window.visible(Control::blast)) << "the blast shows while the box is open";
        EXPECT_EQ(rig.window.place(Control::blast), (TwipPoint{cannon.x - 250, cannon.y - 50}));
        EXPECT_FALSE(rig.window.visible(Control::explosion));
        EXPECT_FALSE(rig.window.visible(Control::ball));
        EXPECT_EQ(rig.window.text(c.winner_score), "12") << "the point comes after the box";
        EXPECT_EQ(rig.random.reseeds().size(), 1u) << "the next round comes after the box";
        const std::size_t calls_while_open = rig.window.calls().size();
        rig.game.step();
        EXPECT_EQ(rig.window.calls().size(), calls_while_open) << "a step while the box is open";

        rig.game.close_message();
        EXPECT_EQ(rig.game.waiting(), Waiting::move);
        const std::vector<test::WindowCall>& log = rig.window.calls();
        const std::size_t box = find(log, Kind::message_box);
        const std::size_t point = find_text(log, c.winner_score);
        const std::size_t next_battlefield = find(log, Kind::clear_surface);
        ASSERT_LT(box, log.size());
        EXPECT_LT(box, point);
        EXPECT_LT(point, next_battlefield) << "the point before the next battlefield";
        ASSERT_LT(next_battlefield, log.size());
        EXPECT_EQ(log[point].text, "13");
        EXPECT_FALSE(rig.window.visible(Control::blast));
        EXPECT_EQ(rig.window.text(c.loser_score), "0");
        EXPECT_TRUE(rig.window.calls(Kind::text, c.loser_score).empty());
        EXPECT_EQ(rig.random.reseeds().size(), 2u);
        EXPECT_EQ(rig.window.calls(Kind::message_box).size(), 1u);
    }
}

TEST(RoundEnd, RaisesTheLeadingNumberOfTheScore)
{
    const struct {
        const char* before;
        const char* after;
    } cases[] = {
        {"0", "1"},      {"12", "13"},   {"abc", "1"},   {"", "1"},
        {" 4 5", "46"},  {"7.5", "8.5"}, {"-1", "0"},    {"1e3", "1001"},
        {"12abc", "13"}, {"123456789012344", "123456789012345"},
        {"999999999999999", "1E+15"},
    };
    for (Side loser : {Side::red, Side::green}) {
        const Entries hit = winning_shot(other(loser));
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "score \"" << c.before << "\"");
            Rig rig;
            rig.game.on_title_click();
            const Control winner = controls_of(other(loser)).score;
            rig.window.set_text(winner, c.before);
            EXPECT_EQ(win_round(rig, other(loser), hit), Waiting::move);
            EXPECT_EQ(rig.window.text(winner), c.after);
        }
    }
}

TEST(RoundEnd, ScoresAddUpOverRounds)
{
    const Entries green_hit = winning_shot(Side::green);
    const Entries red_hit = winning_shot(Side::red);
    Rig rig;
    ASSERT_EQ(rig.game.apply(NewGame{}), Applied::done);
    win_round(rig, Side::green, green_hit);
    win_round(rig, Side::green, green_hit);
    EXPECT_EQ(rig.window.text(Control::green_score), "2");
    EXPECT_EQ(rig.window.text(Control::red_score), "0");
    win_round(rig, Side::red, red_hit);
    EXPECT_EQ(rig.window.text(Control::green_score), "2");
    EXPECT_EQ(rig.window.text(Control::red_score), "1");
}

TEST(RoundEnd, WinningShotShowsNoExplosionAndPassesTheTurnOnceMore)
{
    // On the every-draw-0.5 battlefield green's 45 / 57 reaches the red
    // cannon at its 273rd step; the next round's 35th draw picks its side.
    for (float pick : {0.0f, 0.9f}) {
        SCOPED_TRACE(testing::Message() << "the next round's side draw " << pick);
        Rig rig;
        std::vector<float> draws(battlefield_draw_count, 0.5f);
        rig.random.set_script(draws, test::starting_draw(Side::green));
        rig.game.on_title_click();
        ASSERT_EQ(rig.round().turn, Side::green);
        const ShotTrial trial = try_shot(rig.round().battlefield, rig.round().cannons, Side::green,
                                         correct_entries("45", "57"));
        ASSERT_EQ(trial.outcome, Impact::Kind::cannon_hit);

        draws.push_back(pick);
        rig.random.set_script(draws);
        rig.window.type(Control::green_angle, "45");
        rig.window.type(Control::green_velocity, "57");
        rig.window.set_text(Control::green_score, "12");
        rig.window.set_text(Control::red_score, "4");
        rig.window.clear_log();
        int steps_after_win = 0;
        bool won = false;
        rig.window.on_message = [&](MessageKind) { won = true; };
        rig.window.on_step = [&](int) { steps_after_win += won; };
        rig.fire(Side::green);

        EXPECT_TRUE(won);
        EXPECT_EQ(rig.ball_moves().size(), static_cast<std::size_t>(trial.steps));
        EXPECT_EQ(steps_after_win, 0) << "no pause after a won round";
        EXPECT_FALSE(rig.explosion_shown());
        EXPECT_FALSE(rig.window.visible(Control::ball));
        EXPECT_EQ(rig.window.text(Control::green_score), "13");
        EXPECT_EQ(rig.window.text(Control::red_score), "4");
        const bool green_picked = starting_side(pick) == Side::green;
        EXPECT_EQ(rig.round().turn, green_picked ? Side::red : Side::green);
        EXPECT_EQ(rig.window.visible(Control::green_panel), !green_picked);
        EXPECT_EQ(rig.window.visible(Control::red_panel), green_picked);
        EXPECT_EQ(rig.window.focus(), green_picked ? Control::red_angle : Control::green_angle);
        EXPECT_TRUE(rig.window.persistent_drawing());
        std::array<float, battlefield_draw_count> half{};
        half.fill(0.5f);
        EXPECT_EQ(rig.round().battlefield.terrain, make_battlefield(half, {1005, 990}).terrain)
            << "the new battlefield stands, uncratered";
        EXPECT_FALSE(rig.state().shot_in_flight);
    }
}

} // namespace
} // namespace game
