#pragma once
// One TCP connection to the other game, from the moment it opens: the
// pairing in plain lines within its time, then sealed frames both ways,
// the keep-alive and the watches for silence and for a peer that stops
// reading. It ends exactly once, with one of lost, left, failed,
// peer_failed or (a joiner the host turned away busy) busy, never after
// leave() or drop(), and then closes and deletes itself; whoever holds it
// keeps a QPointer. A plain line, a frame that does not open or one of a
// length out of bounds after pairing ends it with words on both ends
// ("the link was tampered with: ...").
//
// Bounds: the socket reads at most 16 KiB at a time; more than 256 KiB
// waiting to be written, or bytes waiting with none taken for
// LinkTimes::write_stall, drop the link ("the other game stopped reading").

#include "net/link_keys.h"
#include "net/link_times.h"
#include "net/messages.h"
#include "net/pairing.h"
#include "net/sealed_stream.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>
#include <string>

class QTcpSocket;

namespace net {

class LineReader;

inline constexpr qint64 link_read_buffer_bytes = 16 * 1024;
inline constexpr qint64 max_unwritten_bytes = 256 * 1024;

class PeerConnection final : public QObject {
    Q_OBJECT

public:
    // `socket` is connected; the connection takes it over and says hello.
    // The host asks `decide` what to check the joiner's offer against.
    PeerConnection(QTcpSocket* socket, const Identity& me, HostDecision decide, const LinkTimes& times,
                   QObject* parent);
    PeerConnection(QTcpSocket* socket, const Identity& me, JoinerSecret secret, const LinkTimes& times,
                   QObject* parent);
    ~PeerConnection() override;

    [[nodiscard]] game::MatchRole role() const { return m_role; }
    [[nodiscard]] bool paired() const { return m_stage == Stage::paired; }
    [[nodiscard]] bool ended() const { return m_stage == Stage::closing || m_stage == Stage::closed; }
    // Once paired: what the joiner offered, and for a pair the new match
    // key (held in memory only).
    [[nodiscard]] Purpose purpose() const { return m_purpose; }
    // Host, still pairing: the joiner has made its offer (and so is a game
    // that speaks the protocol, not a connection held open).
    [[nodiscard]] bool offer_answered() const { return m_pairing && m_pairing->answered(); }
    [[nodiscard]] const std::optional<LinkKey>& match_key() const { return m_match_key; }
    // Bytes sent that wait here, not yet taken by the system (which holds
    // what the other game has not read, up to its own buffers).
    [[nodiscard]] qint64 unwritten_bytes() const;

    // Dropped unless paired.
    void send(const Message& message);
    // Sends failure with the reason (and the shot where this game's own
    // comparison found the games out of step), closes and emits failed(reason).
    void fail(const std::string& reason, std::optional<int> out_of_step_shot = std::nullopt);
    // Sends bye and waits a little for it to go out: the program is ending.
    void leave();
    // Closes at once, saying nothing.
    void drop();

signals:
    void paired_now();
    // After pairing: every message but ping, bye and failure.
    void received(const net::Message& message);
    void lost(const QString& words);
    void left();
    // Ended here, or in the pairing by either side; in words.
    void failed(const QString& reason);
    // The paired peer sent failure: its words, shown as its own.
    void peer_failed(const QString& reason, std::optional<int> out_of_step_shot);
    // Host: the joiner spent a guess that was wrong (failed follows).
    void wrong_guess();
    // Joiner: the host answered busy, in words (nothing else follows).
    void busy(const QString& reason);

private:
    enum class Stage : std::uint8_t { pairing, paired, closing, closed };

    PeerConnection(QTcpSocket* socket, game::MatchRole role, const LinkTimes& times, QObject* parent);
    void start(std::unique_ptr<Pairing> pairing);
    void write_plain(const Message& message);
    void write_sealed(const Message& message);
    void write_bytes(const QByteArray& bytes);
    void watch_writing();
    void bytes_arrived();
    void take_plain(const QByteArray& bytes);
    void take_sealed(const QByteArray& bytes);
    void take_in_pairing(const Message& message);
    void take_when_paired(const Message& message);
    [[nodiscard]] bool sent_by_peer_role(const Message& message) const;
    void peer_closed();
    void stopped_reading();
    // The handshake's time, the silence allowed or the closing time ran out.
    void deadline_passed();
    // Sends `last`, then reads and discards until the peer closes or the
    // closing time runs out, so a reset does not cut `last` off.
    void close_after(const Message& last);
    void close_now();

    QTcpSocket* m_socket;
    game::MatchRole m_role;
    LinkTimes m_times;
    std::unique_ptr<Pairing> m_pairing;
    std::unique_ptr<LineReader> m_lines;
    std::optional<FrameSealer> m_sealer;
    std::optional<SealedFrameReader> m_opener;
    Purpose m_purpose = Purpose::pair;
    std::optional<LinkKey> m_match_key;
    Stage m_stage = Stage::pairing;
    // More than max_unwritten_bytes waited: the link is being dropped.
    bool m_over_bound = false;
    QTimer m_deadline;
    QTimer m_ping;
    QTimer m_write_stall;
};

} // namespace net
