// Two games playing one match, joined by a queue of messages in each
// direction that the test delivers when it chooses: they apply the same
// inputs in the same order, tell the same events, and stop at the first
// difference or broken rule.

#include "game/computer_player.h"
#include "game/headless_window.h"
#include "game/uniform_random.h"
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

// A host and a joiner, and the test's ways of carrying their messages.
struct TwoGames {
    Player host{MatchRole::host};
    Player joiner{MatchRole::joiner};

    // Everything on the way arrives, in order, until nothing more is sent.
    void deliver()
    {
        while (!host.outbox.sent.empty() || !joiner.outbox.sent.empty()) {
            deliver_one(host, joiner);
            deliver_one(joiner, host);
        }
    }
    static void deliver_one(Player& from, Player& to) { test::deliver_one(from, to); }

    // As deliver(), but each way stops at a round box closed: both players
    // are still looking at their boxes, as far as the other game knows.
    void deliver_holding_boxes()
    {
        const auto next = [](Player& from, Player& to) {
            if (from.outbox.sent.empty() || from.outbox.sent.front().kind == "closed")
                return false;
            return test::deliver_one(from, to);
        };
        while (next(host, joiner) || next(joiner, host)) {
        }
    }
    // Everything `from` sent reaches the other game: its box has closed.
    void close_box_of(Player& from)
    {
        Player& to = &from == &host ? joiner : host;
        while (test::deliver_one(from, to)) {
        }
    }

    // Computer shots until a cannon is destroyed, each box held.
    void play_until_a_round_ends()
    {
        ComputerPlayer green(Side::green, highest_skill, 1);
        ComputerPlayer red(Side::red, highest_skill, 2);
        const int round = host.game.round().number;
        for (int shot = 0; shot < 40 && host.game.round().number == round; ++shot) {
            Player& shooter = on_turn();
            ComputerPlayer& aim = &shooter == &host ? green : red;
            const TypedShot typed = aim.choose(shooter.game.round());
            shooter.type(typed.angle, typed.velocity);
            ASSERT_EQ(shooter.shoot(aim.side()), LocalMove::taken);
            deliver_holding_boxes();
        }
        ASSERT_NE(host.game.round().number, round);
        ASSERT_EQ(joiner.game.round().number, host.game.round().number);
    }

    // The match begun, and green's short shot fired if green starts.
    void begin_on_reds_turn()
    {
        host.match.begin();
        deliver();
        if (host.game.round().turn == Side::green) {
            host.type("45", "1");
            host.shoot(Side::green);
            deliver();
        }
    }

    // Reads the host's round alone, so it names the right player for both games only after deliver
    // has brought them into step.
    Player& on_turn() { return host.game.round().turn == Side::green ? host : joiner; }
};

class SharedMatchTest : public ::testing::Test, protected TwoGames {};

TEST_F(SharedMatchTest, a_match_of_computer_shots_stays_in_step_and_tells_the_same_events)
{
    host.match.begin();
    deliver();
    ComputerPlayer green(Side::green, highest_skill, 1);
    ComputerPlayer red(Side::red, highest_skill, 2);
    int rounds_won = 0;
    for (int shot = 0; shot < 60 && rounds_won < 3; ++shot) {
        Player& shooter = on_turn();
        ComputerPlayer& aim = &shooter == &host ? green : red;
        const int round = shooter.game.round().number;
        const TypedShot typed = aim.choose(shooter.game.round());
        shooter.type(typed.angle, typed.velocity);
        ASSERT_EQ(shooter.shoot(aim.side()), LocalMove::taken);
        deliver();
        ASSERT_EQ(host.game.digest(), joiner.game.digest()) << "after shot " << shot + 1;
        if (host.game.round().number != round)
            ++rounds_won;
    }
    EXPECT_EQ(rounds_won, 3);
    EXPECT_EQ(host.events, joiner.events);
    EXPECT_FALSE(host.stopped);
    EXPECT_FALSE(joiner.stopped);
    EXPECT_NE(host.window.text(Control::green_score) + host.window.text(Control::red_score), "00");
}

