#pragma once
// A shared match written down: the events a game tells, with its digests,
// when it applies these inputs from the start with nobody watching. The
// same core tells the same events as the game that played them.

#include "game/match_event.h"
#include "game/match_input.h"

#include <span>
#include <vector>

namespace game {

[[nodiscard]] std::vector<RecordedEvent> events_of(std::span<const MatchInput> inputs);

} // namespace game
