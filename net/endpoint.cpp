/*
 * Strips a host's brackets before connecting or printing, so [::1] and ::1 act alike in both
 * functions.
 */
#include "net/endpoint.h"

#include <QAbstractSocket>

namespace net {

namespace {

QString bare_host(const QString& host)
{
    // Brackets count only as a pair; a host with just one passes unchanged.
    if (host.size() >= 2 && host.startsWith(u'[') && host.endsWith(u']'))
        return host.mid(1, host.size() - 2);
    return host;
}

} // namespace

void connect_to(QAbstractSocket& socket, const Endpoint& where)
{
    socket.connectToHost(bare_host(where.host), where.port);
}

QString endpoint_text(const Endpoint& where)
{
    const QString host = bare_host(where.host);
    const QString port = QString::number(where.port);
    if (host.contains(u':'))
        return u'[' + host + QStringLiteral("]:") + port;
    return host + u':' + port;
}

} // namespace net
