#include "net/connect_socket.h"

#include "net/drain.h"
#include "net/game_port.h"

#include <QHostAddress>

namespace net {

ConnectSocket::ConnectSocket()
{
    m_socket.setReadBufferSize(drain_buffer_bytes);
    QObject::connect(&m_socket, &QTcpSocket::readyRead, this, &ConnectSocket::data_arrival);
    // A connection that is made needs nothing more; a refused one or a
    // peer that hangs up leaves the socket unconnected, which is closed.
}

void ConnectSocket::connect()
{
    if (!closed())
        return;
    m_socket.connectToHost(QHostAddress(QHostAddress::LocalHost), game_port);
}

void ConnectSocket::close()
{
    m_socket.abort();
}

bool ConnectSocket::connecting() const
{
    const auto state = m_socket.state();
    return state == QAbstractSocket::HostLookupState || state == QAbstractSocket::ConnectingState;
}

bool ConnectSocket::connected() const
{
    return m_socket.state() == QAbstractSocket::ConnectedState;
}

bool ConnectSocket::closed() const
{
    return m_socket.state() == QAbstractSocket::UnconnectedState;
}

void ConnectSocket::data_arrival()
{
    drain(m_socket);
}

} // namespace net
