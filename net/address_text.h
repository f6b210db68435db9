#pragma once
// The address of a game as a player types it, on the command line or in
// the Connect dialog: a host name, an IPv4 address or an IPv6 address,
// with or without a port. No Qt, so anything can read it.
//
//   host               example.org, 192.168.1.5      the game's port
//   host:port          example.org:2300
//   [v6] or [v6]:port  [fe80::1%eth0]:2300
//   v6                 ::1, fe80::1%eth0 (two colons or more: no port)
//   :port              only with --host: every address of this machine

#include "net/game_port.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace net {

// What was typed, read: the host without brackets (a link-local IPv6
// address keeps its "%interface"), empty when none was typed; the port
// when one was.
struct TypedAddress {
    std::string host;
    std::optional<std::uint16_t> port;
    friend bool operator==(const TypedAddress&, const TypedAddress&) = default;
};

// Why an address was refused, and the part of what was typed at fault.
struct AddressError {
    enum class Kind : std::uint8_t {
        bad_port, // `part` is the port: not digits, 0 or past 65535
        bad_host, // `part` is the whole: brackets astray, around anything
                  // but an IPv6 address, a character no host name or
                  // address has, a leading '-', or longer than any DNS name
    };
    Kind kind = Kind::bad_host;
    std::string_view part;
    friend bool operator==(const AddressError&, const AddressError&) = default;
};

// The one reader. Nothing is trimmed: a blank is a fault wherever it is.
[[nodiscard]] std::variant<TypedAddress, AddressError> read_typed_address(std::string_view typed);

// A place to connect to: a host is needed, the port is the default one
// unless typed.
struct GameAddress {
    std::string host;
    std::uint16_t port = game_port;
    friend bool operator==(const GameAddress&, const GameAddress&) = default;
};

// As the Connect dialog reads its box: spaces around the text are ignored,
// and an address without a host is no address.
[[nodiscard]] std::optional<GameAddress> parse_game_address(std::string_view text,
                                                            std::uint16_t default_port = game_port);

// The other way: the host alone when the port is the default one, else
// "host:port", an IPv6 address in brackets then.
[[nodiscard]] std::string game_address_text(const GameAddress& address, std::uint16_t default_port = game_port);

} // namespace net
