#include "net/game_discovery.h"

#include <QSysInfo>

namespace net {

QString game_service_name()
{
    // DNS labels hold 63 bytes; cut whole characters only.
    constexpr qsizetype max_bytes = 63;
    QString name = QStringLiteral("Zwack Pliff on ") + QSysInfo::machineHostName();
    while (name.toUtf8().size() > max_bytes)
        name.chop(1);
    return name;
}

} // namespace net
