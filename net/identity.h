#pragma once
// What a game says of itself in its hello: the protocol number aside
// (messages.h), its version and its core's fingerprint.

#include <string>

namespace net {

struct Identity {
    std::string game_version;
    // Sixteen lower-case hexadecimal digits: game::core_fingerprint().
    std::string core;
    friend bool operator==(const Identity&, const Identity&) = default;
};

} // namespace net
