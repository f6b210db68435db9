// Two games playing one match, joined by a queue of messages in each
// direction that the test delivers when it chooses: they apply the same
// inputs in the same order, tell the same events, and stop at the first
// difference or broken rule.

#include "game/computer_player.h"
#include "game/match_from_inputs.h"
#include "game/match_replay.h"
#include "game/shared_match.h"
#include "match_side.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace game;

using Player = test::MatchSide;

// Host and joiner are two complete games, each with its own window, event list and outbox, and
// nothing passes between them until a test calls deliver. The host plays green and the joiner red.
// A move made at the host is numbered there and sent on; a move made at the joiner goes out as a
// proposal and takes effect only when it comes back as a numbered input. Tests therefore make a
// move, deliver, and then compare digests and events, which are expected to agree only once both
// outboxes are empty.
class SharedMatchTest : public ::testing::Test {
protected:
    Player host{MatchRole::host};
    Player joiner{MatchRole::joiner};

    // Everything on the way arrives, in order, until nothing more is sent.
    void deliver()
    {
        // Delivering a message can put a reply in the other outbox, so both are looked at again
        // after each exchange. One of the two may be empty when its turn comes; deliver_one must
        // accept that.
        while (!host.outbox.sent.empty() || !joiner.outbox.sent.empty()) {
            deliver_one(host, joiner);
            deliver_one(joiner, host);
        }
    }
    static void deliver_one(Player& from, Player& to) { from.outbox.deliver_one(to.match); }

    // The match begun, and green's short shot fired if green starts.
    void begin_on_reds_turn()
    {
        // Who starts depends on the round's draws, so a test that needs the joiner to move has to
        // use up green's turn first. Velocity 1 keeps that shot short, so that it passes the turn
        // without ending the round.
        host.match.begin();
        deliver();
        if (host.game.round().turn == Side::green) {
            host.type("45", "1");
            host.match.local_shot(Side::green);
            deliver();
        }
    }

    // Reads the host's round alone, so it names the right player for both games only after deliver
    // has brought them into step.
    Player& on_turn() { return host.game.round().turn == Side::green ? host : joiner; }
};

TEST_F(SharedMatchTest, a_match_of_computer_shots_stays_in_step_and_tells_the_same_events)
{
    host.match.begin();
    deliver();
    ComputerPlayer green(Side::green, highest_skill, 1);
    ComputerPlayer red(Side::red, highest_skill, 2);
    int rounds_won = 0;
    // The shot limit makes the test end even if the computer players keep missing; the count of
    // rounds checked after the loop then fails.
    for (int shot = 0; shot < 60 && rounds_won < 3; ++shot) {
        Player& shooter = on_turn();
        ComputerPlayer& aim = &shooter == &host ? green : red;
        // Taken before the shot, because a winning shot begins the next round and changes the
        // number. The comparison after delivery counts the round as won.
        const int round = shooter.game.round().number;
        const TypedShot typed = aim.choose(shooter.game.round());
        shooter.type(typed.angle, typed.velocity);
        ASSERT_EQ(shooter.match.local_shot(aim.side()), LocalMove::taken);
        deliver();
        // Checked after each shot, so a failure names the first shot at which the games differ
        // instead of showing up at the end.
        ASSERT_EQ(host.game.digest(), joiner.game.digest()) << "after shot " << shot + 1;
        if (host.game.round().number != round)
            ++rounds_won;
    }
    EXPECT_EQ(rounds_won, 3);
    EXPECT_EQ(host.events, joiner.events);
    EXPECT_FALSE(host.stopped);
    EXPECT_FALSE(joiner.stopped);
    // The two scores are joined as text: "00" would mean that three rounds went by without either
    // score box changing.
    EXPECT_NE(host.window.text(Control::green_score) + host.window.text(Control::red_score), "00");
}

TEST_F(SharedMatchTest, the_joiner_fires_only_once_the_host_has_numbered_its_shot)
{
    host.match.begin();
    deliver();
    // Make it red's turn whoever starts.
    if (host.game.round().turn == Side::green) {
        host.type("45", "1");
        ASSERT_EQ(host.match.local_shot(Side::green), LocalMove::taken);
        deliver();
    }
    joiner.type("45", "1");
    ASSERT_EQ(joiner.match.local_shot(Side::red), LocalMove::taken);
    // Nothing has been delivered yet, so the proposal still lies in the joiner's outbox and its
    // own game must not have moved. LocalMove::taken means only that the move was accepted for
    // sending.
    EXPECT_EQ(joiner.game.round().turn, Side::red) << "fired before the host numbered it";
    EXPECT_EQ(joiner.match.local_shot(Side::red), LocalMove::waiting) << "a second move before the answer";
    deliver();
    EXPECT_EQ(joiner.game.round().turn, Side::green);
    EXPECT_EQ(host.game.digest(), joiner.game.digest());
}

