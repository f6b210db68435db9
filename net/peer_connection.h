#pragma once
// One TCP connection to the other game, from the moment it opens: the
// pairing within its time, then the messages both ways, the keep-alive and
// the watch for silence. It ends exactly once, with one of lost, left or
// failed (never after leave() or drop()), and then closes and deletes
// itself; whoever holds it keeps a QPointer.

#include "net/handshake.h"
#include "net/identity.h"
#include "net/line_reader.h"
#include "net/link_times.h"
#include "net/messages.h"

#include <QObject>
#include <QTimer>

class QTcpSocket;

namespace net {

class PeerConnection final : public QObject {
    Q_OBJECT

public:
    // `socket` is connected; the connection takes it over and says hello.
    PeerConnection(QTcpSocket* socket, Role role, const Identity& me, const std::string& code,
                   const LinkTimes& times, QObject* parent);
    ~PeerConnection() override;

    [[nodiscard]] bool paired() const { return m_stage == Stage::paired; }

    // Dropped unless paired.
    void send(const Message& message);
    // Sends failure with the reason, closes and emits failed(reason).
    void fail(const std::string& reason);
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
    void failed(const QString& reason);
    // The host refused the joiner's proof of the code (failed follows).
    void wrong_code();

private:
    enum class Stage { pairing, paired, closing, closed };

    void write(const Message& message);
    void bytes_arrived();
    void take_line(const QByteArray& line);
    void take_in_pairing(const Message& message);
    void take_when_paired(const Message& message);
    [[nodiscard]] bool sent_by_peer_role(const Message& message) const;
    void peer_closed();
    // The handshake's time, the silence allowed or the closing time ran out.
    void deadline_passed();
    // Sends `last`, then reads and discards until the peer closes or the
    // closing time runs out, so a reset does not cut `last` off.
    void close_after(const Message& last);
    void close_now();

    QTcpSocket* m_socket;
    Role m_role;
    LinkTimes m_times;
    Handshake m_handshake;
    LineReader m_reader;
    Stage m_stage = Stage::pairing;
    QTimer m_deadline;
    QTimer m_ping;
};

} // namespace net
