/*
 * Publishes one service through a chain of asynchronous D-Bus calls, where each reply handler
 * starts the next step: EntryGroupNew, AddService, Commit, then the published signal. A name
 * collision, whether it comes as an AddService error or later as a StateChanged signal, takes the
 * next numbered name and adds the service to the same group again. The calls that wait for an
 * answer go through when_done(), which compares generations so that an answer from before a
 * withdraw() cannot touch the present state.
 */
#include "net/game_publisher.h"

#include "net/avahi_call.h"
#include "net/game_discovery.h"

#include <QDBusMessage>
#include <QDBusMetaType>

namespace net {

namespace {

// Enough for a room full of hosts of the same name.
constexpr int max_name_attempts = 10;

} // namespace

GamePublisher::GamePublisher(QObject* parent)
    : GamePublisher(QDBusConnection::systemBus(), parent)
{
}

GamePublisher::GamePublisher(const QDBusConnection& bus, QObject* parent)
    : QObject(parent)
    , m_bus(bus)
{
    // Lets Qt D-Bus write the list that add_service() passes as its last argument.
    qDBusRegisterMetaType<QList<QByteArray>>();
}

GamePublisher::~GamePublisher()
{
    withdraw();
}

void GamePublisher::publish(quint16 port)
{
    publish(port, game_service_name());
}

void GamePublisher::publish(quint16 port, const QString& name)
{
    // Comes before the bus check, so an earlier game is forgotten even when the bus has gone.
    withdraw();
    if (!m_bus.isConnected())
        return;
    m_port = port;
    m_base_name = name;
    m_name = name;
    m_attempt = 1;
    when_done(avahi::method_call(avahi::server_path, avahi::server_interface, "EntryGroupNew"),
              [this](const QDBusMessage& reply) { group_made(reply); });
}

void GamePublisher::withdraw()
{
    // Bumped even without a group: EntryGroupNew may still be unanswered, and its late reply must
    // be seen as stale.
    ++m_generation;
    if (m_group.isEmpty())
        return;
    // Must come before free_group(), which clears the path this needs to match the subscription.
    m_bus.disconnect(QString(), m_group, avahi::entry_group_interface, QStringLiteral("StateChanged"), this,
                     SLOT(group_state_changed(QDBusMessage)));
    free_group();
}

void GamePublisher::when_done(const QDBusMessage& call, std::function<void(const QDBusMessage&)> done)
{
    const int generation = m_generation;
    avahi::call(m_bus, call, avahi::call_timeout_ms, this, [this, generation, done = std::move(done)](const QDBusMessage& reply) {
        if (generation == m_generation) {
            done(reply);
            return;
        }
        // Withdrawn while the daemon made a group: it goes too.
        const QString group = avahi::path_in(reply);
        // m_group never held this path, so no later withdraw() would free the group.
        if (!group.isEmpty())
            m_bus.send(avahi::method_call(group, avahi::entry_group_interface, "Free"));
    });
}

void GamePublisher::group_made(const QDBusMessage& reply)
{
    m_group = avahi::path_in(reply);
    if (m_group.isEmpty())
        return;
    m_daemon = reply.service();
    // Subscribed before the service is added, so that an early collision is not missed.
    m_bus.connect(QString(), m_group, avahi::entry_group_interface, QStringLiteral("StateChanged"), this,
                  SLOT(group_state_changed(QDBusMessage)));
    add_service();
}

void GamePublisher::add_service()
{
    QDBusMessage call = avahi::method_call(m_group, avahi::entry_group_interface, "AddService");
    // QVariant::fromValue keeps the port a 16-bit number in the call's signature; streamed
    // directly, it would become an int.
    call << avahi::any_interface << avahi::any_protocol << 0u << m_name << QString::fromLatin1(game_service_type)
         << QString() << QString() << QVariant::fromValue(m_port) << QVariant::fromValue(QList<QByteArray>());
    when_done(call, [this](const QDBusMessage& reply) { service_added(reply); });
}

void GamePublisher::service_added(const QDBusMessage& reply)
{
    if (reply.type() == QDBusMessage::ErrorMessage) {
        // The group itself is still good after a collision, so only the name changes. Other
        // errors, or running out of names, give the group up.
        if (reply.errorName() == QLatin1String(avahi::collision_error) && take_next_name()) {
            add_service();
        } else {
            withdraw();
        }
        return;
    }
    when_done(avahi::method_call(m_group, avahi::entry_group_interface, "Commit"),
              [this](const QDBusMessage& answer) { committed(answer); });
}

void GamePublisher::committed(const QDBusMessage& reply)
{
    if (reply.type() == QDBusMessage::ErrorMessage) {
        withdraw();
        return;
    }
    // Can come more than once for one publish(): after a later collision the new name is committed
    // and announced too.
    emit published(m_name);
}

void GamePublisher::group_state_changed(const QDBusMessage& message)
{
    // Only the daemon speaks for the group.
    if (message.service() != m_daemon || message.path() != m_group)
        return;
    const QList<QVariant> arguments = message.arguments();
    if (arguments.isEmpty() || arguments.front().toInt() != avahi::entry_group_collision)
        return;
    // Another machine announced the same name: start the group over under the next one.
    if (!take_next_name()) {
        withdraw();
        return;
    }
    // Reset empties the group but keeps its path, so m_group and the subscription stay valid. Its
    // answer is not looked at; if the group is unusable, AddService fails and withdraws.
    when_done(avahi::method_call(m_group, avahi::entry_group_interface, "Reset"), [this](const QDBusMessage&) { add_service(); });
}

bool GamePublisher::take_next_name()
{
    // Attempt 1 is the plain name, so the retries run from " #2" to " #10" and the next call
    // returns false. The number is added to m_base_name, not m_name, or the suffixes would pile up
    // as "name #2 #3".
    if (m_attempt >= max_name_attempts)
        return false;
    ++m_attempt;
    m_name = m_base_name + QStringLiteral(" #") + QString::number(m_attempt);
    return true;
}

void GamePublisher::free_group()
{
    m_bus.send(avahi::method_call(m_group, avahi::entry_group_interface, "Free"));
    m_group.clear();
    m_daemon.clear();
}

} // namespace net
