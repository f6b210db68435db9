#pragma once
// The one TCP port of the game's link: the host listens on it and the other
// side connects to it, both on the loopback address.

#include <QtGlobal>

namespace net {

inline constexpr quint16 game_port = 2211;

} // namespace net
