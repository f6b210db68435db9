#include "game/utf8.h"

namespace game {

Utf8Sequence first_utf8_sequence(std::string_view text)
{
    if (text.empty())
        return {};
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned lead = byte(0);
    if (lead < 0x80)
        return {1, lead};

    std::size_t length = 0;
    // The range the second byte must fall in: narrower than 80-BF after the
    // leads whose other seconds would be overlong, surrogates or too large.
    unsigned low = 0x80;
    unsigned high = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        if (lead == 0xe0)
            low = 0xa0;
        else if (lead == 0xed)
            high = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        if (lead == 0xf0)
            low = 0x90;
        else if (lead == 0xf4)
            high = 0x8f;
    } else {
        return {};
    }
    if (text.size() < length || byte(1) < low || byte(1) > high)
        return {};

    char32_t code_point = lead & (0x7f >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xc0) != 0x80)
            return {};
        code_point = (code_point << 6) | (byte(k) & 0x3f);
    }
    return {length, code_point};
}

} // namespace game