TEST_F(SharedMatchTest, the_joiner_fires_only_once_the_host_has_numbered_its_shot)
{
    host.match.begin();
    deliver();
    // Make it red's turn whoever starts.
    if (host.game.round().turn == Side::green) {
        host.type("45", "1");
        ASSERT_EQ(host.shoot(Side::green), LocalMove::taken);
        deliver();
    }
    joiner.type("45", "1");
    ASSERT_EQ(joiner.shoot(Side::red), LocalMove::taken);
    EXPECT_EQ(joiner.game.round().turn, Side::red) << "fired before the host numbered it";
    EXPECT_EQ(joiner.shoot(Side::red), LocalMove::waiting) << "a second move before the answer";
    deliver();
    EXPECT_EQ(joiner.game.round().turn, Side::green);
    EXPECT_EQ(host.game.digest(), joiner.game.digest());
}

TEST_F(SharedMatchTest, a_proposal_overtaken_by_the_hosts_new_is_dropped_and_the_joiner_may_move_again)
{
    begin_on_reds_turn();
    const auto shots = [](const Player& p) {
        return std::count_if(p.events.begin(), p.events.end(),
                             [](const RecordedEvent& e) { return std::holds_alternative<ShotFired>(e.event); });
    };
    const auto shots_before = shots(host);
    // Both move at once: the host's New is numbered before the joiner's shot arrives.
    joiner.type("45", "1");
    ASSERT_EQ(joiner.shoot(Side::red), LocalMove::taken);
    ASSERT_EQ(host.new_game(), LocalMove::taken);
    deliver();
    EXPECT_FALSE(host.stopped);
    EXPECT_FALSE(joiner.stopped);
    EXPECT_EQ(host.game.digest(), joiner.game.digest());
    EXPECT_EQ(host.events, joiner.events);
    EXPECT_EQ(shots(host), shots_before) << "the overtaken shot was fired";
    EXPECT_NE(joiner.new_game(), LocalMove::waiting) << "still waiting for a dropped proposal";
}

TEST_F(SharedMatchTest, only_a_move_the_joiner_had_not_seen_makes_its_proposal_stale)
{
    // The first round's draws, then the match's beginning.
    host.match.begin();
    ASSERT_EQ(host.match.inputs(), 2);
    ASSERT_TRUE(std::holds_alternative<RoundDealt>(host.match.inputs_from(0)->front()));
    host.outbox.sent.clear();
    // Made after the beginning: it counts, dealt after the next round's draws.
    host.match.receive_proposal(2, NewGame{});
    ASSERT_EQ(host.match.inputs(), 4);
    EXPECT_TRUE(std::holds_alternative<RoundDealt>(host.match.inputs_from(2)->front()));
    EXPECT_TRUE(std::holds_alternative<NewGame>(host.match.inputs_from(3)->front()));
    host.outbox.sent.clear();
    // Made after those draws but before that New: dropped, and the joiner told.
    host.match.receive_proposal(3, NewGame{});
    EXPECT_EQ(host.match.inputs(), 4);
    ASSERT_EQ(host.outbox.sent.size(), 1U);
    EXPECT_EQ(host.outbox.sent.front().kind, "stale");
    EXPECT_FALSE(host.stopped);
}

// The draws each round began with, in order.
std::vector<RoundDraws> rounds_of(const std::vector<RecordedEvent>& events)
{
    std::vector<RoundDraws> rounds;
    for (const RecordedEvent& e : events)
        if (const auto* round = std::get_if<RoundBegun>(&e.event))
            rounds.push_back(round->draws);
    return rounds;
}

