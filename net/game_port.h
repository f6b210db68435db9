#pragma once
// The one TCP port of the game's link, unless the player names another: the
// host listens on it and the joiner connects to it. Plain C++, so the
// address reader and the command line take it without Qt.

#include <cstdint>

namespace net {

inline constexpr std::uint16_t game_port = 2211;

} // namespace net
