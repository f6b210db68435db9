#pragma once
// The addresses of this machine that a host shows, for the other player to
// type into their Connect dialog.

#include <QHostAddress>
#include <QList>
#include <QStringList>

namespace ui {

// Every IPv4 and IPv6 address of the interfaces that are up and running.
QList<QHostAddress> addresses_of_running_interfaces();

// What to show, from those candidates, for a game listening on
// `listening_on` at `port`: every IPv4 address, then every IPv6 one
// (link-local last, with its "%interface"), each with ":port" when the port
// is not the game's own, IPv6 in brackets then. Loopback addresses only when
// there is nothing else. A game listening on one address shows just that;
// on AnyIPv4 or AnyIPv6, that family only.
QStringList addresses_to_show(const QList<QHostAddress>& candidates, quint16 port,
                              const QHostAddress& listening_on = QHostAddress::Any);

} // namespace ui
