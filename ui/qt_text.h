#pragma once
// The game's texts are UTF-8; Qt's are QString. The one conversion.

#include <QString>

#include <string_view>

namespace ui {

inline QString to_qstring(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace ui
