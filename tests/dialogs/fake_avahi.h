#pragma once
// The parts of the avahi daemon's D-Bus interface the game uses, answering
// on a test's private bus under the daemon's own name, with what a test
// sets up and a record of what it was asked.

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QMap>
#include <QSet>
#include <QStringList>

namespace test {

struct FakeService {
    int interface = 1;
    int protocol = 0; // 0 IPv4, 1 IPv6
    QString name;
    QString address;
    quint16 port = 2211;
};

struct AddedService {
    QString group;
    QList<QVariant> arguments;
};

class FakeAvahi final : public QDBusVirtualObject {
    Q_OBJECT

public:
    // Connects to the bus at `address` and takes the daemon's name.
    explicit FakeAvahi(const QString& address);
    ~FakeAvahi() override;

    bool ready() const { return m_ready; }

    // Names another machine has taken: AddService fails with a collision.
    QSet<QString> taken;
    // Services announced to every browser made from now on, before the
    // daemon answers that the browser is made, as the real one can.
    QList<FakeService> services;

    // To the browsers made so far.
    void announce(const FakeService& service);
    void withdraw(const FakeService& service);
    // The group's name taken by another machine after its commit.
    void collide(const QString& group);
    // A signal like the daemon's, from another program on the bus.
    static void announce_from(QDBusConnection& other, const QString& browser, const FakeService& service);

    // What was asked, in order: "EntryGroupNew", "AddService /path", ...
    QStringList calls;
    QList<AddedService> added;
    QStringList browsers;
    // The D-Bus signature of the last call of each method.
    QMap<QString, QString> signatures;

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    void send_item(const char* member, const QString& browser, const FakeService& service);

    QString m_name;
    QDBusConnection m_bus;
    bool m_ready = false;
    int m_objects = 0;
};

} // namespace test
