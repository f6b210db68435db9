#pragma once
// A D-Bus daemon of the test's own, so nothing reaches the machine's buses.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace test {

class PrivateBus {
public:
    // Starts dbus-daemon; address() is empty where it cannot run.
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    QString address() const { return m_address; }

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
};

} // namespace test