TEST_F(SharedMatchTest, every_round_of_a_networked_match_is_the_round_one_keyboard_would_draw)
{
    // The time of day moves on from one round to the next, as a real
    // clock's does while a round is played, and stands still within it.
    const auto time_of_round = [](const Game& game) {
        return 1000.0f + 10.5f * static_cast<float>(game.round().number);
    };
    host.clock.time_of_day_now = [&] { return time_of_round(host.game); };
    joiner.clock.time_of_day_now = [&] { return time_of_round(joiner.game); };
    host.match.begin();
    deliver();
    ComputerPlayer green(Side::green, highest_skill, 1);
    ComputerPlayer red(Side::red, highest_skill, 2);
    bool joiner_gave_up = false;
    bool host_gave_up = false;
    for (int shot = 0; shot < 200 && host.game.round().number < 6; ++shot) {
        // Rounds begun by New too: the joiner's as round 3's first move, the
        // host's after a shot of round 4.
        if (host.game.round().number == 3 && !joiner_gave_up) {
            joiner_gave_up = true;
            ASSERT_EQ(joiner.new_game(), LocalMove::taken);
            deliver();
            continue;
        }
        if (host.game.round().number == 4 && !host_gave_up) {
            if (host.match.shots_in_round() == 0) {
                on_turn().type("45", "1"); // short of anything
                ASSERT_EQ(on_turn().shoot(host.game.round().turn), LocalMove::taken);
            } else {
                host_gave_up = true;
                ASSERT_EQ(host.new_game(), LocalMove::taken);
            }
            deliver();
            continue;
        }
        Player& shooter = on_turn();
        ComputerPlayer& aim = &shooter == &host ? green : red;
        const TypedShot typed = aim.choose(shooter.game.round());
        shooter.type(typed.angle, typed.velocity);
        ASSERT_EQ(shooter.shoot(aim.side()), LocalMove::taken);
        deliver();
    }
    ASSERT_EQ(host.game.round().number, 6);
    ASSERT_TRUE(joiner_gave_up && host_gave_up);

    // The same moves at one keyboard, with the same clock.
    UniformRandom random;
    HeadlessWindow window;
    test::SettableClock clock;
    RandomRounds alone_rounds(random, clock);
    Game alone(window, alone_rounds, clock);
    clock.time_of_day_now = [&] { return time_of_round(alone); };
    std::vector<RecordedEvent> events;
    alone.set_event_listener([&](const MatchEvent& event) { events.push_back({event, alone.digest()}); });
    const auto inputs = host.match.inputs_from(0);
    ASSERT_TRUE(inputs);
    for (const MatchInput& input : *inputs) {
        if (std::holds_alternative<MatchBegins>(input)) {
            alone.start_match();
        } else if (const auto* shot = std::get_if<ShotFired>(&input)) {
            ASSERT_EQ(alone.apply(*shot), Applied::done);
            run_unwatched(alone);
        } else if (std::holds_alternative<NewGame>(input)) {
            ASSERT_EQ(alone.apply(NewGame{}), Applied::done);
        }
    }
    const std::vector<RoundDraws> rounds = rounds_of(host.events);
    ASSERT_EQ(rounds.size(), 6U);
    EXPECT_EQ(rounds, rounds_of(events));
    EXPECT_EQ(rounds_of(joiner.events), rounds);
    EXPECT_EQ(events, host.events);
    // What went wrong before: the round after the first hit was the first again.
    EXPECT_NE(rounds[0], rounds[1]);
}

