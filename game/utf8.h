#pragma once
// The UTF-8 sequence a text begins with: the one reader of UTF-8 that the
// entry count and the escaping of messages share. Plain C++.

#include <cstddef>
#include <string_view>

namespace game {

struct Utf8Sequence {
    // 0 when the first byte begins no well-formed sequence (a stray
    // continuation, a cut, overlong or surrogate form, beyond U+10FFFF).
    std::size_t length = 0;
    char32_t code_point = 0;
};

[[nodiscard]] Utf8Sequence first_utf8_sequence(std::string_view text);

} // namespace game
