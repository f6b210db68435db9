#pragma once
// The pairing code two players share to prove they meant to meet, and the
// fresh nonces each connection's proof is made over. All are drawn from
// the system's random source.

#include <optional>
#include <string>
#include <string_view>

namespace net {

inline constexpr std::size_t pairing_code_digits = 6;

// Six decimal digits, "000000" to "999999", each code as likely.
[[nodiscard]] std::string draw_pairing_code();

// The code a player typed: exactly six ASCII digits, with blanks (spaces
// or tabs) around them allowed; nothing when it is not one.
[[nodiscard]] std::optional<std::string> typed_pairing_code(std::string_view typed);

// Sixteen fresh bytes as 32 lower-case hexadecimal digits.
[[nodiscard]] std::string draw_nonce();

} // namespace net
