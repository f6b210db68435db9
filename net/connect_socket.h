#pragma once
// The connecting socket: opens one connection to the game's port on this
// machine and keeps it open, doing nothing with it.
//
// On failures and repeated commands it stays quiet and keeps running:
// - connect() while connecting or connected leaves the attempt or the
//   connection as it is;
// - when nobody listens, or the peer hangs up, it is closed again, and
//   connect() may be tried again.
// Nothing is ever written to the connection.

#include <QObject>
#include <QTcpSocket>

namespace net {

class ConnectSocket final : public QObject {
    Q_OBJECT

public:
    ConnectSocket();

    void connect();
    // Whatever it was doing.
    void close();

    [[nodiscard]] bool connecting() const;
    [[nodiscard]] bool connected() const;
    [[nodiscard]] bool closed() const;

private:
    void data_arrival();

    QTcpSocket m_socket;
};

} // namespace net
