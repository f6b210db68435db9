// A recorded match played again with no screen: the same events give the
// same digests, and a record the game could not have made stops the replay
// at the event where it goes wrong.

#include "game/aim_search.h"
#include "game/game.h"
#include "game/match_replay.h"
#include "game/numbers.h"
#include "game/uniform_random.h"
#include "recorded_match.h"

#include <gtest/gtest.h>

namespace {

using namespace game;

using test::RecordedMatch;

// Every kind of event: rounds begun from the title, from New and from a
// win; shots that crater, land and hit; New in a flight and in an
// explosion; score boxes typed into, and a win counting on from there.
std::vector<RecordedEvent> a_match()
{
    RecordedMatch match;
    match.title_key();
    match.shoot("45", "50");
    match.shoot("20", "0");
    match.shoot("60", "1e999");
    match.type_score(Side::green, "41");
    match.type_score(Side::red, "x7");
    for (int n = 0; n < 3; ++n)
        match.shoot_to_hit();
    match.new_at_flight_step(12);
    match.shoot("50", "70");
    match.shoot("35.5", "  80abc");
    match.new_at_flight_step(3); // in the explosion of a shot that lands at once
    match.shoot("90", "5");
    match.shoot_to_hit();
    match.shoot("45", "45");
    return match.events;
}

TEST(MatchReplay, TheSameEventsGiveTheSameDigests)
{
    const std::vector<RecordedEvent> events = a_match();
    int rounds = 0;
    int news_in_flight = 0;
    for (const RecordedEvent& e : events) {
        rounds += std::holds_alternative<RoundBegun>(e.event);
        if (const auto* n = std::get_if<NewGame>(&e.event))
            news_in_flight += n->flight_step.has_value();
    }
    // The fixture makes what it means to: rounds won, News in mid-shot.
    EXPECT_GE(rounds, 4);
    EXPECT_EQ(news_in_flight, 2);

    const ReplayVerdict verdict = replay_match(events);
    EXPECT_FALSE(verdict.first_difference) << verdict.difference;
    EXPECT_EQ(verdict.events_checked, events.size());
}

std::size_t first_index(const std::vector<RecordedEvent>& events, std::size_t from, auto is)
{
    for (std::size_t n = from; n < events.size(); ++n)
        if (is(events[n].event))
            return n;
    return events.size();
}

constexpr std::size_t no_stop = static_cast<std::size_t>(-1);

TEST(MatchReplay, StopsWhereTheRecordGoesWrong)
{
    const std::vector<RecordedEvent> match = a_match();
    const auto is_shot = [](const MatchEvent& e) { return std::holds_alternative<ShotFired>(e); };
    const auto is_round = [](const MatchEvent& e) { return std::holds_alternative<RoundBegun>(e); };
    const std::size_t shot = first_index(match, 0, is_shot);
    const std::size_t second_round = first_index(match, 1, is_round);

    const struct {
        const char* what;
        std::function<void(std::vector<RecordedEvent>&)> tamper;
        std::size_t stops_at;
        const char* says;
    } cases[] = {
        {"a digest off by one", [&](auto& e) { e[shot].digest ^= 1; }, shot, "differs from the record's digest"},
        // The next shot's digest is the first to see it; the shot is what differs.
        {"another velocity: the state it leaves differs",
         [&](auto& e) { std::get<ShotFired>(e[shot].event).velocity = "51"; }, shot, "after this shot's flight"},
        {"the wind's draw of the first round changed",
         [&](auto& e) { std::get<RoundBegun>(e[0].event).draws[0] = 0.25F; }, 0,
         "digest"},
        {"the shot for the other side",
         [&](auto& e) {
             auto& s = std::get<ShotFired>(e[shot].event);
             s.side = other(s.side);
         },
         shot, "a shot for the side not on turn"},
        {"a shot before any round", [&](auto& e) { std::swap(e[0], e[shot]); }, 0, "a shot for the side not on turn"},
        {"a round begun in the middle of one", [&](auto& e) { e.insert(e.begin() + 2, e[0]); }, 2,
         "a round begun with nothing that begins one"},
        {"a won round's draws missing", [&](auto& e) { e.erase(e.begin() + static_cast<long>(second_round)); },
         second_round, "begins a round where the record has"},
        {"a New at a step no flight reaches",
         [&](auto& e) { e.insert(e.begin() + static_cast<long>(shot), {NewGame{100000}, 0}); }, shot,
         "a New during a flight"},
        {"cut off after the first shot", [&](auto& e) { e.resize(shot + 1); }, no_stop, ""},
        // Killed during a won round's message: its next round never written.
        {"cut off before the second round's draws", [&](auto& e) { e.resize(second_round); }, no_stop, ""},
    };
    for (const auto& c : cases) {
        std::vector<RecordedEvent> events = match;
        c.tamper(events);
        const ReplayVerdict verdict = replay_match(events);
        if (c.stops_at == no_stop) {
            EXPECT_FALSE(verdict.first_difference) << c.what << ": " << verdict.difference;
            continue;
        }
        ASSERT_TRUE(verdict.first_difference) << c.what;
        EXPECT_EQ(*verdict.first_difference, c.stops_at) << c.what << ": " << verdict.difference;
        EXPECT_NE(verdict.difference.find(c.says), std::string::npos) << c.what << ": " << verdict.difference;
    }
}

} // namespace
