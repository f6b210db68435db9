#include "ui/quoted.h"

#include <cstddef>

namespace ui {
namespace {

constexpr std::string_view hex = "0123456789abcdef";

void append_hex(std::string& out, unsigned value, int digits)
{
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out += hex[(value >> shift) & 0xf];
}

// The length of the well-formed UTF-8 sequence at the start of `text` and
// its code point, or a length of 0 when the first byte does not begin one.
struct Decoded {
    std::size_t length = 0;
    char32_t code_point = 0;
};

Decoded decode(std::string_view text)
{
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

bool escaped_as_code_point(char32_t c)
{
    return (c >= 0x80 && c <= 0x9f) || c == 0x2028 || c == 0x2029;
}

} // namespace

std::string escaped(std::string_view text)
{
    std::string out;
    while (!text.empty()) {
        const Decoded d = decode(text);
        if (d.length == 0 || d.code_point < 0x20 || d.code_point == 0x7f) {
            out += "\\x";
            append_hex(out, static_cast<unsigned char>(text.front()), 2);
            text.remove_prefix(1);
            continue;
        }
        if (escaped_as_code_point(d.code_point)) {
            out += "\\u";
            append_hex(out, d.code_point, 4);
        } else {
            out += text.substr(0, d.length);
        }
        text.remove_prefix(d.length);
    }
    return out;
}

std::string quoted(std::string_view text)
{
    return "'" + escaped(text) + "'";
}

} // namespace ui
