#pragma once
// How long an entry text is, as its player sees it: the one count both
// games and the wire make, so a shot one game lets fire is one the other
// takes.

#include <cstddef>
#include <string_view>

namespace game {

// The Unicode code points of valid UTF-8; each byte of a sequence that is
// not valid UTF-8 (a stray continuation, a cut, overlong or surrogate
// form) counts as one character of its own.
[[nodiscard]] std::size_t entry_characters(std::string_view utf8);

} // namespace game