TEST_F(SharedMatchTest, a_proposal_overtaken_by_the_hosts_new_is_dropped_and_the_joiner_may_move_again)
{
    begin_on_reds_turn();
    // Counts shots relative to the start of the test, since begin_on_reds_turn leaves one shot or
    // none in the list depending on who started.
    const auto shots = [](const Player& p) {
        return std::count_if(p.events.begin(), p.events.end(),
                             [](const RecordedEvent& e) { return std::holds_alternative<ShotFired>(e.event); });
    };
    const auto shots_before = shots(host);
    // Both move at once: the host's New is numbered before the joiner's shot arrives.
    joiner.type("45", "1");
    ASSERT_EQ(joiner.match.local_shot(Side::red), LocalMove::taken);
    // The host numbers its New at once, while the joiner's shot is still undelivered. The shot
    // thus reaches the host carrying a count that does not include the New, which makes it stale.
    ASSERT_EQ(host.match.local_new(), LocalMove::taken);
    deliver();
    EXPECT_FALSE(host.stopped);
    EXPECT_FALSE(joiner.stopped);
    EXPECT_EQ(host.game.digest(), joiner.game.digest());
    EXPECT_EQ(host.events, joiner.events);
    EXPECT_EQ(shots(host), shots_before) << "the overtaken shot was fired";
    EXPECT_NE(joiner.match.local_new(), LocalMove::waiting) << "still waiting for a dropped proposal";
}

TEST_F(SharedMatchTest, only_a_move_the_joiner_had_not_seen_makes_its_proposal_stale)
{
    // The host has numbered the first round's draws, the match's beginning
    // and, as the first round began, the second round's draws.
    host.match.begin();
    // Inputs are numbered from 0, so a count of 3 means that 0, 1 and 2 exist. The number given
    // with a proposal is how many inputs the joiner had seen when it made the move.
    ASSERT_EQ(host.match.inputs(), 3);
    ASSERT_TRUE(std::holds_alternative<RoundBegun>(host.match.inputs_from(2)->front()));
    host.outbox.sent.clear();
    // Made before the draws dealt ahead arrived: it counts.
    host.match.receive_proposal(2, NewGame{});
    // The joiner had seen inputs 0 and 1, and the unseen input 2 is only a RoundBegun, so the
    // proposal stands. The New becomes input 3 and one further input follows it as 4, giving 5.
    ASSERT_EQ(host.match.inputs(), 5);
    EXPECT_TRUE(std::holds_alternative<NewGame>(host.match.inputs_from(3)->front()));
    // Emptied so that the size checked below counts only the answer to the stale proposal.
    host.outbox.sent.clear();
    // Made before that New: dropped, and the joiner told.
    host.match.receive_proposal(3, NewGame{});
    // A proposal made after 3 inputs has not seen input 3, the New, which is a move. It is dropped
    // without getting a number, and being late is no broken rule, so the match goes on.
    EXPECT_EQ(host.match.inputs(), 5);
    EXPECT_EQ(host.outbox.sent.size(), 1U);
    EXPECT_FALSE(host.stopped);
}

TEST_F(SharedMatchTest, a_move_lost_as_the_link_dropped_is_sent_again_once_it_is_back)
{
    begin_on_reds_turn();
    joiner.type("45", "1");
    ASSERT_EQ(joiner.match.local_shot(Side::red), LocalMove::taken);
    joiner.outbox.sent.clear(); // lost with the link
    // Coming out of the pause is what makes the joiner send its unanswered proposal again; the
    // outbox was emptied, so deliver would otherwise have nothing to carry.
    joiner.match.set_paused(true);
    joiner.match.set_paused(false);
    deliver();
    EXPECT_EQ(joiner.game.round().turn, Side::green) << "red's shot never flew";
    EXPECT_EQ(host.events, joiner.events);
}

