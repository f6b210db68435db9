#include "game/match_replay.h"

#include "game/game.h"
#include "game/headless_window.h"
#include "game/recorded_rounds.h"
#include "game/stepping_clock.h"

#include <string_view>

namespace game {

namespace {

class Replay {
public:
    explicit Replay(std::span<const RecordedEvent> events)
        : m_events(events), m_rounds(events, m_next), m_game(m_window, m_rounds, m_clock)
    {
        m_game.set_event_listener([this](const MatchEvent& event) { check(event); });
    }

    // Throws ReplayDifference at the first event that differs; returns at
    // the record's end, or where a won round's next round was never written.
    void run()
    {
        while (m_next < m_events.size()) {
            feed(m_events[m_next]);
            run_unwatched(m_game, [this] { new_in_flight(); });
            if (const auto& difference = m_rounds.difference())
                throw *difference;
            if (m_rounds.ran_out())
                return;
        }
        if (m_checked < m_events.size())
            throw ReplayDifference{m_checked, "the game did not do what the record has next"};
    }

    [[nodiscard]] std::size_t checked() const { return m_checked; }

private:
    // What the game emitted against what the record has there.
    void check(const MatchEvent& event)
    {
        if (auto difference = differs_from_record(m_events, m_checked, event, m_game.digest()))
            throw ReplayDifference{difference->event, std::move(difference->what)};
        ++m_checked;
    }

    void feed(const RecordedEvent& recorded)
    {
        std::visit([this](const auto& event) { play(event); }, recorded.event);
    }

    // Does not advance m_next, unlike the other overloads; m_draws was constructed with that
    // index.
    void play(const RoundBegun&)
    {
        // Only the title screen begins a round by itself; the game's own
        // rounds (New, a win) take their draws as they begin.
        if (m_game.state().round_started)
            throw ReplayDifference{m_next, "a round begun with nothing that begins one"};
        m_game.on_window_key();
    }

    void play(const ShotFired& shot)
    {
        if (!m_game.state().round_started || shot.side != m_game.round().turn)
            throw ReplayDifference{m_next, "a shot for the side not on turn"};
        ++m_next;
        (void)m_game.apply(shot);
    }

    void play(const NewGame& new_game)
    {
        if (new_game.flight_step)
            throw ReplayDifference{m_next, "a New during a flight, with no flight at that step"};
        ++m_next;
        (void)m_game.apply(new_game);
    }

    void play(const ScoreTyped& score)
    {
        ++m_next;
        (void)m_game.apply(score);
    }

    // Between two steps of a shot: the record's New, if it came at this step.
    void new_in_flight()
    {
        if (m_next >= m_events.size())
            return;
        const auto* new_game = std::get_if<NewGame>(&m_events[m_next].event);
        if (new_game == nullptr || !new_game->flight_step || new_game->flight_step != m_game.flight_step())
            return;
        ++m_next;
        (void)m_game.apply(*new_game);
    }

    std::span<const RecordedEvent> m_events;
    std::size_t m_next = 0;
    std::size_t m_checked = 0;
    HeadlessWindow m_window;
    RecordedRounds m_rounds;
    SteppingClock m_clock;
    Game m_game;
};

} // namespace

DifferenceSeen at_fault(std::span<const RecordedEvent> events, DifferenceSeen found)
{
    if (found.event >= events.size() || !std::holds_alternative<ShotFired>(events[found.event].event))
        return found;
    for (std::size_t before = found.event; before > 0; --before) {
        const MatchEvent& earlier = events[before - 1].event;
        if (std::holds_alternative<ShotFired>(earlier))
            return {before - 1, "after this shot's flight, " + found.what};
        if (!std::holds_alternative<ScoreTyped>(earlier))
            break;
    }
    return found;
}

std::optional<DifferenceSeen> differs_from_record(std::span<const RecordedEvent> events, std::size_t n,
                                                  const MatchEvent& event, std::uint64_t digest)
{
    const std::string name(event_name(event));
    if (n >= events.size())
        return DifferenceSeen{n, "the game goes on past the record's end with " + name};
    if (!(event == events[n].event))
        return DifferenceSeen{n, "the game did " + name + " unlike the record's " + std::string(event_name(events[n].event))};
    if (digest != events[n].digest)
        return at_fault(events, {n, "the game's state after " + name + " differs from the record's digest"});
    return std::nullopt;
}

ReplayVerdict replay_match(std::span<const RecordedEvent> events)
{
    Replay replay(events);
    try {
        replay.run();
    } catch (const ReplayDifference& difference) {
        return {replay.checked(), difference.event, difference.what};
    }
    return {replay.checked(), std::nullopt, {}};
}

} // namespace game