// After a round is won, whichever box closes first and whoever starts the
// next round: the first shot is held until both boxes have closed, then
// fires as if just taken.
TEST(SharedMatchBoxes, a_new_rounds_first_shot_waits_until_both_players_closed_the_box)
{
    struct Case {
        float time_of_day; // picks whose turn the second round begins on
        bool shooters_box_closes_first;
    };
    std::vector<Side> starters;
    for (const Case c : std::vector<Case>{{0.0f, true}, {0.0f, false}, {8.0f, true}, {8.0f, false}}) {
        SCOPED_TRACE(testing::Message() << c.time_of_day << (c.shooters_box_closes_first ? " shooter" : " other"));
        TwoGames m;
        m.host.clock.time_of_day_now = [&] { return c.time_of_day; };
        m.host.match.begin();
        m.deliver();
        ASSERT_TRUE(m.host.match.may_fire_now()) << "no box yet";
        m.play_until_a_round_ends();
        Player& shooter = m.on_turn();
        Player& other = &shooter == &m.host ? m.joiner : m.host;
        starters.push_back(shooter.match.local_side());
        EXPECT_FALSE(shooter.match.may_fire_now());
        EXPECT_FALSE(other.match.may_fire_now());
        const std::int64_t inputs = m.host.match.inputs();
        const auto sent_a_shot = [&] {
            return m.host.match.inputs() != inputs
                || std::any_of(m.joiner.outbox.sent.begin(), m.joiner.outbox.sent.end(),
                               [](const auto& message) { return message.kind == "propose"; });
        };
        if (!c.shooters_box_closes_first) {
            m.close_box_of(other);
            EXPECT_TRUE(shooter.match.may_fire_now());
            shooter.type("45", "1");
            EXPECT_EQ(shooter.shoot(shooter.match.local_side()), LocalMove::taken);
        } else {
            m.close_box_of(shooter);
            EXPECT_TRUE(other.match.may_fire_now());
            EXPECT_FALSE(shooter.match.may_fire_now());
            shooter.type("45", "1");
            EXPECT_EQ(shooter.shoot(shooter.match.local_side()), LocalMove::held);
            shooter.type("10", "10");
            EXPECT_EQ(shooter.shoot(shooter.match.local_side()), LocalMove::waiting) << "one held at most";
            EXPECT_FALSE(sent_a_shot()) << "fired while the other's box was open";
            m.close_box_of(other);
        }
        EXPECT_TRUE(sent_a_shot());
        m.deliver();
        EXPECT_NE(m.host.game.round().turn, shooter.match.local_side()) << "the shot never flew";
        const auto tail = m.host.match.inputs_from(m.host.match.inputs() - 1);
        const auto* last = std::get_if<ShotFired>(&tail->front());
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->angle, "45") << "not the shot its player fired";
        EXPECT_EQ(m.host.events, m.joiner.events);
        EXPECT_FALSE(m.host.stopped);
        EXPECT_FALSE(m.joiner.stopped);
    }
    EXPECT_NE(std::count(starters.begin(), starters.end(), Side::green), 0);
    EXPECT_NE(std::count(starters.begin(), starters.end(), Side::red), 0);
}

TEST_F(SharedMatchTest, a_round_box_closed_as_the_link_dropped_is_told_again_once_it_is_back)
{
    host.match.begin();
    deliver();
    play_until_a_round_ends();
    for (Player* side : {&host, &joiner}) {
        side->outbox.sent.clear(); // lost with the link
        side->match.set_paused(true);
    }
    host.match.set_paused(false);
    joiner.match.set_paused(false);
    deliver();
    EXPECT_TRUE(host.match.may_fire_now());
    EXPECT_TRUE(joiner.match.may_fire_now());
    EXPECT_FALSE(host.stopped);
    EXPECT_FALSE(joiner.stopped);
}

TEST_F(SharedMatchTest, a_shot_of_the_joiners_before_it_closed_the_box_stops_the_match)
{
    host.match.begin();
    deliver();
    play_until_a_round_ends();
    close_box_of(host);
    host.match.receive_proposal(host.match.inputs(), ShotFired{Side::red, "45", "1"});
    ASSERT_TRUE(host.stopped);
    EXPECT_EQ(host.stopped->reason, "a shot before its player closed the round's box");
}

TEST_F(SharedMatchTest, a_move_made_while_paused_is_refused_and_never_made_later)
{
    begin_on_reds_turn();
    const std::vector<RecordedEvent> before = host.events;
    for (Player* side : {&host, &joiner})
        side->match.set_paused(true);
    EXPECT_FALSE(joiner.match.may_fire_now());
    joiner.type("45", "1");
    EXPECT_EQ(joiner.shoot(Side::red), LocalMove::waiting);
    EXPECT_EQ(host.new_game(), LocalMove::waiting);
    EXPECT_EQ(joiner.new_game(), LocalMove::waiting);
    for (Player* side : {&host, &joiner})
        side->match.set_paused(false);
    deliver();
    EXPECT_EQ(host.events, before);
    EXPECT_EQ(joiner.events, before);
}

