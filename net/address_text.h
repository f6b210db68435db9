#pragma once
// The address of another machine's game as a player types it: a host name,
// an IPv4 address or an IPv6 address, with or without a port. No Qt, so
// anything can read it.
//
//   host             example.org, 192.168.1.5      port 2211
//   host:port        example.org:2300
//   [v6] or [v6]:port  [fe80::1%eth0]:2300
//   v6               ::1, fe80::1%eth0 (two colons or more: no port)

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace net {

struct GameAddress {
    // Without brackets; a link-local IPv6 address keeps its "%interface".
    std::string host;
    std::uint16_t port = 2211;
    friend bool operator==(const GameAddress&, const GameAddress&) = default;
};

// Spaces around the text are ignored. Nothing for an empty host, a port
// that is not a number from 1 to 65535, brackets around anything but an
// IPv6 address, or characters no host name or address has.
std::optional<GameAddress> parse_game_address(std::string_view text, std::uint16_t default_port = 2211);

// The other way: the host alone when the port is the default one, else
// "host:port", an IPv6 address in brackets then.
std::string game_address_text(const GameAddress& address, std::uint16_t default_port = 2211);

} // namespace net
