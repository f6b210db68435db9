/*
 * Builds calls to the daemon, sends them without blocking and reads an object path out of a reply.
 * A caller takes a message from method_call, appends its arguments and passes it to call, whose
 * answer runs later from the event loop.
 */
#include "net/avahi_call.h"

#include "net/game_discovery.h"

#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>

namespace net::avahi {

QDBusMessage method_call(const QString& path, const char* interface, const char* method)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    // Only a daemon already running: the game never has one started.
    message.setAutoStartService(false);
    return message;
}

void call(QDBusConnection& bus, const QDBusMessage& message, int timeout_ms, QObject* context,
          std::function<void(const QDBusMessage&)> answer)
{
    // The context is both parent and receiver, so destroying it drops the watcher and the answer
    // with it.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, timeout_ms), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [watcher, answer = std::move(answer)] {
                         // Deletion waits for the event loop, so the watcher can still hand over
                         // its reply.
                         watcher->deleteLater();
                         answer(watcher->reply());
                     });
}

QString path_in(const QDBusMessage& reply)
{
    const QList<QVariant> arguments = reply.arguments();
    if (reply.type() != QDBusMessage::ReplyMessage || arguments.size() != 1
        || arguments.front().metaType() != QMetaType::fromType<QDBusObjectPath>())
        return {};
    return arguments.front().value<QDBusObjectPath>().path();
}

} // namespace net::avahi
