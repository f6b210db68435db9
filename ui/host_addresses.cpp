/*
 * Collects the machine's addresses and turns them into the lines a host shows. One function asks
 * the network interfaces; the other takes the candidates as an argument, so its filtering, sorting
 * and formatting depend on no interface. A game bound to a single address bypasses the candidates
 * altogether.
 */
#include "ui/host_addresses.h"

#include "net/address_text.h"
#include "net/game_port.h"

#include <QNetworkInterface>

#include <algorithm>

namespace ui {

namespace {

// IPv4 first: the shortest to read out and to type.
int rank(const QHostAddress& address)
{
    if (address.protocol() == QAbstractSocket::IPv4Protocol)
        return 0;
    return address.isLinkLocal() ? 2 : 1;
}

bool family_fits(const QHostAddress& address, const QHostAddress& listening_on)
{
    if (listening_on == QHostAddress(QHostAddress::AnyIPv4))
        return address.protocol() == QAbstractSocket::IPv4Protocol;
    if (listening_on == QHostAddress(QHostAddress::AnyIPv6))
        return address.protocol() == QAbstractSocket::IPv6Protocol;
    // For Any, both families stay.
    return true;
}

QString shown(const QHostAddress& address, quint16 port)
{
    const net::GameAddress game_address{address.toString().toStdString(), port};
    return QString::fromStdString(net::game_address_text(game_address, net::game_port));
}

} // namespace

QList<QHostAddress> addresses_of_running_interfaces()
{
    QList<QHostAddress> addresses;
    const auto wanted = QNetworkInterface::IsUp | QNetworkInterface::IsRunning;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        // Both flags must be set: an interface that is up but not running is skipped.
        if ((interface.flags() & wanted) != wanted)
            continue;
        for (const QNetworkAddressEntry& entry : interface.addressEntries())
            addresses.append(entry.ip());
    }
    return addresses;
}

QStringList addresses_to_show(const QList<QHostAddress>& candidates, quint16 port, const QHostAddress& listening_on)
{
    const bool any = listening_on == QHostAddress(QHostAddress::Any)
                     || listening_on == QHostAddress(QHostAddress::AnyIPv4)
                     || listening_on == QHostAddress(QHostAddress::AnyIPv6);
    if (!any)
        return {shown(listening_on, port)};

    QList<QHostAddress> outside;
    QList<QHostAddress> loopback;
    for (const QHostAddress& address : candidates) {
        const auto protocol = address.protocol();
        if (protocol != QAbstractSocket::IPv4Protocol && protocol != QAbstractSocket::IPv6Protocol)
            continue;
        if (!family_fits(address, listening_on))
            continue;
        QList<QHostAddress>& list = address.isLoopback() ? loopback : outside;
        // An address found on two interfaces is listed once, at its first place.
        if (!list.contains(address))
            list.append(address);
    }
    // With both lists empty the result is an empty list, not an error.
    QList<QHostAddress>& chosen = outside.isEmpty() ? loopback : outside;
    // Stable, so addresses of equal rank keep the candidates' order: ranks 1, 0, 2, 0 become 0, 0,
    // 1, 2 with the first 0 still first.
    std::stable_sort(chosen.begin(), chosen.end(),
                     [](const QHostAddress& a, const QHostAddress& b) { return rank(a) < rank(b); });

    QStringList texts;
    for (const QHostAddress& address : chosen)
        texts.append(shown(address, port));
    return texts;
}

} // namespace ui
