#pragma once
// What a single value may be on the wire: the checks both the sender and
// the receiver of a message make, so a line one game writes is always one
// the other reads.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace net {

// Numbers travel as JSON numbers, so only those a double holds exactly.
inline constexpr std::int64_t wire_int_limit = std::int64_t{1} << 53;
// Counted in characters (Unicode code points), as a player counts them.
inline constexpr std::size_t max_version_text = 64;
inline constexpr std::size_t max_reason_text = 1024;

[[nodiscard]] constexpr bool is_wire_int(std::int64_t n) { return n >= 0 && n < wire_int_limit; }

// Exactly `digits` lower-case hexadecimal digits.
[[nodiscard]] bool is_lower_hex(std::string_view text, std::size_t digits);

// The characters of a UTF-8 text once it is a string of the wire: a byte
// that is not UTF-8 counts as the replacement character it becomes.
[[nodiscard]] std::size_t characters(std::string_view utf8);

} // namespace net
