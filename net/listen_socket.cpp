#include "net/listen_socket.h"

#include "net/drain.h"
#include "net/game_port.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace net {

ListenSocket::ListenSocket()
{
    QObject::connect(&m_server, &QTcpServer::newConnection, this, &ListenSocket::connection_request);
}

ListenSocket::~ListenSocket()
{
    close();
}

void ListenSocket::listen()
{
    if (!closed())
        return;
    // The port may be taken; the socket then simply stays closed.
    if (!m_server.listen(QHostAddress::LocalHost, game_port))
        m_server.close();
}

void ListenSocket::close()
{
    m_server.close();
    if (m_connection) {
        m_connection->disconnect(this);
        m_connection->abort();
        // This may run inside one of the connection's own signals.
        m_connection->deleteLater();
        m_connection = nullptr;
    }
}

bool ListenSocket::listening() const
{
    return m_server.isListening();
}

bool ListenSocket::connected() const
{
    return m_connection && m_connection->state() == QAbstractSocket::ConnectedState;
}

bool ListenSocket::closed() const
{
    return !listening() && !m_connection;
}

void ListenSocket::connection_request()
{
    // Closing the server drops whatever is still pending, so take the
    // request first; then nobody else can reach this socket.
    QTcpSocket* request = m_server.nextPendingConnection();
    close();
    if (!request)
        return;
    request->setParent(this);
    request->setReadBufferSize(drain_buffer_bytes);
    m_connection = request;
    QObject::connect(request, &QTcpSocket::readyRead, this, &ListenSocket::data_arrival);
    QObject::connect(request, &QTcpSocket::disconnected, this, &ListenSocket::close);
    // Data may have come with the connection, before the signal was connected.
    data_arrival();
}

void ListenSocket::data_arrival()
{
    if (m_connection)
        drain(*m_connection);
}

} // namespace net
