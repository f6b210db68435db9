/*
 * Plays one end of the pairing protocol by hand, so a test can shake hands properly and then break
 * the rules. Messages go out as compact JSON closed by a newline; incoming bytes gather in one
 * buffer, from which whole lines are cut. A pairing call sends its hello first, which fixes the
 * role, then stores the other side's nonce; a proof needs both. The joiner proves first and the
 * host answers.
 */
#include "raw_peer.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QTest>

namespace test_support {

RawPeer::RawPeer() : m_socket(std::make_unique<QTcpSocket>()), m_my_nonce(QByteArray(16, '\x5a').toHex()) {}

bool RawPeer::accept_from(QTcpServer& server)
{
    if (!server.waitForNewConnection(raw_wait_ms))
        return false;
    QTcpSocket* accepted = server.nextPendingConnection();
    if (!accepted)
        return false;
    // The server is the parent of the sockets it hands out. Left so, it and m_socket would both
    // delete this one.
    accepted->setParent(nullptr);
    m_socket.reset(accepted);
    return true;
}

bool RawPeer::connect_to(const QHostAddress& address, quint16 port)
{
    m_socket->connectToHost(address, port);
    return m_socket->waitForConnected(raw_wait_ms);
}

void RawPeer::send_raw(const QByteArray& bytes)
{
    m_socket->write(bytes);
    m_socket->flush();
}

void RawPeer::send(const QJsonObject& message)
{
    send_raw(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
}

void RawPeer::send_hello(const QString& role, int protocol, const QString& core)
{
    m_role = role;
    send(QJsonObject{{"m", "hello"},
                     {"protocol", protocol},
                     {"role", role},
                     {"version", "0.9.0"},
                     {"core", core},
                     {"nonce", QString::fromLatin1(m_my_nonce)}});
}

QJsonObject RawPeer::next(int timeout_ms)
{
    // One deadline covers the whole line, however many pieces it comes in. With 0 ms only a line
    // already in the buffer is returned.
    const QDeadlineTimer deadline(timeout_ms);
    while (!m_buffer.contains('\n')) {
        if (deadline.hasExpired())
            return {};
        // Bytes already read stay readable after the peer closes.
        m_buffer += m_socket->readAll();
        if (m_buffer.contains('\n'))
            break;
        if (m_socket->state() != QAbstractSocket::ConnectedState && m_socket->bytesAvailable() == 0)
            return {};
        // Runs the event loop, so a link living in this same thread can answer.
        QTest::qWait(5);
    }
    const qsizetype end = m_buffer.indexOf('\n');
    const QByteArray line = m_buffer.left(end);
    m_buffer.remove(0, end + 1);
    return QJsonDocument::fromJson(line).object();
}

QJsonObject RawPeer::next_not_ping(int timeout_ms)
{
    for (;;) {
        QJsonObject line = next(timeout_ms);
        if (line["m"] != "ping")
            return line;
    }
}

bool RawPeer::closed_within(int timeout_ms)
{
    return QTest::qWaitFor(
        [this] {
            // Bytes drained while waiting are kept, so next() can still return lines sent before
            // the close.
            m_buffer += m_socket->readAll();
            return m_socket->state() == QAbstractSocket::UnconnectedState;
        },
        timeout_ms);
}

bool RawPeer::pair_as_joiner(const std::string& code)
{
    send_hello(QStringLiteral("joiner"));
    const QJsonObject hello = next();
    if (hello["m"] != "hello")
        return false;
    m_their_nonce = hello["nonce"].toString().toLatin1();
    send(QJsonObject{{"m", "prove"}, {"mac", QString::fromLatin1(proof(code, "joiner"))}});
    const QJsonObject prove = next();
    return prove["m"] == "prove" && prove["mac"].toString().toLatin1() == proof(code, "host");
}

bool RawPeer::pair_as_host(const std::string& code)
{
    send_hello(QStringLiteral("host"));
    const QJsonObject hello = next();
    if (hello["m"] != "hello")
        return false;
    m_their_nonce = hello["nonce"].toString().toLatin1();
    const QJsonObject prove = next();
    if (prove["m"] != "prove" || prove["mac"].toString().toLatin1() != proof(code, "joiner"))
        return false;
    send(QJsonObject{{"m", "prove"}, {"mac", QString::fromLatin1(proof(code, "host"))}});
    return true;
}

QByteArray RawPeer::proof(const std::string& code, const char* prover) const
{
    // Both ends must hash the host's nonce first, so the role decides which nonce is whose.
    const bool host = m_role == QStringLiteral("host");
    const QByteArray& host_nonce = host ? m_my_nonce : m_their_nonce;
    const QByteArray& joiner_nonce = host ? m_their_nonce : m_my_nonce;
    // The prover's name is part of the data: the host's proof differs from the joiner's, and
    // echoing one back does not pass.
    const QByteArray data = "zwackpliff-pair-1\n" + QByteArray(prover) + '\n' + host_nonce + '\n' + joiner_nonce;
    return QMessageAuthenticationCode::hash(data, QByteArray::fromStdString(code), QCryptographicHash::Sha256)
        .toHex();
}

} // namespace test_support
