#pragma once
// The game's two sockets, behind the Network submenu: Winsock1 listens for
// and carries one connection, Winsock2 opens one. No game data crosses them:
// whatever arrives is read and thrown away, and nothing is ever sent.
// Everything runs on the GUI thread's event loop. Failures are checked where
// they happen and then pass silently; nothing is reported, the game plays on:
// - Host... while listening or carrying a connection: left as it is;
// - Host... with port 2211 taken: Winsock1 stays closed, Host... may be retried;
// - Connect... while connecting or connected: left as it is;
// - Connect... with nobody listening: Winsock2 is closed again, may be retried;
// - a peer that hangs up leaves its socket closed, ready for a new command.

#include "net/winsock1.h"
#include "net/winsock2.h"

#include <QObject>

namespace net {

class Link final : public QObject {
    Q_OBJECT

public:
    explicit Link(QObject* parent = nullptr);
    ~Link() override;

    // Host...: Winsock1 listens on port 2211 of the loopback address.
    void host();
    // Connect...: Winsock2 connects to 127.0.0.1 port 2211.
    void connect();
    // Cancel, and the end of the program: both sockets closed.
    void close_all();

    [[nodiscard]] const Winsock1& winsock1() const { return m_winsock1; }
    [[nodiscard]] const Winsock2& winsock2() const { return m_winsock2; }

private:
    Winsock1 m_winsock1;
    Winsock2 m_winsock2;
};

} // namespace net