TEST_F(SharedMatchTest, shots_of_both_sides_count_toward_giving_a_round_up)
{
    host.match.begin();
    deliver();
    for (int shot = 1; shot <= 4; ++shot) {
        Player& shooter = on_turn();
        shooter.type("45", "1");
        ASSERT_EQ(shooter.shoot(shooter.match.local_side()), LocalMove::taken);
        deliver();
        EXPECT_EQ(host.match.shots_in_round(), shot);
        EXPECT_EQ(joiner.match.shots_in_round(), shot);
    }
    // Given up by the host, the joiner applies it as the next numbered input.
    ASSERT_EQ(host.new_game(), LocalMove::taken);
    ASSERT_TRUE(std::holds_alternative<NewGame>(host.match.inputs_from(host.match.inputs() - 1)->front()));
    deliver();
    EXPECT_EQ(host.match.shots_in_round(), 0);
    EXPECT_EQ(joiner.match.shots_in_round(), 0);
    EXPECT_EQ(joiner.match.inputs(), host.match.inputs());
    EXPECT_EQ(joiner.events, host.events);
}

// How much a peer may have waiting before it breaks the match.
TEST(SharedMatchBounds, the_joiner_holds_the_catch_up_owed_and_256_inputs_more)
{
    for (const std::int64_t owed : {0, 300}) {
        SCOPED_TRACE(owed);
        Player host(MatchRole::host);
        Player joiner(MatchRole::joiner);
        host.match.begin();
        while (test::deliver_one(host, joiner)) {
        }
        joiner.match.catch_up_to(joiner.match.inputs() + owed, [] {});
        joiner.box_up = true; // nothing applies
        const std::int64_t first = joiner.match.inputs();
        const std::int64_t allowed = owed + static_cast<std::int64_t>(max_waiting_inputs);
        for (std::int64_t n = first; n < first + allowed; ++n)
            joiner.match.receive_input(n, NewGame{});
        EXPECT_FALSE(joiner.stopped);
        joiner.match.receive_input(first + allowed, NewGame{});
        ASSERT_TRUE(joiner.stopped);
        EXPECT_EQ(joiner.stopped->why, MatchStopped::Why::broken_rule);
        EXPECT_EQ(joiner.stopped->reason, "more than 256 inputs waiting to be applied");
    }
}

TEST(SharedMatchBounds, the_host_holds_one_proposal_of_the_joiners_waiting)
{
    Player host(MatchRole::host);
    host.match.begin();
    host.box_up = true;
    host.match.receive_proposal(host.match.inputs(), NewGame{});
    EXPECT_FALSE(host.stopped);
    // Dropped as the link drops, and sent again: still one.
    host.match.set_paused(true);
    host.match.set_paused(false);
    host.match.receive_proposal(host.match.inputs(), NewGame{});
    EXPECT_FALSE(host.stopped);
    host.match.receive_proposal(host.match.inputs(), NewGame{});
    ASSERT_TRUE(host.stopped);
    EXPECT_EQ(host.stopped->reason, "a second proposal while one was waiting");
    host.box_up = false;
}

TEST_F(SharedMatchTest, a_move_lost_as_the_link_dropped_is_sent_again_once_it_is_back)
{
    begin_on_reds_turn();
    joiner.type("45", "1");
    ASSERT_EQ(joiner.shoot(Side::red), LocalMove::taken);
    joiner.outbox.sent.clear(); // lost with the link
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
    host.between_steps = [&] {
        if (!asked && host.game.flight_step() == 3) {
            asked = true;
            EXPECT_EQ(host.match.local_new(), LocalMove::taken);
        }
    };
    Player& shooter = on_turn();
    shooter.type("60", "60");
    shooter.shoot(shooter.match.local_side());
    deliver();
    ASSERT_TRUE(asked);
    const auto is_new = [](const RecordedEvent& e) { return std::holds_alternative<NewGame>(e.event); };
    const auto new_game = std::find_if(host.events.begin(), host.events.end(), is_new);
    ASSERT_NE(new_game, host.events.end());
    EXPECT_EQ(std::get<NewGame>(new_game->event).flight_step, std::nullopt);
    EXPECT_EQ(host.events, joiner.events);
}

