#pragma once
// A misbehaving other game for the link's tests: a bare TCP socket that
// speaks the wire format written out by hand here, so it can pair properly
// and then do what a real game never would.

#include <QByteArray>
#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <string>

namespace test_support {

inline constexpr int raw_wait_ms = 5000;

class RawPeer {
public:
    RawPeer();

    [[nodiscard]] bool connect_to(const QHostAddress& address, quint16 port);
    // Plays the host's end of the next connection `server` takes.
    [[nodiscard]] bool accept_from(QTcpServer& server);
    void send_raw(const QByteArray& bytes);
    void send(const QJsonObject& message);
    void send_hello(const QString& role, int protocol = 1, const QString& core = QStringLiteral("0123456789abcdef"));

    // The next line, as a JSON object (empty when none came in time or it
    // was not one).
    [[nodiscard]] QJsonObject next(int timeout_ms = raw_wait_ms);
    // The next line whose `m` is `m`, skipping pings.
    [[nodiscard]] QJsonObject next_not_ping(int timeout_ms = raw_wait_ms);
    // True once the other end has closed, within the time.
    [[nodiscard]] bool closed_within(int timeout_ms = raw_wait_ms);
    [[nodiscard]] bool connected() const { return m_socket->state() == QAbstractSocket::ConnectedState; }
    void close() { m_socket->abort(); }

    // The whole handshake in the role given, with `code`; true when the
    // other end proved the same code.
    [[nodiscard]] bool pair_as_joiner(const std::string& code);
    [[nodiscard]] bool pair_as_host(const std::string& code);

private:
    [[nodiscard]] QByteArray proof(const std::string& code, const char* prover) const;

    std::unique_ptr<QTcpSocket> m_socket;
    QByteArray m_buffer;
    QByteArray m_my_nonce;
    QByteArray m_their_nonce;
    QString m_role;
};

} // namespace test_support
