#pragma once
// Finds the games hosted on the local network: browses the avahi daemon
// for _zwackpliff._tcp services and resolves each to an address.

#include "net/found_games.h"

#include <QDBusConnection>
#include <QList>
#include <QObject>

class QDBusMessage;

namespace net {

class GameBrowser final : public QObject {
    Q_OBJECT

public:
    // On the system bus.
    explicit GameBrowser(QObject* parent = nullptr);
    // On another bus, where tests run a daemon of their own.
    GameBrowser(const QDBusConnection& bus, QObject* parent);
    ~GameBrowser() override;

    // Without a bus or a daemon, nothing is ever found.
    void start();
    void stop();

signals:
    // A game to list, or a listed game's new address ("host" or
    // "host:port", IPv6 in brackets then, as the Connect dialog reads it).
    void found(const QString& name, const QString& address);
    void lost(const QString& name);

private slots:
    void item_new(const QDBusMessage& message);
    void item_remove(const QDBusMessage& message);

private:
    void browser_made(const QDBusMessage& reply);
    // Queues what comes before the daemon's answer, drops what is not from it.
    bool ours_now(const QDBusMessage& message);
    void resolve(const ServiceItem& item, const QString& type);
    void resolved(const ServiceItem& item, const QDBusMessage& reply);
    void tell(const std::optional<ListChange>& change);
    void subscribe(bool on);

    QDBusConnection m_bus;
    bool m_started = false;
    QString m_daemon;
    QString m_browser;
    // Signals that came before the daemon told us our browser's path.
    QList<QDBusMessage> m_early;
    FoundGames m_games;
    int m_generation = 0;
};

} // namespace net
