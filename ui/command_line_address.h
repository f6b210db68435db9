// The address a network option is given, as typed: [HOST][:PORT], HOST a
// host name, an IPv4 address or an IPv6 one. An IPv6 address takes a port
// only in brackets ("[::1]:2211"); bare ("::1", "fe80::1%eth0") it has two
// colons or more, so all of it is the address. Plain C++.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace ui {

struct TypedAddress {
    std::string host;                  // without brackets; empty when not given
    std::optional<std::uint16_t> port; // nothing when not given

    bool operator==(const TypedAddress&) const = default;
};

// Why an address was refused, and the part of what was typed at fault.
struct AddressError {
    enum class Kind {
        bad_port, // `part` is the port: not digits, 0 or past 65535
        bad_host, // `part` is the whole: brackets astray, a blank or a
                  // control, a leading '-' (no host name starts so), or
                  // longer than any name DNS has (253)
    };
    Kind kind = Kind::bad_host;
    std::string_view part;

    bool operator==(const AddressError&) const = default;
};

std::variant<TypedAddress, AddressError> read_typed_address(std::string_view typed);

} // namespace ui
