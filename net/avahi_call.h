#pragma once
// One asynchronous call to the avahi daemon, answered on the caller's
// thread; never one that would start the daemon.

#include <QDBusConnection>
#include <QDBusMessage>

#include <functional>

class QObject;

namespace net::avahi {

QDBusMessage method_call(const QString& path, const char* interface, const char* method);

// `answer` gets the reply or the error (a timeout too), while `context` lives.
void call(QDBusConnection& bus, const QDBusMessage& message, int timeout_ms, QObject* context,
          std::function<void(const QDBusMessage&)> answer);

// The reply's one argument as an object path; empty for an error or anything else.
QString path_in(const QDBusMessage& reply);

} // namespace net::avahi
