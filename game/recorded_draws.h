#pragma once
// The random source of a replay: each round's draws come from the record's
// next event when the game reseeds for a round, so a replay plays the
// recorded battlefields whatever the clock says.

#include "game/match_event.h"
#include "game/random_source.h"

#include <cstddef>
#include <span>
#include <string>

namespace game {

// Where a replay stops: the event, counted from 0, and what is wrong, in one line.
struct ReplayDifference {
    std::size_t event;
    std::string what;
};

// A record cut off by a crash or a kill ends inside its last event: here,
// a won round whose next round was never written.
struct RecordEnded {};

class RecordedDraws final : public RandomSource {
public:
    // `next` is the record's next event to play; a round begun there is
    // taken, and `next` moves past it.
    RecordedDraws(std::span<const RecordedEvent> events, std::size_t& next) : m_events(events), m_next(next) {}

    // Throws ReplayDifference when the record's next event is no round
    // begun, RecordEnded when the record has ended.
    void reseed(float) override;
    float next() override;

private:
    std::span<const RecordedEvent> m_events;
    std::size_t& m_next;
    RoundDraws m_draws{};
    std::size_t m_taken = 0;
};

} // namespace game
