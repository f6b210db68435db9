#include "net/address_text.h"

#include <algorithm>

namespace net {

namespace {

// The longest a DNS name can be; no address is longer either.
constexpr std::size_t max_host_length = 253;

// Plain comparisons do not depend on the locale and are defined for negative chars, which
// std::isdigit does not accept.
bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

bool is_hex_digit(char c)
{
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Digits and dots are included, so an IPv4 address passes as a host name.
bool is_name_character(char c)
{
    return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '.' || c == '_';
}

// Only narrows the view, so the result is valid no longer than the caller's text.
std::string_view trimmed(std::string_view text)
{
    const auto is_space = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && is_space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_space(text.back()))
        text.remove_suffix(1);
    return text;
}

std::optional<std::uint16_t> port_number(std::string_view text)
{
    if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), is_digit))
        return std::nullopt;
    unsigned value = 0;
    for (const char c : text)
        value = value * 10 + static_cast<unsigned>(c - '0');
    if (value < 1 || value > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

// No host name starts with '-', and on a command line it would be an option.
bool is_host_name(std::string_view host)
{
    return !host.empty() && host.size() <= max_host_length && host.front() != '-' &&
           std::all_of(host.begin(), host.end(), is_name_character);
}

// Hex groups, colons and a dotted IPv4 tail; then "%zone" for a link-local
// address. A stricter check is the resolver's, when the game connects.
bool is_ipv6(std::string_view host)
{
    if (host.size() > max_host_length)
        return false;
    // Without a '%' this is npos, and substr then takes the whole text.
    const std::size_t percent = host.find('%');
    const std::string_view address = host.substr(0, percent);
    if (std::count(address.begin(), address.end(), ':') < 2)
        return false;
    if (!std::all_of(address.begin(), address.end(), [](char c) { return is_hex_digit(c) || c == ':' || c == '.'; }))
        return false;
    if (percent == std::string_view::npos)
        return true;
    // A '%' needs a zone after it: fe80::1% is refused.
    const std::string_view zone = host.substr(percent + 1);
    return !zone.empty() && std::all_of(zone.begin(), zone.end(), is_name_character);
}

} // namespace

std::variant<TypedAddress, AddressError> read_typed_address(std::string_view typed)
{
    const AddressError bad_host{AddressError::Kind::bad_host, typed};
    std::string_view host = typed;
    std::optional<std::string_view> port;
    const auto colons = static_cast<std::size_t>(std::count(typed.begin(), typed.end(), ':'));
    if (typed.starts_with('[')) {
        const std::size_t close = typed.find(']');
        if (close == std::string_view::npos)
            return bad_host;
        host = typed.substr(1, close - 1);
        const std::string_view rest = typed.substr(close + 1);
        // Brackets are for an IPv6 address alone.
        if (!is_ipv6(host) || (!rest.empty() && !rest.starts_with(':')))
            return bad_host;
        if (!rest.empty())
            port = rest.substr(1);
    } else if (colons >= 2) {
        if (!is_ipv6(typed))
            return bad_host;
    } else if (colons == 1) {
        const std::size_t colon = typed.find(':');
        host = typed.substr(0, colon);
        port = typed.substr(colon + 1);
    }
    if (!host.empty() && !is_host_name(host) && !is_ipv6(host))
        return bad_host;

    TypedAddress address{std::string(host), std::nullopt};
    if (port) {
        address.port = port_number(*port);
        if (!address.port)
            return AddressError{AddressError::Kind::bad_port, *port};
    }
    return address;
}

std::optional<GameAddress> parse_game_address(std::string_view text, std::uint16_t default_port)
{
    const auto read = read_typed_address(trimmed(text));
    const auto* address = std::get_if<TypedAddress>(&read);
    if (!address || address->host.empty())
        return std::nullopt;
    return GameAddress{address->host, address->port.value_or(default_port)};
}

std::string game_address_text(const GameAddress& address, std::uint16_t default_port)
{
    if (address.port == default_port)
        return address.host;
    // Brackets keep the address's last group apart from the port.
    const bool ipv6 = address.host.find(':') != std::string::npos;
    std::string text = ipv6 ? "[" + address.host + "]" : address.host;
    return text + ":" + std::to_string(address.port);
}

} // namespace net
