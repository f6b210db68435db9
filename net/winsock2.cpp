#include "net/winsock2.h"

#include "net/drain.h"

#include <QHostAddress>

namespace net {

Winsock2::Winsock2()
{
    m_socket.setReadBufferSize(drain_buffer_bytes);
    QObject::connect(&m_socket, &QTcpSocket::readyRead, this, &Winsock2::data_arrival);
    // A connection that is made needs nothing more; a refused one or a
    // peer that hangs up leaves the socket unconnected, which is closed.
}

void Winsock2::connect()
{
    if (!closed())
        return;
    m_socket.connectToHost(QHostAddress(QHostAddress::LocalHost), remote_port);
}

void Winsock2::close()
{
    m_socket.abort();
}

bool Winsock2::connecting() const
{
    const auto state = m_socket.state();
    return state == QAbstractSocket::HostLookupState || state == QAbstractSocket::ConnectingState;
}

bool Winsock2::connected() const
{
    return m_socket.state() == QAbstractSocket::ConnectedState;
}

bool Winsock2::closed() const
{
    return m_socket.state() == QAbstractSocket::UnconnectedState;
}

void Winsock2::data_arrival()
{
    drain(m_socket);
}

} // namespace net
