#pragma once
// A match as plain data: everything that changes what follows, in the order
// it happened. A fresh game fed the same events shows the same match; the
// digest after each event lets a replay prove it.

#include "game/controls.h"
#include "game/round.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace game {

// A round began with these draws of the random source, exactly.
struct RoundBegun {
    RoundDraws draws{};
    friend bool operator==(const RoundBegun&, const RoundBegun&) = default;
};

// A side fired with these texts in its boxes, as they stood at the trigger.
struct ShotFired {
    Side side = Side::green;
    std::string angle;
    std::string velocity;
    friend bool operator==(const ShotFired&, const ShotFired&) = default;
};

// Game, New; during a flight, at the flight step it interrupted.
struct NewGame {
    std::optional<int> flight_step;
    friend bool operator==(const NewGame&, const NewGame&) = default;
};

// A player typed into a score box: the box now holds this text.
struct ScoreTyped {
    Side side = Side::green;
    std::string text;
    friend bool operator==(const ScoreTyped&, const ScoreTyped&) = default;
};

using MatchEvent = std::variant<RoundBegun, ShotFired, NewGame, ScoreTyped>;

// What an event is, as a message names it.
inline std::string_view event_name(const MatchEvent& event)
{
    constexpr std::string_view names[] = {"a round begun", "a shot", "New", "a score typed"};
    return names[event.index()];
}

// An event with the digest of the game's state once it was applied.
struct RecordedEvent {
    MatchEvent event;
    std::uint64_t digest = 0;
    friend bool operator==(const RecordedEvent&, const RecordedEvent&) = default;
};

} // namespace game
