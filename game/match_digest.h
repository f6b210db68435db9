#pragma once
// The digest of what a match's next event meets: the round's number, its
// terrain, cannons and wind, whose turn it is, where each side's last ball
// came down, and both score boxes as they read. Two games whose digests
// agree after every event showed the same match.

#include "game/round.h"

#include <cstdint>
#include <string_view>

namespace game {

[[nodiscard]] std::uint64_t match_digest(const Round& round, std::string_view green_score,
                                         std::string_view red_score);

} // namespace game
