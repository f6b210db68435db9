/*
 * Wraps each accepted socket in a PeerConnection and keeps it in m_candidates until its handshake
 * ends. The first to pair leaves the list, listening stops, the other candidates are dropped and
 * the winner goes to adopt(). Wrong codes add up over the object's whole life, across listen() and
 * listen_again(). The timer limits only the listening that listen_again() begins.
 */
#include "net/host_link.h"

#include "net/peer_connection.h"

#include <QTcpSocket>

namespace net {

HostLink::HostLink(Identity me, QHostAddress address, quint16 port, std::string code, LinkTimes times,
                   QObject* parent)
    : PeerLink(times, parent), m_me(std::move(me)), m_address(std::move(address)), m_port(port),
      m_code(std::move(code))
{
    m_listen_again_end.setSingleShot(true);
    QObject::connect(&m_server, &QTcpServer::newConnection, this, &HostLink::connection_requests);
    QObject::connect(&m_listen_again_end, &QTimer::timeout, this, [this] {
        stop_listening();
        emit gave_up();
    });
}

HostLink::~HostLink()
{
    stop_listening();
}

bool HostLink::listen(QString& error)
{
    // m_wrong_codes is never reset, so after the fifth wrong code this object cannot host again.
    if (paired() || m_wrong_codes >= max_wrong_codes) {
        error = paired() ? QStringLiteral("already paired") : QStringLiteral("no longer hosting");
        return false;
    }
    if (m_server.isListening())
        return true;
    if (!m_server.listen(m_address, m_port)) {
        error = QStringLiteral("cannot listen on ") + m_address.toString() + QStringLiteral(" port ") +
                QString::number(m_port) + QStringLiteral(": ") + m_server.errorString();
        return false;
    }
    // With port 0 this keeps the system's choice, so listen_again() returns to the port the joiner
    // knows.
    m_port = m_server.serverPort();
    return true;
}

void HostLink::stop()
{
    stop_listening();
    drop_paired();
}

void HostLink::listen_again()
{
    if (paired())
        return;
    QString error;
    if (!listen(error)) {
        emit failed(error);
        return;
    }
    m_listen_again_end.start(times().listen_again_for);
}

void HostLink::stop_trying()
{
    stop_listening();
}

void HostLink::connection_requests()
{
    // One newConnection signal may stand for several waiting sockets, so the queue is emptied.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        // Candidates already destroyed leave null pointers; they are removed before the count, or
        // they would use up places.
        m_candidates.removeAll(nullptr);
        if (m_candidates.size() >= max_handshakes) {
            // With four handshakes running, a fifth connection is closed here without a word.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto* candidate = new PeerConnection(socket, Role::host, m_me, m_code, times(), this);
        m_candidates.append(candidate);
        QObject::connect(candidate, &PeerConnection::paired_now, this, [this, candidate] { candidate_paired(candidate); });
        QObject::connect(candidate, &PeerConnection::failed, this,
                         [this, candidate](const QString& reason) { candidate_failed(candidate, reason); });
        QObject::connect(candidate, &PeerConnection::wrong_code, this, [this] { emit wrong_code(++m_wrong_codes); });
    }
}

void HostLink::candidate_paired(PeerConnection* candidate)
{
    // Must come before stop_listening(), which drops whatever is still in the list, the winner
    // included.
    m_candidates.removeAll(candidate);
    stop_listening();
    adopt(candidate);
}

void HostLink::candidate_failed(PeerConnection* candidate, const QString& reason)
{
    m_candidates.removeAll(candidate);
    emit turned_away(reason);
    if (m_wrong_codes >= max_wrong_codes) {
        stop_listening();
        emit failed(QStringLiteral("five wrong pairing codes: no longer hosting"));
    }
}

void HostLink::drop_candidates()
{
    // Loops over a copy, so that a handler changing m_candidates during drop() cannot upset the
    // loop.
    const auto candidates = m_candidates;
    m_candidates.clear();
    for (const auto& candidate : candidates) {
        if (candidate)
            candidate->drop();
    }
}

void HostLink::stop_listening()
{
    // Stopped with the server, so gave_up cannot follow a pairing or a cancel.
    m_listen_again_end.stop();
    m_server.close();
    drop_candidates();
}

} // namespace net
