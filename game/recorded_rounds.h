#pragma once
// The rounds of a replay: each round the game begins takes its draws from
// the record's next event, so a replay plays the recorded battlefields
// whatever the clock says. Where the record has no round to give, it says
// why, once, and gives none.

#include "game/match_event.h"
#include "game/round_source.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace game {

// Where a replay stops: the event, counted from 0, and what is wrong, in one line.
struct ReplayDifference {
    std::size_t event;
    std::string what;
};

class RecordedRounds final : public RoundSource {
public:
    // `next` is the record's next event to play; a round begun there is
    // taken, and `next` moves past it.
    RecordedRounds(std::span<const RecordedEvent> events, std::size_t& next) : m_events(events), m_next(next) {}

    [[nodiscard]] std::optional<RoundDraws> next_round() override;

    // Why the last round asked for was not given: the record had another
    // event there. None when it was, or when the record had ended (a record
    // cut off by a crash or a kill ends inside its last event: a won round
    // whose next round was never written).
    [[nodiscard]] const std::optional<ReplayDifference>& difference() const { return m_difference; }
    // Whether the game asked for a round past the record's end.
    [[nodiscard]] bool ran_out() const { return m_ran_out; }

private:
    std::span<const RecordedEvent> m_events;
    std::size_t& m_next;
    std::optional<ReplayDifference> m_difference;
    bool m_ran_out = false;
};

} // namespace game
