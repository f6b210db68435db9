/*
 * Passes calls and signals between the game and the one paired connection. The derived link hands
 * a connection over with adopt(), and its signals are forwarded from then on; with none held, send
 * and fail do nothing.
 */
#include "net/peer_link.h"

#include "net/peer_connection.h"

namespace net {

PeerLink::PeerLink(const LinkTimes& times, QObject* parent) : QObject(parent), m_times(times) {}

PeerLink::~PeerLink() = default;

bool PeerLink::paired() const
{
    return m_connection && m_connection->paired();
}

void PeerLink::send(const Message& message)
{
    if (paired())
        m_connection->send(message);
}

void PeerLink::fail(const std::string& reason)
{
    if (paired())
        m_connection->fail(reason);
}

void PeerLink::leave()
{
    stop_trying();
    if (m_connection) {
        m_connection->disconnect(this);
        m_connection->leave();
        m_connection = nullptr;
    }
}

void PeerLink::adopt(PeerConnection* connection)
{
    drop_paired();
    m_connection = connection;
    connection->setParent(this);
    // Drops any earlier connections to this link, so only the four forwards below reach it.
    connection->disconnect(this);
    QObject::connect(connection, &PeerConnection::received, this, &PeerLink::received);
    QObject::connect(connection, &PeerConnection::lost, this, &PeerLink::lost);
    QObject::connect(connection, &PeerConnection::left, this, &PeerLink::left);
    QObject::connect(connection, &PeerConnection::failed, this, &PeerLink::failed);
    emit paired_now();
}

void PeerLink::drop_paired()
{
    if (m_connection) {
        m_connection->disconnect(this);
        m_connection->drop();
        // Cleared here because drop() only schedules the deletion; until then the pointer would
        // stay set.
        m_connection = nullptr;
    }
}

} // namespace net
