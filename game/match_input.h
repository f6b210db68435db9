#pragma once
// What two games playing one match apply, in the order one of them (the
// host) numbers it. Both games fed the same inputs in the same order play
// the same match and tell the same events (match_event.h).

#include "game/match_event.h"

#include <variant>

namespace game {

// The match starts over: both scores "0", the round count from 0, and the
// first round from the draws fed before it.
struct MatchBegins {
    friend bool operator==(const MatchBegins&, const MatchBegins&) = default;
};

// The draws of the next round both games will begin, dealt ahead of it so
// neither game waits for the other's round box. Unlike a round begun (an
// event of the match), it begins nothing itself.
struct RoundDealt {
    RoundDraws draws{};
    friend bool operator==(const RoundDealt&, const RoundDealt&) = default;
};

// An input is one of: the match beginning; the next round's draws, dealt;
// a shot with its two texts; New, which is only ever applied between shots,
// so its flight step is always empty.
using MatchInput = std::variant<MatchBegins, RoundDealt, ShotFired, NewGame>;

} // namespace game
