#include "ui/quoted.h"

#include "game/utf8.h"

#include <cstddef>

namespace ui {
namespace {

constexpr std::string_view hex = "0123456789abcdef";

void append_hex(std::string& out, unsigned value, int digits)
{
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out += hex[(value >> shift) & 0xf];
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
        const game::Utf8Sequence d = game::first_utf8_sequence(text);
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
