#pragma once
// The listening socket: listens on the game's port of the loopback address
// and, at the first connection request, stops listening and carries that one
// connection. Only a program on the same machine ever connects to it.
//
// On failures and repeated commands it stays quiet and keeps running:
// - listen() while listening or carrying a connection leaves things as they are;
// - when the port cannot be taken it stays closed, and listen() may be tried again;
// - when the peer of the carried connection hangs up, it is closed again.
// Nothing is ever written to the connection. A listener never opens a
// connection itself, so it has no connect event to answer.

#include <QObject>
#include <QPointer>
#include <QTcpServer>

class QTcpSocket;

namespace net {

class ListenSocket final : public QObject {
    Q_OBJECT

public:
    ListenSocket();
    ~ListenSocket() override;

    void listen();
    // Whatever it was doing.
    void close();

    [[nodiscard]] bool listening() const;
    [[nodiscard]] bool connected() const;
    [[nodiscard]] bool closed() const;

private:
    void connection_request();
    void data_arrival();

    QTcpServer m_server;
    QPointer<QTcpSocket> m_connection;
};

} // namespace net