TEST_F(SharedMatchTest, an_entry_too_long_to_send_is_refused_before_it_fires)
{
    host.match.begin();
    deliver();
    Player& shooter = on_turn();
    shooter.type(std::string(65, '4'), "50");
    const std::size_t events = shooter.events.size();
    EXPECT_EQ(shooter.shoot(shooter.match.local_side()), LocalMove::too_long);
    EXPECT_TRUE(shooter.outbox.sent.empty());
    EXPECT_EQ(shooter.events.size(), events);
    // 64 characters of two bytes each still fit.
    std::string wide;
    for (int i = 0; i < 64; ++i)
        wide += "\xc3\xa9";
    shooter.type(wide, "50");
    EXPECT_EQ(shooter.shoot(shooter.match.local_side()), LocalMove::taken);
}

TEST_F(SharedMatchTest, only_the_side_on_turn_at_this_keyboard_can_move)
{
    host.match.begin();
    deliver();
    EXPECT_EQ(host.shoot(Side::red), LocalMove::not_yours);
    EXPECT_EQ(joiner.shoot(Side::green), LocalMove::not_yours);
    Player& waiting = &on_turn() == &host ? joiner : host;
    EXPECT_EQ(waiting.shoot(waiting.match.local_side()), LocalMove::not_yours);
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
         [](auto&, Player& h, Player&) { h.match.receive_proposal(h.match.inputs(), RoundDealt{}); },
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
        {"a round box closed for an input never sent",
         [](auto&, Player&, Player& j) { j.match.receive_box_closed(j.match.inputs()); },
         "a round box closed for an input never sent"},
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
             j.match.receive_input(j.match.inputs(), ShotFired{h.game.round().turn, std::string(65, '1'), "1"});
         },
         "longer than 64"},
    };
    for (const BrokenRule& rule : cases) {
        SCOPED_TRACE(rule.what);
        Player h(MatchRole::host);
        Player j(MatchRole::joiner);
        h.match.begin();
        while (test::deliver_one(h, j)) {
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
    if (host.game.round().turn == Side::red) {
        joiner.type("45", "1");
        joiner.shoot(Side::red);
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
        if (shot == 2)
            joiner.window.set_text(Control::red_score, "7"); // a game gone wrong
        Player& shooter = on_turn();
        shooter.type("45", "1");
        shooter.shoot(shooter.match.local_side());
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
        shooter.shoot(shooter.match.local_side());
        deliver();
    }
    Player fresh(MatchRole::joiner);
    const auto inputs = host.match.inputs_from(0);
    ASSERT_TRUE(inputs);
    for (std::size_t n = 0; n < inputs->size(); ++n) {
        fresh.match.receive_input(static_cast<std::int64_t>(n), (*inputs)[n]);
        fresh.settle();
    }
    EXPECT_EQ(fresh.game.digest(), host.game.digest());
    EXPECT_EQ(fresh.events, joiner.events);
    // Written down, the match replays as any recorded match does.
    const std::vector<RecordedEvent> written = events_of(*inputs);
    EXPECT_EQ(written, host.events);
    EXPECT_FALSE(replay_match(written).first_difference);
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
    // The game goes on at its own keyboard.
    if (&shooter == &host) {
        ASSERT_EQ(host.game.apply(ShotFired{Side::green, "45", "50"}), Applied::done);
    } else {
        ASSERT_EQ(host.game.apply(NewGame{}), Applied::done);
    }
    host.settle();
    EXPECT_TRUE(host.outbox.sent.empty());
}

} // namespace
