/*
 * Carries one socket through the stages pairing, paired, closing and closed, and the stage decides
 * what each event may do. Arriving bytes are cut into lines, decoded and handed to the handshake
 * until it reports paired, afterwards to the checks that pass game messages on through received().
 * One deadline timer serves three stages in turn: the handshake, the silence allowed and the
 * closing time. Each ending changes the stage before it emits its signal, so a handler that calls
 * back in finds the connection already ending.
 */
#include "net/peer_connection.h"

#include "net/pairing_code.h"
#include "net/wire_codec.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

namespace net {

namespace {

// How long leave() waits for its bye to go out: the program is ending.
constexpr int leave_flush_ms = 250;
// What one read of the socket holds at most, so a flood is taken in
// bounded pieces.
constexpr qint64 read_buffer_bytes = 64 * 1024;

QString words(const std::string& text)
{
    return QString::fromStdString(text);
}

// The message's `m` on the wire, for reasons that name it.
std::string wire_name(const Message& message)
{
    // Encodes the message and reads the name back, so the names need no second table here.
    return QJsonDocument::fromJson(encode(message)).object().value(QStringLiteral("m")).toString().toStdString();
}

// 5000 ms gives "5 s" and 1500 ms gives "1.5 s".
QString seconds_text(std::chrono::milliseconds time)
{
    return QString::number(static_cast<double>(time.count()) / 1000.0) + QStringLiteral(" s");
}

} // namespace

PeerConnection::PeerConnection(QTcpSocket* socket, Role role, const Identity& me, const std::string& code,
                               const LinkTimes& times, QObject* parent)
    : QObject(parent), m_socket(socket), m_role(role), m_times(times), m_handshake(role, me, code, draw_nonce())
{
    m_socket->setParent(this);
    m_socket->setReadBufferSize(read_buffer_bytes);
    m_deadline.setSingleShot(true);
    m_ping.setSingleShot(true);
    QObject::connect(m_socket, &QTcpSocket::readyRead, this, &PeerConnection::bytes_arrived);
    QObject::connect(m_socket, &QTcpSocket::disconnected, this, &PeerConnection::peer_closed);
    QObject::connect(&m_deadline, &QTimer::timeout, this, &PeerConnection::deadline_passed);
    QObject::connect(&m_ping, &QTimer::timeout, this, [this] { write(Ping{}); });
    m_deadline.start(m_times.handshake);
    for (const Message& hello : m_handshake.start())
        write(hello);
    // Bytes may have come with the connection, before readyRead was connected.
    QTimer::singleShot(0, this, &PeerConnection::bytes_arrived);
}

PeerConnection::~PeerConnection()
{
    // abort() can emit disconnected, which must not reach peer_closed() in a half-destroyed
    // object.
    m_socket->disconnect(this);
    m_socket->abort();
}

void PeerConnection::send(const Message& message)
{
    if (!paired())
        return;
    // A message that cannot travel would leave the two games apart.
    if (const std::string fault = wire_fault(message); !fault.empty()) {
        fail("this game tried to send a message that cannot travel: " + fault);
        return;
    }
    write(message);
}

void PeerConnection::fail(const std::string& reason)
{
    if (m_stage != Stage::pairing && m_stage != Stage::paired)
        return;
    const Message failure = Failure{reason};
    close_after(failure);
    emit failed(words(reason));
}

void PeerConnection::leave()
{
    if (m_stage != Stage::pairing && m_stage != Stage::paired)
        return;
    // Before pairing there is no bye: the socket just closes.
    if (paired()) {
        write(Bye{});
        m_socket->flush();
        m_socket->waitForBytesWritten(leave_flush_ms);
    }
    // Unread bytes would turn the close into a reset, which can cut off the bye.
    m_socket->readAll();
    m_socket->disconnectFromHost();
    close_now();
}

void PeerConnection::drop()
{
    close_now();
}

void PeerConnection::write(const Message& message)
{
    if (m_stage != Stage::pairing && m_stage != Stage::paired)
        return;
    m_socket->write(encode(message));
    // Each write once paired puts the next ping off, so pings go out only after a silence of
    // ping_after; the ping itself comes through here and starts the next wait.
    if (paired())
        m_ping.start(m_times.ping_after);
}

void PeerConnection::bytes_arrived()
{
    if (m_stage == Stage::closing) {
        m_socket->readAll();
        return;
    }
    if (m_stage == Stage::closed)
        return;
    const LineReader::Lines read = m_reader.feed(m_socket->readAll());
    for (const QByteArray& line : read.lines) {
        // A line just taken may have ended the link, by a bye or through a handler of received();
        // the lines behind it are then dropped.
        if (m_stage != Stage::pairing && m_stage != Stage::paired)
            return;
        take_line(line);
    }
    // Comes after the loop, so lines read along with the fault still count.
    if (!read.error.empty())
        fail(read.error);
}

void PeerConnection::take_line(const QByteArray& line)
{
    const Decoded decoded = decode(line);
    if (!decoded.message) {
        fail(decoded.error);
        return;
    }
    if (m_stage == Stage::pairing)
        take_in_pairing(*decoded.message);
    else
        take_when_paired(*decoded.message);
}

void PeerConnection::take_in_pairing(const Message& message)
{
    const HandshakeStep step = m_handshake.receive(message);
    if (step.state == HandshakeState::refused) {
        // Refused here, the refusal goes out before the close; by the other
        // side, it has had its last word.
        if (step.send.empty())
            close_now();
        else
            close_after(step.send.back());
        if (step.wrong_code)
            emit wrong_code();
        emit failed(words(step.reason));
        return;
    }
    for (const Message& reply : step.send)
        write(reply);
    if (step.state == HandshakeState::paired) {
        // Stage and timers are set before the signal, because a handler may send at once and
        // send() drops anything unless paired.
        m_stage = Stage::paired;
        m_deadline.start(m_times.lost_after);
        m_ping.start(m_times.ping_after);
        emit paired_now();
    }
}

void PeerConnection::take_when_paired(const Message& message)
{
    // Any line that decodes counts as a sign of life, pings included.
    m_deadline.start(m_times.lost_after);
    if (const auto* failure = std::get_if<Failure>(&message)) {
        close_now();
        emit failed(words(failure->reason));
        return;
    }
    if (std::holds_alternative<Hello>(message) || std::holds_alternative<Prove>(message) ||
        std::holds_alternative<Refuse>(message)) {
        fail("a handshake message after pairing: " + wire_name(message));
        return;
    }
    // A host that receives Start, for example, ends the link with "a message the joiner never
    // sends: " and the name.
    if (!sent_by_peer_role(message)) {
        const char* const never = m_role == Role::host ? "a message the joiner never sends: "
                                                       : "a message the host never sends: ";
        fail(never + wire_name(message));
        return;
    }
    if (std::holds_alternative<Ping>(message))
        return;
    if (std::holds_alternative<Bye>(message)) {
        close_now();
        emit left();
        return;
    }
    emit received(message);
}

// m_role is this side's role, so the lists are the other side's: a host accepts Join and Propose.
// The handshake messages and Failure never get here, as take_when_paired() handles them first.
bool PeerConnection::sent_by_peer_role(const Message& message) const
{
    if (std::holds_alternative<DigestCheck>(message) || std::holds_alternative<Ping>(message) ||
        std::holds_alternative<Bye>(message))
        return true;
    if (m_role == Role::host)
        return std::holds_alternative<Join>(message) || std::holds_alternative<Propose>(message);
    return std::holds_alternative<Start>(message) || std::holds_alternative<Numbered>(message) ||
           std::holds_alternative<Stale>(message);
}

void PeerConnection::peer_closed()
{
    // The last lines may have come with the close.
    bytes_arrived();
    // Read after bytes_arrived(): if the last bytes held a bye, the stage is already closed and no
    // lost follows left. In the closing stage failed already tells of the end, so nothing is
    // emitted either.
    const Stage was = m_stage;
    close_now();
    if (was == Stage::paired)
        emit lost(QStringLiteral("the connection closed"));
    else if (was == Stage::pairing)
        emit failed(QStringLiteral("the other game closed the connection before pairing"));
}

void PeerConnection::deadline_passed()
{
    switch (m_stage) {
    case Stage::pairing:
        fail("no pairing within " + seconds_text(m_times.handshake).toStdString());
        return;
    case Stage::paired:
        close_now();
        emit lost(QStringLiteral("nothing heard from the other game for ") + seconds_text(m_times.lost_after));
        return;
    case Stage::closing:
        close_now();
        return;
    case Stage::closed:
        return;
    }
}

void PeerConnection::close_after(const Message& last)
{
    m_socket->write(encode(last));
    m_stage = Stage::closing;
    m_ping.stop();
    // From here peer_closed() or this timer, whichever comes first, ends in close_now().
    m_deadline.start(m_times.closing);
    m_socket->flush();
    m_socket->readAll();
}

void PeerConnection::close_now()
{
    if (m_stage == Stage::closed)
        return;
    m_stage = Stage::closed;
    m_ping.stop();
    m_deadline.stop();
    // Cut off first, since abort() can emit disconnected and would run peer_closed() in the middle
    // of this.
    m_socket->disconnect(this);
    m_socket->abort();
    // Deferred, because callers still emit their signal after this returns, and the call may come
    // from inside a signal of the socket.
    deleteLater();
}

} // namespace net
