/*
 * Stands in for the avahi daemon on a test's bus. One virtual object registered at the root
 * receives the calls for every path below it, and handleMessage records each call before it
 * answers from the lists the test has filled. Browser paths handed out there are kept, and
 * announce and withdraw later send their signals from those paths.
 */
#include "fake_avahi.h"

#include "net/game_discovery.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>

namespace test {

namespace {

// Qt returns the existing connection when a name is used twice, so each fake in the process takes
// a new number.
int connections = 0;

QDBusMessage item_signal(const char* member, const QString& browser, const FakeService& service)
{
    QDBusMessage message = QDBusMessage::createSignal(browser, net::avahi::service_browser_interface, member);
    message << service.interface << service.protocol << service.name << QString::fromLatin1(net::game_service_type)
            << QStringLiteral("local") << 0u;
    return message;
}

} // namespace

// The name must be set before the bus connection that uses it, which holds because m_name is
// declared first.
FakeAvahi::FakeAvahi(const QString& address)
    : m_name(QStringLiteral("fake-avahi-%1").arg(++connections))
    , m_bus(QDBusConnection::connectToBus(address, m_name))
{
    qDBusRegisterMetaType<QList<QByteArray>>();
    // The object goes up before the service name is taken, so a client that sees the name appear
    // already gets answers. If a step fails, the later ones are skipped and ready() stays false.
    m_ready = m_bus.isConnected() && m_bus.registerVirtualObject(QStringLiteral("/"), this, QDBusConnection::SubPath)
              && m_bus.registerService(net::avahi::service);
}

FakeAvahi::~FakeAvahi()
{
    m_bus.unregisterObject(QStringLiteral("/"));
    m_bus.unregisterService(net::avahi::service);
    QDBusConnection::disconnectFromBus(m_name);
}

QString FakeAvahi::introspect(const QString&) const
{
    return {};
}

void FakeAvahi::send_item(const char* member, const QString& browser, const FakeService& service)
{
    m_bus.send(item_signal(member, browser, service));
}

// This leaves the services list alone: a service only announced here is unknown to later browsers,
// and ResolveService finds it only if the test also adds it to that list.
void FakeAvahi::announce(const FakeService& service)
{
    for (const QString& browser : browsers)
        send_item("ItemNew", browser, service);
}

void FakeAvahi::withdraw(const FakeService& service)
{
    for (const QString& browser : browsers)
        send_item("ItemRemove", browser, service);
}

// Path, interface and member equal the daemon's own signal; only the sending connection differs,
// so a listener can tell them apart by the sender alone.
void FakeAvahi::announce_from(QDBusConnection& other, const QString& browser, const FakeService& service)
{
    other.send(item_signal("ItemNew", browser, service));
}

void FakeAvahi::collide(const QString& group)
{
    QDBusMessage message = QDBusMessage::createSignal(group, net::avahi::entry_group_interface, "StateChanged");
    message << net::avahi::entry_group_collision << QString();
    m_bus.send(message);
}

bool FakeAvahi::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    const QString member = message.member();
    const QList<QVariant> arguments = message.arguments();
    // Calls on the root are recorded by name alone, others with their path, as in "AddService
    // /Client1/EntryGroup1".
    calls.append(member + (message.path() == "/" ? QString() : " " + message.path()));
    signatures[member] = message.signature();
    QDBusConnection bus = connection;

    if (member == "EntryGroupNew") {
        // Groups and browsers share one counter, so a browser made after the first group is
        // ServiceBrowser2.
        const QString path = QStringLiteral("/Client1/EntryGroup%1").arg(++m_objects);
        bus.send(message.createReply(QVariant::fromValue(QDBusObjectPath(path))));
    } else if (member == "AddService") {
        // The request is recorded even when it is then refused. Argument 3 is the service name,
        // and the size check guards against a shorter call.
        added.append({message.path(), arguments});
        if (arguments.size() > 3 && taken.contains(arguments[3].toString()))
            bus.send(message.createErrorReply(net::avahi::collision_error, "Local name collision"));
        else
            bus.send(message.createReply());
    } else if (member == "Commit" || member == "Reset" || member == "Free") {
        bus.send(message.createReply());
    } else if (member == "ServiceBrowserNew") {
        const QString path = QStringLiteral("/Client1/ServiceBrowser%1").arg(++m_objects);
        browsers.append(path);
        // Signals before the answer, as a quick daemon sends them.
        for (const FakeService& service : services)
            send_item("ItemNew", path, service);
        bus.send(message.createReply(QVariant::fromValue(QDBusObjectPath(path))));
    } else if (member == "ResolveService") {
        // Only name and protocol are compared, not the interface, and the first match answers.
        const QString name = arguments.value(2).toString();
        const int protocol = arguments.value(1).toInt();
        for (const FakeService& service : services) {
            if (service.name != name || service.protocol != protocol)
                continue;
            QDBusMessage reply = message.createReply();
            // The second protocol belongs to the address. The port is wrapped explicitly so that
            // it travels as an unsigned 16-bit value.
            reply << service.interface << service.protocol << service.name
                  << QString::fromLatin1(net::game_service_type) << QStringLiteral("local")
                  << QStringLiteral("box.local") << service.protocol << service.address << QVariant::fromValue(service.port)
                  << QVariant::fromValue(QList<QByteArray>()) << 0u;
            bus.send(reply);
            return true;
        }
        // The timeout error is sent at once, so a test of a failed lookup need not wait.
        bus.send(message.createErrorReply("org.freedesktop.Avahi.TimeoutError", "Timeout reached"));
    } else {
        bus.send(message.createErrorReply("org.freedesktop.DBus.Error.UnknownMethod", member));
    }
    return true;
}

} // namespace test
