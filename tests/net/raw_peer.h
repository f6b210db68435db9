#pragma once
// A misbehaving other game for the link's tests: a bare TCP socket that
// pairs through net::Pairing as a real game would, then seals and opens
// the frames itself, so it can do what a real game never would: stop
// anywhere in the pairing, send plain lines or broken frames after it,
// stop reading.

#include "net/pairing.h"
#include "net/sealed_stream.h"

#include <QByteArray>
#include <QHostAddress>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>

#include <deque>
#include <memory>
#include <optional>
#include <string>

namespace test_support {

inline constexpr int raw_wait_ms = 5000;

class RawPeer {
public:
    RawPeer();
    // The game it says it is in its hello when it pairs: version 0.9.0 of
    // core 0123456789abcdef unless told.
    void set_identity(net::Identity me) { m_identity = std::move(me); }

    // From `from` (another loopback address makes another peer for the host's slots).
    [[nodiscard]] bool connect_to(const QHostAddress& address, quint16 port,
                                  const QHostAddress& from = QHostAddress(QHostAddress::Any));
    // Plays the host's end of the next connection `server` takes.
    [[nodiscard]] bool accept_from(QTcpServer& server);
    void send_raw(const QByteArray& bytes);
    // A plain line before pairing, a sealed frame after.
    void send(const QJsonObject& message);
    void send_plain(const QJsonObject& message);
    // These bytes as the plaintext of one sealed frame.
    void send_sealed(const QByteArray& plaintext);
    void send_hello(const QString& role, int protocol = 2, const QString& core = QStringLiteral("0123456789abcdef"));

    // The next message, as a JSON object (empty when none came in time or
    // it was not one): a plain line before pairing, a sealed frame after.
    [[nodiscard]] QJsonObject next(int timeout_ms = raw_wait_ms);
    // The next message that is not a ping.
    [[nodiscard]] QJsonObject next_not_ping(int timeout_ms = raw_wait_ms);
    // True once the other end has closed, within the time.
    [[nodiscard]] bool closed_within(int timeout_ms = raw_wait_ms);
    [[nodiscard]] bool connected() const { return m_socket->state() == QAbstractSocket::ConnectedState; }
    void close() { m_socket->abort(); }
    // Reads nothing more from the socket: the other end's writes back up.
    void stop_reading();

    // The whole pairing as the joiner; true once paired. When refused,
    // refusal() holds the host's last word.
    [[nodiscard]] bool pair_as_joiner(const std::string& code);
    [[nodiscard]] bool resume_as_joiner(const std::string& match, const net::LinkKey& key);
    [[nodiscard]] bool pair_as_host(const std::string& code);
    // Hello and offer to pair, then nothing: a pairing left open.
    [[nodiscard]] bool offer_and_stop(const std::string& code);
    [[nodiscard]] const net::PairingStep& last_step() const { return m_last; }
    [[nodiscard]] bool paired() const { return m_sealer.has_value(); }
    [[nodiscard]] const net::LinkKey& match_key() const { return m_match_key; }

private:
    [[nodiscard]] bool run(net::Pairing pairing, bool stop_after_offer = false);
    [[nodiscard]] QByteArray next_line(int timeout_ms);

    std::unique_ptr<QTcpSocket> m_socket;
    QByteArray m_buffer;
    std::deque<QByteArray> m_opened;
    std::optional<net::FrameSealer> m_sealer;
    std::optional<net::SealedFrameReader> m_reader;
    net::PairingStep m_last;
    net::LinkKey m_match_key{};
    bool m_reading = true;
    net::Identity m_identity{"0.9.0", "0123456789abcdef"};
};

} // namespace test_support
