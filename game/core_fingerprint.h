#pragma once
// The fingerprint of this build's game core: the digest of a small built-in
// match played at start-up. A different C library, compiler or flag that
// would play a match differently shows as a different fingerprint, so a
// recorded match is refused rather than silently played as another game.

#include <string>

namespace game {

// Sixteen hexadecimal digits.
[[nodiscard]] std::string core_fingerprint();

} // namespace game
