#pragma once
// The game's two sockets, behind the Network submenu: ListenSocket listens for
// and carries one connection, ConnectSocket opens one. No game data crosses them:
// whatever arrives is read and thrown away, and nothing is ever sent.
// Everything runs on the GUI thread's event loop. Failures are checked where
// they happen and then pass silently; nothing is reported, the game plays on:
// - Host... while listening or carrying a connection: left as it is;
// - Host... with port 2211 taken: ListenSocket stays closed, Host... may be retried;
// - Connect... while connecting or connected: left as it is;
// - Connect... with nobody listening: ConnectSocket is closed again, may be retried;
// - a peer that hangs up leaves its socket closed, ready for a new command.

#include "net/listen_socket.h"
#include "net/connect_socket.h"

#include <QObject>

namespace net {

class Link final : public QObject {
    Q_OBJECT

public:
    explicit Link(QObject* parent = nullptr);
    ~Link() override;

    // Host...: ListenSocket listens on port 2211 of the loopback address.
    void host();
    // Connect...: ConnectSocket connects to 127.0.0.1 port 2211.
    void connect();
    // Cancel, and the end of the program: both sockets closed.
    void close_all();

    [[nodiscard]] const ListenSocket& listen_socket() const { return m_listen_socket; }
    [[nodiscard]] const ConnectSocket& connect_socket() const { return m_connect_socket; }

private:
    ListenSocket m_listen_socket;
    ConnectSocket m_connect_socket;
};

} // namespace net
