// Text from the command line or from Qt, quoted in one of the game's
// one-line messages to a terminal. Plain C++.
#pragma once

#include <string>
#include <string_view>

namespace ui {

// `text` with everything that could break the line or reach the terminal
// as a control escaped, so the message stays one line of plain text:
// - C0 controls and DEL as \xNN (the byte is the code point);
// - C1 controls (U+0080 to U+009F: NEL, CSI and the rest) and the line and
//   paragraph separators U+2028 and U+2029 as \uNNNN, in their code point
//   form, so that "\u0085" (a character) and "\x85" (a byte) stay apart;
// - each byte that is not part of well-formed UTF-8 (a stray continuation,
//   a cut-off sequence, an overlong form, a surrogate, beyond U+10FFFF) as
//   \xNN.
// Everything else is kept as it was typed, backslashes too.
std::string escaped(std::string_view text);

// The same between single quotes: 'text'.
std::string quoted(std::string_view text);

} // namespace ui
