#include "net/join_link.h"

#include "net/peer_connection.h"

#include <QTcpSocket>

#include <sodium.h>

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
    : QObject(parent), m_me(std::move(me)), m_where(std::move(where)), m_code(std::move(code)), m_times(times)
{
    m_connect_deadline.setSingleShot(true);
    QObject::connect(&m_connect_deadline, &QTimer::timeout, this,
                     [this] { not_reached(QStringLiteral("no answer")); });
    m_busy_retry.setSingleShot(true);
    QObject::connect(&m_busy_retry, &QTimer::timeout, this, &JoinLink::connect_now);
}

JoinLink::~JoinLink()
{
    stop_trying();
    // The secrets go with the link.
    sodium_memzero(m_match_key.data(), m_match_key.size());
    sodium_memzero(m_code.data(), m_code.size());
}

bool JoinLink::paired() const
{
    return m_paired && m_paired->paired();
}

bool JoinLink::trying() const
{
    return m_socket || m_pairing || m_busy_retry.isActive();
}

void JoinLink::resume_with(std::string name, const LinkKey& match_key)
{
    m_purpose = Purpose::resume;
    m_match = std::move(name);
    m_match_key = match_key;
}

void JoinLink::connect_now()
{
    if (paired() || m_socket || m_pairing)
        return;
    m_busy_retry.stop();
    auto* socket = new QTcpSocket(this);
    m_socket = socket;
    QObject::connect(socket, &QTcpSocket::connected, this, &JoinLink::connected);
    QObject::connect(socket, &QTcpSocket::errorOccurred, this,
                     [this, socket] { not_reached(socket_error_words(*socket)); });
    m_connect_deadline.start(m_times.connect_within);
    connect_to(*socket, m_where);
}

void JoinLink::stop_trying()
{
    m_connect_deadline.stop();
    m_busy_retry.stop();
    m_busy_since.invalidate();
    if (m_socket) {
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
    socket->disconnect(this);
    JoinerSecret secret{m_purpose, m_purpose == Purpose::resume ? m_match : std::string(),
                        m_purpose == Purpose::resume ? PairingSecret(m_match_key.begin(), m_match_key.end())
                                                     : PairingSecret(m_code.begin(), m_code.end())};
    auto* pairing = new PeerConnection(socket, m_me, std::move(secret), m_times, this);
    m_pairing = pairing;
    QObject::connect(pairing, &PeerConnection::paired_now, this, [this, pairing] {
        m_pairing = nullptr;
        m_busy_since.invalidate();
        m_paired = pairing;
        emit paired_now(pairing);
    });
    QObject::connect(pairing, &PeerConnection::failed, this, [this](const QString& reason) {
        m_pairing = nullptr;
        m_busy_since.invalidate();
        emit failed(reason);
    });
    QObject::connect(pairing, &PeerConnection::busy, this, [this](const QString& reason) {
        m_pairing = nullptr;
        host_busy(reason);
    });
}

void JoinLink::host_busy(const QString& reason)
{
    if (!m_busy_since.isValid())
        m_busy_since.start();
    if (m_busy_since.hasExpired(m_times.come_back_within.count())) {
        m_busy_since.invalidate();
        emit failed(QStringLiteral("the host stayed busy: ") + reason);
        return;
    }
    m_busy_retry.start(m_times.retry_every);
    emit busy(QStringLiteral("the host is busy: trying again (") + reason + QStringLiteral(")"));
}

void JoinLink::not_reached(const QString& why)
{
    const bool was_busy = m_busy_since.isValid();
    stop_trying();
    emit failed(QStringLiteral("could not reach ") + endpoint_text(m_where) + QStringLiteral(": ") +
                (was_busy ? QStringLiteral("the host was busy, and then ") + why : why));
}

} // namespace net
