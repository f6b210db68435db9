/*
 * Checks the form and length of single text values, without changing them.
 */
#include "net/wire_values.h"

#include <QString>

namespace net {

bool is_lower_hex(std::string_view text, std::size_t digits)
{
    if (text.size() != digits)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

std::size_t characters(std::string_view utf8)
{
    // Through QString, as the codec converts it, so both count alike.
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    std::size_t count = 0;
    // QString stores UTF-16, so a character outside the basic plane takes two units; skipping the
    // second makes it count once. A lone surrogate counts as one.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        ++count;
    }
    return count;
}

} // namespace net
