#pragma once
// A recorded match played again on a fresh game with no screen, at full
// speed. The record's events drive it: a round begun supplies the draws the
// game asks for, a shot types its texts and fires, New and score edits come
// where they came, a New during a flight at the step it came at. Every
// event the game then emits must be the recorded one, with the recorded
// digest; the first that is not ends the replay.

#include "game/match_event.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace game {

struct ReplayVerdict {
    std::size_t events_checked = 0;
    // The first event that differs, counted from 0, and how, in one line.
    std::optional<std::size_t> first_difference;
    std::string difference;
};

[[nodiscard]] ReplayVerdict replay_match(std::span<const RecordedEvent> events);

// A digest that differs where the record has `found.event`, moved to the
// event that made it. A shot's digest is taken as it is fired, before it
// flies, and holds nothing of the shot itself; only a score can be typed
// between one shot's landing and the next shot. So where a shot's digest
// differs, the flight of the shot before it (past any score typed
// meanwhile) went otherwise, and that shot is the event that differs.
// Otherwise the difference stays where it was seen.
struct DifferenceSeen {
    std::size_t event = 0;
    std::string what;
};
[[nodiscard]] DifferenceSeen at_fault(std::span<const RecordedEvent> events, DifferenceSeen found);

// The game told `event` as the record's event `n`, its state then hashing
// to `digest`: nothing when that is what the record has there, else the
// difference (a digest's moved to the event that made it).
[[nodiscard]] std::optional<DifferenceSeen> differs_from_record(std::span<const RecordedEvent> events,
                                                                std::size_t n, const MatchEvent& event,
                                                                std::uint64_t digest);

} // namespace game
