/*
 * Runs a dbus-daemon child process on a config written into a temporary folder, and keeps the
 * address the daemon prints. The constructor leaves the address empty when the program, the folder
 * or the config cannot be had, or the process does not start. The destructor asks the process to
 * end and kills it after five seconds.
 */
#include "private_bus.h"

#include <QFile>
#include <QStandardPaths>

namespace test {

PrivateBus::PrivateBus()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (program.isEmpty() || !m_folder.isValid())
        return;
    QFile model(QStringLiteral(PRIVATE_BUS_CONFIG));
    if (!model.open(QIODevice::ReadOnly))
        return;
    const QString config_path = m_folder.filePath(QStringLiteral("bus.conf"));
    QFile file(config_path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QString::fromUtf8(model.readAll()).replace(QStringLiteral("{folder}"), m_folder.path()).toUtf8());
    file.close();

    m_daemon.start(program, {QStringLiteral("--config-file=") + config_path, QStringLiteral("--nofork"),
                             QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(5000))
        return;
    // Output can arrive in pieces, so this waits for a whole line; a wait that times out or an
    // early exit ends the loop.
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(5000)) {
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateBus::~PrivateBus()
{
    if (m_daemon.state() == QProcess::NotRunning)
        return;
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(5000))
        m_daemon.kill();
    m_daemon.waitForFinished(5000);
}

} // namespace test
