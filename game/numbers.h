#pragma once
// The number rules every part of the game shares, written once.
//
// Single-precision quantities are plain `float`, everything else `double`:
// C++ rounds each float operation on its own (the build forbids fused or
// reordered arithmetic), and a float meeting a double widens exactly, so the
// types alone give the game's precision.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace game {

// Nearest whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
// `v` must fit; see fits16.
[[nodiscard]] std::int16_t round16(double v);
// Whether round16(v) is defined: the rounded value lies in [-32768, 32767].
[[nodiscard]] bool fits16(double v);
// The same rounding into 32 bits, saturating at the ends of the range.
[[nodiscard]] std::int32_t round32(double v);

// The lenient reading of a text box: the number at the start of the text
// (sign, digits, one decimal point, exponent), whatever follows ignored.
// Blanks, tabs and line feeds are skipped wherever they stand; a text that
// does not begin with a number reads 0. Too large a number reads as an
// infinity, too small a one as 0.
[[nodiscard]] double read_lenient(std::string_view text);

// The strict reading: only a text that is a number as a whole, with blanks
// or tabs around it allowed. Where it accepts, it reads what read_lenient does.
[[nodiscard]] std::optional<double> read_strict(std::string_view text);

// Plain decimal text with at most 15 significant digits, no leading blank,
// no trailing zeros, no decimal point for a whole number ("13", "13.3333333333333").
// Magnitudes from 1E+15 up and below 1E-4 take an exponent ("1E+15").
[[nodiscard]] std::string number_text(double v);

} // namespace game
