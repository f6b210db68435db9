#include "raw_peer.h"

#include "net/wire_codec.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QTest>

namespace test_support {

namespace {

net::PairingSecret digits(const std::string& code)
{
    return {code.begin(), code.end()};
}

} // namespace

RawPeer::RawPeer() : m_socket(std::make_unique<QTcpSocket>()) {}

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

bool RawPeer::connect_to(const QHostAddress& address, quint16 port, const QHostAddress& from)
{
    if (from != QHostAddress(QHostAddress::Any) && !m_socket->bind(from))
        return false;
    m_socket->connectToHost(address, port);
    return m_socket->waitForConnected(raw_wait_ms);
}

void RawPeer::send_raw(const QByteArray& bytes)
{
    m_socket->write(bytes);
    m_socket->flush();
}

void RawPeer::send_plain(const QJsonObject& message)
{
    send_raw(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
}

void RawPeer::send(const QJsonObject& message)
{
    if (!m_sealer)
        return send_plain(message);
    send_raw(m_sealer->seal(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

void RawPeer::send_sealed(const QByteArray& plaintext)
{
    if (m_sealer)
        send_raw(m_sealer->seal(plaintext));
}

void RawPeer::send_hello(const QString& role, int protocol, const QString& core)
{
    send_plain(QJsonObject{{"m", "hello"},
                           {"protocol", protocol},
                           {"role", role},
                           {"version", "0.9.0"},
                           {"core", core},
                           {"nonce", QString(32, QLatin1Char('5'))}});
}

void RawPeer::stop_reading()
{
    m_reading = false;
    // Qt stops taking bytes from the system once this much waits unread.
    m_socket->setReadBufferSize(1);
}

QByteArray RawPeer::next_line(int timeout_ms)
{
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
        QTest::qWait(5);
    }
    const qsizetype end = m_buffer.indexOf('\n');
    const QByteArray line = m_buffer.left(end);
    m_buffer.remove(0, end + 1);
    return line;
}

QJsonObject RawPeer::next(int timeout_ms)
{
    if (!m_reader)
        return QJsonDocument::fromJson(next_line(timeout_ms)).object();
    const QDeadlineTimer deadline(timeout_ms);
    while (m_opened.empty()) {
        if (!m_buffer.isEmpty() || m_socket->bytesAvailable() > 0) {
            const auto opened = m_reader->feed(std::exchange(m_buffer, {}) + m_socket->readAll());
            m_opened.insert(m_opened.end(), opened.messages.begin(), opened.messages.end());
            if (!opened.error.empty() && m_opened.empty())
                return {};
            continue;
        }
        if (deadline.hasExpired() ||
            (m_socket->state() != QAbstractSocket::ConnectedState && m_socket->bytesAvailable() == 0))
            return {};
        QTest::qWait(5);
    }
    const QByteArray message = m_opened.front();
    m_opened.pop_front();
    return QJsonDocument::fromJson(message).object();
}

QJsonObject RawPeer::next_not_ping(int timeout_ms)
{
    for (;;) {
        QJsonObject message = next(timeout_ms);
        if (message["m"] != "ping")
            return message;
    }
}

bool RawPeer::closed_within(int timeout_ms)
{
    return QTest::qWaitFor(
        [this] {
            if (m_reading)
                m_buffer += m_socket->readAll();
            return m_socket->state() == QAbstractSocket::UnconnectedState;
        },
        timeout_ms);
}

bool RawPeer::run(net::Pairing pairing, bool stop_after_offer)
{
    for (const net::Message& hello : pairing.start())
        send_raw(net::encode(hello));
    for (;;) {
        const QByteArray line = next_line(raw_wait_ms);
        if (line.isEmpty())
            return false;
        const net::Decoded decoded = net::decode(line);
        if (!decoded.message)
            return false;
        m_last = pairing.receive(*decoded.message);
        for (const net::Message& reply : m_last.send)
            send_raw(net::encode(reply));
        if (stop_after_offer && pairing.role() == game::MatchRole::joiner && !m_last.send.empty() &&
            std::holds_alternative<net::Offer>(m_last.send.front()))
            return true;
        if (m_last.state == net::PairingState::refused)
            return false;
        if (m_last.state == net::PairingState::paired && m_last.link) {
            m_sealer.emplace(std::move(m_last.link->sealer));
            m_reader.emplace(std::move(m_last.link->reader));
            m_match_key = m_last.link->match_key;
            return true;
        }
    }
}

bool RawPeer::pair_as_joiner(const std::string& code)
{
    return run(net::Pairing(m_identity, net::JoinerSecret{net::Purpose::pair, {}, digits(code)}));
}

bool RawPeer::resume_as_joiner(const std::string& match, const net::LinkKey& key)
{
    return run(net::Pairing(m_identity, net::JoinerSecret{net::Purpose::resume, match, {key.begin(), key.end()}}));
}

bool RawPeer::offer_and_stop(const std::string& code)
{
    return run(net::Pairing(m_identity, net::JoinerSecret{net::Purpose::pair, {}, digits(code)}), true);
}

bool RawPeer::pair_as_host(const std::string& code)
{
    return run(net::Pairing(m_identity, [code](const net::Offer&) -> net::HostVerdict { return digits(code); }));
}

} // namespace test_support
