/*
 * Turns typed text into a host and port, and back again. parse_game_address trims the text and
 * then picks a reading: brackets first, then two or more colons as a bare IPv6 address, otherwise
 * a name or IPv4 address with an optional port. The checks look at characters and lengths only, so
 * a host that passes may still not resolve. Both directions need the same default port, because
 * the text leaves that port out.
 */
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

std::optional<std::uint16_t> parse_port(std::string_view text)
{
    // Five digits keep the value at 99999 or less, so it cannot overflow before the range test.
    // Leading zeros count towards the length: 00080 is port 80, but 000080 is refused.
    if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), is_digit))
        return std::nullopt;
    unsigned value = 0;
    for (const char c : text)
        value = value * 10 + static_cast<unsigned>(c - '0');
    if (value < 1 || value > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

bool is_host_name(std::string_view host)
{
    return !host.empty() && host.size() <= max_host_length && std::all_of(host.begin(), host.end(), is_name_character);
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

std::optional<GameAddress> parse_game_address(std::string_view text, std::uint16_t default_port)
{
    text = trimmed(text);
    GameAddress result{std::string(), default_port};

    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        // In [::1]:2300 the closing bracket is at 4, so host is the 3 characters from 1 and rest
        // is :2300.
        const std::string_view host = text.substr(1, close - 1);
        const std::string_view rest = text.substr(close + 1);
        if (!is_ipv6(host))
            return std::nullopt;
        if (!rest.empty()) {
            if (rest.front() != ':')
                return std::nullopt;
            const auto port = parse_port(rest.substr(1));
            if (!port)
                return std::nullopt;
            result.port = *port;
        }
        result.host = std::string(host);
        return result;
    }

    const std::size_t colons = static_cast<std::size_t>(std::count(text.begin(), text.end(), ':'));
    // The last group is not taken for a port here: ::1:2300 is all address.
    if (colons >= 2) {
        if (!is_ipv6(text))
            return std::nullopt;
        result.host = std::string(text);
        return result;
    }
    std::string_view host = text;
    if (colons == 1) {
        const std::size_t colon = text.find(':');
        host = text.substr(0, colon);
        const auto port = parse_port(text.substr(colon + 1));
        if (!port)
            return std::nullopt;
        result.port = *port;
    }
    // Blank text and :2300 both arrive with an empty host and are refused here.
    if (!is_host_name(host))
        return std::nullopt;
    result.host = std::string(host);
    return result;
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