TEST_F(SharedMatchTest, new_asked_for_during_a_flight_waits_for_the_flight_to_end)
{
    host.match.begin();
    deliver();
    bool asked = false;
    // The host's window yields during any flight, its own or the joiner's shot played back, so the
    // hook works whoever starts. The flag keeps it from asking again if step 3 is seen more than
    // once.
    host.window.on_yield = [&] {
        if (!asked && host.game.flight_step() == 3) {
            asked = true;
            EXPECT_EQ(host.match.local_new(), LocalMove::taken);
        }
    };
    Player& shooter = on_turn();
    shooter.type("60", "60");
    shooter.match.local_shot(shooter.match.local_side());
    deliver();
    ASSERT_TRUE(asked);
    const auto is_new = [](const RecordedEvent& e) { return std::holds_alternative<NewGame>(e.event); };
    const auto new_game = std::find_if(host.events.begin(), host.events.end(), is_new);
    ASSERT_NE(new_game, host.events.end());
    // An empty flight_step shows that the New was recorded between shots, although it was asked
    // for at step 3. A New carrying a step is refused as a broken rule in a shared match.
    EXPECT_EQ(std::get<NewGame>(new_game->event).flight_step, std::nullopt);
    EXPECT_EQ(host.events, joiner.events);
}

TEST_F(SharedMatchTest, an_entry_too_long_to_send_is_refused_before_it_fires)
{
    host.match.begin();
    deliver();
    Player& shooter = on_turn();
    // One character over the limit of 64. The refusal must leave no trace: no message sent and no
    // event recorded.
    shooter.type(std::string(65, '4'), "50");
    const std::size_t events = shooter.events.size();
    EXPECT_EQ(shooter.match.local_shot(shooter.match.local_side()), LocalMove::too_long);
    EXPECT_TRUE(shooter.outbox.sent.empty());
    EXPECT_EQ(shooter.events.size(), events);
    // 64 characters of two bytes each still fit.
    std::string wide;
    // Makes 128 bytes but 64 characters, so a limit counted in bytes would wrongly refuse this
    // entry.
    for (int i = 0; i < 64; ++i)
        wide += "\xc3\xa9";
    shooter.type(wide, "50");
    EXPECT_EQ(shooter.match.local_shot(shooter.match.local_side()), LocalMove::taken);
}

TEST_F(SharedMatchTest, only_the_side_on_turn_at_this_keyboard_can_move)
{
    host.match.begin();
    deliver();
    EXPECT_EQ(host.match.local_shot(Side::red), LocalMove::not_yours);
    EXPECT_EQ(joiner.match.local_shot(Side::green), LocalMove::not_yours);
    // The first two refusals are for moving the other player's side. This one is for the player's
    // own side at the wrong time, so it needs whichever player is not on turn.
    Player& waiting = &on_turn() == &host ? joiner : host;
    EXPECT_EQ(waiting.match.local_shot(waiting.match.local_side()), LocalMove::not_yours);
}

// One way of breaking the rules: act commits it against a pair of games whose match has begun, and
// reason need only be part of the text the stopped game gives.
struct BrokenRule {
    const char* what;
    std::function<void(SharedMatchTest&, Player& host, Player& joiner)> act;
    const char* reason;
};

TEST_F(SharedMatchTest, a_broken_rule_stops_the_match_with_its_reason)
{
    const std::vector<BrokenRule> cases = {
        {"a round from the joiner",
         [](auto&, Player& h, Player&) { h.match.receive_proposal(h.match.inputs(), RoundBegun{}); },
         "a round from the joiner"},
        {"the joiner begins a match",
         [](auto&, Player& h, Player&) { h.match.receive_proposal(h.match.inputs(), MatchBegins{}); },
         "a round from the joiner"},
        {"a shot for green from the joiner",
         [](auto&, Player& h, Player&) { h.match.receive_proposal(h.match.inputs(), ShotFired{Side::green, "1", "1"}); },
         "a shot for green from the joiner"},
        {"a proposal from the future",
         [](auto&, Player& h, Player&) { h.match.receive_proposal(h.match.inputs() + 1, NewGame{}); },
         "a proposal after inputs never sent"},
        {"a digest for an input never sent",
         [](auto&, Player& h, Player&) { h.match.receive_digest(h.match.inputs(), 1); },
         "a digest for an input never sent"},
        {"an input skipped",
         [](auto&, Player&, Player& j) { j.match.receive_input(j.match.inputs() + 1, NewGame{}); },
         "was due"},
        {"an input to the host",
         [](auto&, Player& h, Player&) { h.match.receive_input(h.match.inputs(), NewGame{}); },
         "the joiner sent a numbered input"},
        {"a New in mid-flight",
         [](auto&, Player&, Player& j) { j.match.receive_input(j.match.inputs(), NewGame{4}); },
         "a New during a flight"},
        {"an entry too long",
         [](auto&, Player& h, Player& j) {
             // The side is the one on turn, so the length of the angle is the only thing wrong
             // with this input.
             j.match.receive_input(j.match.inputs(), ShotFired{h.game.round().turn, std::string(65, '1'), "1"});
         },
         "longer than 64"},
    };
    for (const BrokenRule& rule : cases) {
        SCOPED_TRACE(rule.what);
        // Each case needs its own pair, because a broken rule stops the match for good in the game
        // that finds it.
        Player h(MatchRole::host);
        Player j(MatchRole::joiner);
        h.match.begin();
        // Only the host's messages are delivered, until deliver_one reports that none is left. The
        // joiner's answers are then thrown away, so the rule broken next is the only thing the
        // host hears from it.
        while (h.outbox.deliver_one(j.match)) {
        }
        j.outbox.sent.clear();
        rule.act(*this, h, j);
        Player& broken = h.stopped ? h : j;
        ASSERT_TRUE(broken.stopped);
        EXPECT_EQ(broken.stopped->why, MatchStopped::Why::broken_rule);
        EXPECT_NE(broken.stopped->reason.find(rule.reason), std::string::npos) << broken.stopped->reason;
    }
}

