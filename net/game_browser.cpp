/*
 * Looks for games through the avahi daemon over D-Bus and emits found and lost as the lines for
 * their names change. start subscribes to the signals and asks for a browser; browser_made learns
 * its path and replays the signals that came early. Each new item is then resolved, and FoundGames
 * decides whether the answer changes a line. stop raises m_generation, by which late answers are
 * told from current ones.
 */
#include "net/game_browser.h"

#include "net/address_text.h"
#include "net/avahi_call.h"
#include "net/game_discovery.h"
#include "net/game_port.h"

#include <QDBusMessage>
#include <QHostAddress>
#include <QNetworkInterface>

#include <utility>

namespace net {

namespace {

// Signals kept while the browser's path is not known yet.
constexpr qsizetype max_early_signals = 256;

// QVariant converts on request, so a wrong type could quietly become 0 or an empty string. This
// asks for the exact type instead.
template <typename T>
bool holds(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<T>();
}

// ItemNew and ItemRemove: interface, protocol, name, type, domain, flags.
std::optional<ServiceItem> item_in(const QDBusMessage& message)
{
    // The count is tested first, which keeps the indexes after it in range.
    const QList<QVariant> a = message.arguments();
    if (a.size() != 6 || !holds<int>(a[0]) || !holds<int>(a[1]) || !holds<QString>(a[2]) || !holds<QString>(a[3])
        || !holds<QString>(a[4]) || !holds<uint>(a[5]))
        return std::nullopt;
    if (a[3].toString() != QLatin1String(game_service_type))
        return std::nullopt;
    return ServiceItem{a[0].toInt(), a[1].toInt(), a[2].toString(), a[4].toString()};
}

// ResolveService's answer: interface, protocol, name, type, domain, host,
// address protocol, address, port, text records, flags. The address as
// the Connect dialog reads it, a link-local IPv6 one with its interface.
std::optional<QString> address_in(const ServiceItem& item, const QDBusMessage& reply)
{
    const QList<QVariant> a = reply.arguments();
    if (reply.type() != QDBusMessage::ReplyMessage || a.size() != 11 || !holds<QString>(a[7]) || !holds<ushort>(a[8]))
        return std::nullopt;
    QHostAddress address;
    const quint16 port = a[8].value<ushort>();
    // setAddress reads numeric addresses only and looks no name up.
    if (!address.setAddress(a[7].toString()) || port == 0)
        return std::nullopt;
    // A link-local address is of use only with its interface: fe80::1 seen on eth0 becomes
    // fe80::1%eth0.
    if (address.protocol() == QAbstractSocket::IPv6Protocol && address.isLinkLocal())
        address.setScopeId(QNetworkInterface::interfaceNameFromIndex(item.interface));
    return QString::fromStdString(game_address_text({address.toString().toStdString(), port}, game_port));
}

} // namespace

GameBrowser::GameBrowser(QObject* parent)
    : GameBrowser(QDBusConnection::systemBus(), parent)
{
}

GameBrowser::GameBrowser(const QDBusConnection& bus, QObject* parent)
    : QObject(parent)
    , m_bus(bus)
{
}

// The browser lives in the daemon, so it has to be freed by a message.
GameBrowser::~GameBrowser()
{
    stop();
}

void GameBrowser::subscribe(bool on)
{
    using Hook = bool (QDBusConnection::*)(const QString&, const QString&, const QString&, const QString&, QObject*,
                                           const char*);
    // The cast picks one overload of each, so connecting and disconnecting share the same
    // arguments, which must match for a disconnect to take effect.
    const Hook hook = on ? Hook(&QDBusConnection::connect) : Hook(&QDBusConnection::disconnect);
    // Any sender and any path: the browser's path is not known until the
    // daemon answers, and its first signals may come before that answer.
    const QString interface = QString::fromLatin1(avahi::service_browser_interface);
    (m_bus.*hook)(QString(), QString(), interface, QStringLiteral("ItemNew"), this, SLOT(item_new(QDBusMessage)));
    (m_bus.*hook)(QString(), QString(), interface, QStringLiteral("ItemRemove"), this, SLOT(item_remove(QDBusMessage)));
}

void GameBrowser::start()
{
    // Without a bus m_started stays false, so start can be tried again later.
    if (m_started || !m_bus.isConnected())
        return;
    m_started = true;
    // Comes before the call goes out, or items announced right after the browser is made could be
    // missed.
    subscribe(true);
    QDBusMessage call = avahi::method_call(avahi::server_path, avahi::server_interface, "ServiceBrowserNew");
    call << avahi::any_interface << avahi::any_protocol << QString::fromLatin1(game_service_type) << QString() << 0u;
    // The answer remembers the generation it was asked in. If that was 3 and stop has run since,
    // the counter is at least 4: the browser in the reply belongs to no current search and is
    // freed at once.
    const int generation = m_generation;
    avahi::call(m_bus, call, avahi::call_timeout_ms, this, [this, generation](const QDBusMessage& reply) {
        if (generation == m_generation) {
            browser_made(reply);
            return;
        }
        const QString browser = avahi::path_in(reply);
        if (!browser.isEmpty())
            m_bus.send(avahi::method_call(browser, avahi::service_browser_interface, "Free"));
    });
}

void GameBrowser::stop()
{
    // Answers still under way now carry an older number, so none of them can touch the next
    // search.
    ++m_generation;
    if (!m_started)
        return;
    m_started = false;
    subscribe(false);
    if (!m_browser.isEmpty())
        m_bus.send(avahi::method_call(m_browser, avahi::service_browser_interface, "Free"));
    m_browser.clear();
    m_daemon.clear();
    m_early.clear();
    // Forgets the names without emitting lost for them.
    m_games.clear();
}

void GameBrowser::browser_made(const QDBusMessage& reply)
{
    m_browser = avahi::path_in(reply);
    // Emptied before the replay, during which m_browser is set and ours_now judges messages
    // instead of queueing them.
    const QList<QDBusMessage> early = std::exchange(m_early, {});
    if (m_browser.isEmpty()) {
        // No daemon, or one that would not browse: nothing to find.
        stop();
        return;
    }
    // Needed before the replay, since ours_now compares each sender with it.
    m_daemon = reply.service();
    // Replayed in order of arrival, so an item that came and went early ends up gone.
    for (const QDBusMessage& message : early) {
        if (message.member() == QLatin1String("ItemNew"))
            item_new(message);
        else
            item_remove(message);
    }
}

// Also has a side effect: while the browser's path is unknown it keeps the message for
// browser_made and answers false. Once 256 are waiting, further ones are dropped.
bool GameBrowser::ours_now(const QDBusMessage& message)
{
    if (!m_started)
        return false;
    if (m_browser.isEmpty()) {
        if (m_early.size() < max_early_signals)
            m_early.append(message);
        return false;
    }
    // Only the daemon speaks for our browser.
    return message.service() == m_daemon && message.path() == m_browser;
}

void GameBrowser::item_new(const QDBusMessage& message)
{
    if (!ours_now(message))
        return;
    const auto item = item_in(message);
    // A known item, or one beyond the table's limit, is not resolved.
    if (item && m_games.appeared(*item))
        resolve(*item, message.arguments().at(3).toString());
}

void GameBrowser::item_remove(const QDBusMessage& message)
{
    if (!ours_now(message))
        return;
    // Once removed, the item is unknown to FoundGames, so a resolve answer that comes later
    // changes nothing.
    if (const auto item = item_in(message))
        tell(m_games.removed(*item));
}

void GameBrowser::resolve(const ServiceItem& item, const QString& type)
{
    QDBusMessage call = avahi::method_call(avahi::server_path, avahi::server_interface, "ResolveService");
    // The address in the protocol the game was seen over.
    call << item.interface << item.protocol << item.name << type << item.domain << item.protocol << 0u;
    const int generation = m_generation;
    // The item is captured by value, because the answer comes after this method has returned.
    avahi::call(m_bus, call, avahi::resolve_timeout_ms, this, [this, generation, item](const QDBusMessage& reply) {
        if (generation == m_generation)
            resolved(item, reply);
    });
}

void GameBrowser::resolved(const ServiceItem& item, const QDBusMessage& reply)
{
    if (reply.service() != m_daemon)
        return;
    // Without a usable address the item stays tracked, but no line shows it.
    if (const auto address = address_in(item, reply))
        tell(m_games.resolved(item, *address, item.protocol == avahi::ipv4));
}

void GameBrowser::tell(const std::optional<ListChange>& change)
{
    if (!change)
        return;
    // No address means that no sighting of this name has one left.
    if (change->address)
        emit found(change->name, *change->address);
    else
        emit lost(change->name);
}

} // namespace net
