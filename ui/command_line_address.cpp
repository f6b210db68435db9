/*
 * Splits a typed address by its brackets and the number of its colons, then checks the host and,
 * last, the port. An error holds a view into the caller's text, so it must not outlive that text.
 */
#include "ui/command_line_address.h"

#include <algorithm>
#include <charconv>

namespace ui {
namespace {

std::optional<std::uint16_t> port_number(std::string_view digits)
{
    if (digits.empty() || !std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // Wider than the result, so 70000 is seen and refused, not cut to 4464.
    unsigned number = 0;
    const char* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, number);
    if (error != std::errc{} || stop != end || number == 0 || number > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(number);
}

// The longest name DNS has.
constexpr std::size_t longest_host = 253;

// What no host name or address holds: blanks and controls, which a
// resolver would refuse far from the command line, and stray brackets.
bool plausible_host(std::string_view host)
{
    const auto odd = [](char c) {
        // Where char is signed, bytes from 0x80 up are negative and would count as controls; the
        // cast lets UTF-8 names through.
        const auto byte = static_cast<unsigned char>(c);
        return byte <= ' ' || byte == 0x7f || c == '[' || c == ']';
    };
    return host.size() <= longest_host && !host.starts_with('-') && std::ranges::none_of(host, odd);
}

} // namespace

std::variant<TypedAddress, AddressError> read_typed_address(std::string_view typed)
{
    const AddressError bad_host{AddressError::Kind::bad_host, typed};
    std::string_view host = typed;
    std::optional<std::string_view> port;
    if (typed.starts_with('[')) {
        const std::size_t close = typed.find(']');
        if (close == std::string_view::npos)
            return bad_host;
        // In "[::1]:2211" the bracket closes at 4, which gives the host "::1" and the rest
        // ":2211".
        host = typed.substr(1, close - 1);
        const std::string_view rest = typed.substr(close + 1);
        // Brackets are for an IPv6 address, which has colons.
        if (host.find(':') == std::string_view::npos || (!rest.empty() && !rest.starts_with(':')))
            return bad_host;
        if (!rest.empty())
            port = rest.substr(1);
    } else if (std::ranges::count(typed, ':') == 1) {
        const std::size_t colon = typed.find(':');
        host = typed.substr(0, colon);
        port = typed.substr(colon + 1);
    }
    if (!plausible_host(host))
        return bad_host;

    TypedAddress address{std::string(host), std::nullopt};
    // "host:" has a port, the empty text, and so is an error; "host" has none and passes.
    if (port) {
        address.port = port_number(*port);
        if (!address.port)
            return AddressError{AddressError::Kind::bad_port, *port};
    }
    return address;
}

} // namespace ui