TEST_F(SharedMatchTest, a_shot_for_the_side_not_on_turn_from_the_joiner_stops_the_match)
{
    host.match.begin();
    deliver();
    // If red starts, its short shot hands the turn to green. Red is the joiner's own side, so the
    // proposal below can be refused only for its timing, and its up-to-date count keeps it from
    // being dropped as stale.
    if (host.game.round().turn == Side::red) {
        joiner.type("45", "1");
        joiner.match.local_shot(Side::red);
        deliver();
    }
    host.match.receive_proposal(host.match.inputs(), ShotFired{Side::red, "45", "50"});
    ASSERT_TRUE(host.stopped);
    EXPECT_EQ(host.stopped->reason, "a shot for the side not on turn");
}

TEST_F(SharedMatchTest, games_that_differ_stop_out_of_step_at_the_shot_where_they_differ)
{
    host.match.begin();
    deliver();
    for (int shot = 1; shot <= 2; ++shot) {
        // The first shot is played with equal games and must pass. The score is changed in the
        // joiner's window alone, before the second shot, so the digests first differ there and
        // both games must name shot 2.
        if (shot == 2)
            joiner.window.set_text(Control::red_score, "7"); // a game gone wrong
        Player& shooter = on_turn();
        shooter.type("45", "1");
        shooter.match.local_shot(shooter.match.local_side());
        deliver();
    }
    for (Player* player : {&host, &joiner}) {
        ASSERT_TRUE(player->stopped);
        EXPECT_EQ(player->stopped->why, MatchStopped::Why::out_of_step);
        EXPECT_EQ(player->stopped->shot, 2);
        EXPECT_EQ(player->stopped->reason, "out of step at shot 2");
    }
}

TEST_F(SharedMatchTest, a_joiner_started_again_catches_up_from_the_first_input)
{
    host.match.begin();
    deliver();
    for (int shot = 0; shot < 5; ++shot) {
        Player& shooter = on_turn();
        shooter.type(std::to_string(30 + shot), "40");
        shooter.match.local_shot(shooter.match.local_side());
        deliver();
    }
    Player fresh(MatchRole::joiner);
    // The whole match from input 0, as a joiner with no state needs it. Position in the list
    // equals the input's number, which is why the loop can pass n as the number.
    const auto inputs = host.match.inputs_from(0);
    ASSERT_TRUE(inputs);
    for (std::size_t n = 0; n < inputs->size(); ++n)
        fresh.match.receive_input(static_cast<std::int64_t>(n), (*inputs)[n]);
    EXPECT_EQ(fresh.game.digest(), host.game.digest());
    EXPECT_EQ(fresh.events, joiner.events);
    // Written down, the match replays as any recorded match does.
    const std::vector<RecordedEvent> written = events_of(*inputs);
    EXPECT_EQ(written, host.events);
    EXPECT_FALSE(replay_match(written).first_difference);
    // Asking from beyond the end gives no list at all, while asking from exactly the end gives an
    // empty one: a joiner that has everything is up to date, not in error.
    EXPECT_FALSE(host.match.inputs_from(host.match.inputs() + 1));
    EXPECT_EQ(host.match.inputs_from(host.match.inputs())->size(), 0U);
}

TEST_F(SharedMatchTest, after_the_other_game_has_gone_nothing_more_is_sent)
{
    host.match.begin();
    deliver();
    host.match.detach();
    host.outbox.sent.clear();
    Player& shooter = on_turn();
    // The host acts through its game's own controls here, not through the match. It can fire only
    // when green is on turn; otherwise it chooses New, so that it makes a move whoever starts.
    if (&shooter == &host) {
        host.type("45", "50");
        host.game.on_fire_click(Side::green);
    } else {
        host.game.on_new();
    }
    EXPECT_TRUE(host.outbox.sent.empty());
}

} // namespace
