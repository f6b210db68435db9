#pragma once
// The game's texts are UTF-8; Qt's are QString. One conversion each way.

#include <QString>

#include <string>
#include <string_view>

namespace ui {

inline QString to_qstring(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string to_utf8(const QString& text)
{
    return text.toStdString();
}

} // namespace ui
