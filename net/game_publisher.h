#pragma once
// A hosted game made known on the local network: a DNS-SD service of type
// _zwackpliff._tcp on the game's port, registered with the avahi daemon.
// It lasts until withdraw() or the publisher's end (the daemon also drops
// it when this program leaves the bus).

#include <QDBusConnection>
#include <QObject>

#include <functional>

class QDBusMessage;
class QDBusPendingCallWatcher;

namespace net {

class GamePublisher final : public QObject {
    Q_OBJECT

public:
    // On the system bus.
    explicit GamePublisher(QObject* parent = nullptr);
    // On another bus, where tests run a daemon of their own.
    GamePublisher(const QDBusConnection& bus, QObject* parent);
    ~GamePublisher() override;

    // Publishes under `name`, or "name #2", "#3"... where another game on
    // the network has it. Without a bus or a daemon, nothing happens.
    void publish(quint16 port, const QString& name);
    void publish(quint16 port);
    void withdraw();

signals:
    // The daemon took the game under this name.
    void published(const QString& name);

private slots:
    void group_state_changed(const QDBusMessage& message);

private:
    void add_service();
    // Calls the daemon; `done` has the answer unless withdraw() came first.
    void when_done(const QDBusMessage& call, std::function<void(const QDBusMessage&)> done);
    // "name #2" and on; false when there is none left to try.
    bool take_next_name();
    void group_made(const QDBusMessage& reply);
    void service_added(const QDBusMessage& reply);
    void committed(const QDBusMessage& reply);
    void free_group();

    QDBusConnection m_bus;
    QString m_daemon;
    QString m_group;
    QString m_base_name;
    QString m_name;
    int m_attempt = 0;
    quint16 m_port = 0;
    // Bumped by withdraw(), so answers to earlier calls are dropped.
    int m_generation = 0;
};

} // namespace net
