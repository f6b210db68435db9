#pragma once
// The rounds of a match played back in the window: while the playback
// runs, each round comes from the record (the round begun at the record's
// next event); once it has stopped, or when the record has no round where
// the game begins one, the rounds come from the ordinary source, so the
// window plays on for people. What went wrong waits for the player to take
// it.

#include "game/match_event.h"
#include "game/recorded_rounds.h"
#include "game/round_source.h"

#include <cstddef>
#include <optional>
#include <span>

namespace ui {

class PlaybackRounds final : public game::RoundSource {
public:
    // `events` must outlive it; `afterwards` serves every round once the
    // playback has stopped.
    PlaybackRounds(std::span<const game::RecordedEvent> events, game::RoundSource& afterwards);

    [[nodiscard]] std::span<const game::RecordedEvent> events() const { return m_events; }
    // The record's next event to play: the player moves it past what it
    // feeds, the rounds past each round they take.
    [[nodiscard]] std::size_t& next_event() { return m_next; }

    // From now on the rounds come from the ordinary source.
    void stop() { m_playing = false; }
    [[nodiscard]] bool playing() const { return m_playing; }

    // Where the record could not give the game the round it began, once:
    // the record ended, or had another event there.
    struct Failure {
        std::optional<game::ReplayDifference> difference; // none: the record ended
    };
    [[nodiscard]] std::optional<Failure> take_failure();

    [[nodiscard]] std::optional<game::RoundDraws> next_round() override;

private:
    std::span<const game::RecordedEvent> m_events;
    std::size_t m_next = 0;
    game::RecordedRounds m_recorded;
    game::RoundSource& m_afterwards;
    bool m_playing = true;
    std::optional<Failure> m_failure;
};

} // namespace ui
