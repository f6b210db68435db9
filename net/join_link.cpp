/*
 * Makes one attempt at a time, in two stages: m_socket is set while connecting, m_pairing during
 * the handshake. A paired connection moves on to adopt(). Both pointers are null again once an
 * attempt ends, which lets connect_now() start another.
 */
#include "net/join_link.h"

#include "net/peer_connection.h"

#include <QTcpSocket>

namespace net {

namespace {

QString socket_error_words(const QTcpSocket& socket)
{
    switch (socket.error()) {
    case QAbstractSocket::ConnectionRefusedError:
        return QStringLiteral("nobody is hosting there");
    case QAbstractSocket::HostNotFoundError:
        return QStringLiteral("no such host");
    case QAbstractSocket::NetworkError:
        return QStringLiteral("the network cannot reach it");
    default:
        return socket.errorString();
    }
}

} // namespace

JoinLink::JoinLink(Identity me, Endpoint where, std::string code, LinkTimes times, QObject* parent)
    : PeerLink(times, parent), m_me(std::move(me)), m_where(std::move(where)), m_code(std::move(code))
{
    m_connect_deadline.setSingleShot(true);
    QObject::connect(&m_connect_deadline, &QTimer::timeout, this,
                     [this] { not_reached(QStringLiteral("no answer")); });
}

JoinLink::~JoinLink()
{
    stop_trying();
}

void JoinLink::connect_now()
{
    if (paired() || m_socket || m_pairing)
        return;
    auto* socket = new QTcpSocket(this);
    m_socket = socket;
    QObject::connect(socket, &QTcpSocket::connected, this, &JoinLink::connected);
    QObject::connect(socket, &QTcpSocket::errorOccurred, this,
                     [this, socket] { not_reached(socket_error_words(*socket)); });
    // Started before connect_to(): if that fails at once, not_reached() stops the timer, while one
    // started afterwards would run on with no attempt behind it.
    m_connect_deadline.start(times().connect_within);
    connect_to(*socket, m_where);
}

void JoinLink::stop_trying()
{
    m_connect_deadline.stop();
    if (m_socket) {
        // Disconnected first, so that abort() cannot come back as a failure of its own. The
        // deletion is deferred because this may run inside the socket's errorOccurred signal.
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    if (m_pairing) {
        m_pairing->disconnect(this);
        m_pairing->drop();
        m_pairing = nullptr;
    }
}

void JoinLink::connected()
{
    m_connect_deadline.stop();
    QTcpSocket* socket = m_socket;
    m_socket = nullptr;
    // The PeerConnection handles the socket from here; with our handlers left on, a later socket
    // error would be reported as a host not reached.
    socket->disconnect(this);
    auto* pairing = new PeerConnection(socket, Role::joiner, m_me, m_code, times(), this);
    m_pairing = pairing;
    QObject::connect(pairing, &PeerConnection::paired_now, this, [this, pairing] {
        // Cleared before adopt(), or a later stop_trying() would drop the adopted connection.
        m_pairing = nullptr;
        adopt(pairing);
    });
    QObject::connect(pairing, &PeerConnection::failed, this, [this](const QString& reason) {
        // Cleared before the signal, so a handler may call connect_now() straight away.
        m_pairing = nullptr;
        emit failed(reason);
    });
}

void JoinLink::not_reached(const QString& why)
{
    // Also puts the link back at rest before failed goes out, for the same reason.
    stop_trying();
    emit failed(QStringLiteral("could not reach ") + endpoint_text(m_where) + QStringLiteral(": ") + why);
}

} // namespace net
