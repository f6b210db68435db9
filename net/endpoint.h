#pragma once
// Where a joiner finds the host: a host name, an IPv4 or an IPv6 address,
// and the port.

#include "net/game_port.h"

#include <QString>

class QAbstractSocket;

namespace net {

struct Endpoint {
    QString host;
    quint16 port = game_port;
    friend bool operator==(const Endpoint&, const Endpoint&) = default;
};

// Starts connecting `socket` to `where`, looking the name up first when it
// is one and trying each of its addresses in turn. An IPv6 address may come
// in brackets, as it is typed beside a port ("[::1]").
void connect_to(QAbstractSocket& socket, const Endpoint& where);

// As a player would type it: "example.org:2211", "[::1]:2211".
[[nodiscard]] QString endpoint_text(const Endpoint& where);

} // namespace net
