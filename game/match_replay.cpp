/*
 * Drives a headless game from a record and compares what the game tells with that same record. Two
 * indices run over the events: m_next is the one to feed next, m_checked the one the game must
 * tell next. Feeding an event makes the game call back into check, which throws ReplayDifference
 * at the first mismatch; replay_match turns that into a verdict.
 */
#include "game/match_replay.h"

#include "game/game.h"
#include "game/headless_window.h"
#include "game/recorded_draws.h"
#include "game/stepping_clock.h"

#include <string_view>

namespace game {

namespace {

class Replay {
public:
    explicit Replay(std::span<const RecordedEvent> events)
        : m_events(events), m_draws(events, m_next), m_game(m_window, m_draws, m_clock)
    {
        m_game.set_event_listener([this](const MatchEvent& event) { check(event); });
        m_window.on_yield = [this] { new_in_flight(); };
    }

    void run()
    {
        while (m_next < m_events.size())
            feed(m_events[m_next]);
        // Events that were fed but never told back leave m_checked behind, which counts as a
        // difference too.
        if (m_checked < m_events.size())
            throw ReplayDifference{m_checked, "the game did not do what the record has next"};
    }

    [[nodiscard]] std::size_t checked() const { return m_checked; }

private:
    // What the game emitted against what the record has there.
    void check(const MatchEvent& event)
    {
        const std::size_t n = m_checked;
        if (n >= m_events.size())
            throw ReplayDifference{n, "the game goes on past the record's end with " + std::string(event_name(event))};
        // The event is compared before the digest, so a wrong event is reported as such and not as
        // a wrong state.
        if (!(event == m_events[n].event))
            throw ReplayDifference{n, "the game did " + std::string(event_name(event)) + " unlike the record's "
                                    + std::string(event_name(m_events[n].event))};
        if (m_game.digest() != m_events[n].digest)
            throw ReplayDifference{n, "the game's state after " + std::string(event_name(event))
                                    + " differs from the record's digest"};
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
        const SideControls boxes = controls_of(shot.side);
        m_window.set_text(boxes.angle, shot.angle);
        m_window.set_text(boxes.velocity, shot.velocity);
        // Advanced before firing, because yields during the shot run new_in_flight, which must see
        // the event after this one.
        ++m_next;
        m_game.on_fire_click(shot.side);
    }

    void play(const NewGame& new_game)
    {
        // A New with a flight step is taken by new_in_flight while the shot runs; one that gets
        // here matched no yield.
        if (new_game.flight_step)
            throw ReplayDifference{m_next, "a New during a flight, with no flight at that step"};
        ++m_next;
        m_game.on_new();
    }

    void play(const ScoreTyped& score)
    {
        // The digest reads the scores from the window, so the box must hold the text before the
        // game tells the event.
        m_window.set_text(controls_of(score.side).score, score.text);
        ++m_next;
        m_game.on_score_typed(score.side, score.text);
    }

    // At each yield of a shot: the record's New, if it came at this step.
    void new_in_flight()
    {
        if (m_next >= m_events.size())
            return;
        const auto* new_game = std::get_if<NewGame>(&m_events[m_next].event);
        // Leaves the event in place until the steps agree: a New recorded at step 12 is passed
        // over at the yields for other steps.
        if (new_game == nullptr || !new_game->flight_step || new_game->flight_step != m_game.flight_step())
            return;
        ++m_next;
        m_game.on_new();
    }

    std::span<const RecordedEvent> m_events;
    // Members are initialised in declaration order: m_events and m_next must precede m_draws, and
    // the window, draws and clock must precede m_game, which is constructed from them.
    std::size_t m_next = 0;
    std::size_t m_checked = 0;
    HeadlessWindow m_window;
    RecordedDraws m_draws;
    SteppingClock m_clock;
    Game m_game;
};

} // namespace

ReplayVerdict replay_match(std::span<const RecordedEvent> events)
{
    Replay replay(events);
    try {
        // RecordEnded stops the replay without a difference, so the verdict then holds just the
        // count of events checked so far.
        replay.run();
    } catch (const RecordEnded&) {
    } catch (const ReplayDifference& difference) {
        return {replay.checked(), difference.event, difference.what};
    }
    return {replay.checked(), std::nullopt, {}};
}

} // namespace game
