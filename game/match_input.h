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

// An input is one of: the match beginning; the draws of the next round a
// game will begin (fed ahead of it, so neither game waits for the other's
// round box); a shot with its two texts; New, which is only ever applied
// between shots, so its flight step is always empty.
using MatchInput = std::variant<MatchBegins, RoundBegun, ShotFired, NewGame>;

} // namespace game
