#include "net/peer_connection.h"

#include "net/line_reader.h"
#include "net/wire_codec.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

#include <sodium.h>

#include <utility>

namespace net {

namespace {

// How long leave() waits for its bye to go out: the program is ending.
constexpr int leave_flush_ms = 250;

constexpr qint64 unwritten_flush_bytes = 64 * 1024;

const char* const stopped_reading_words = "the other game stopped reading";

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

PeerConnection::PeerConnection(QTcpSocket* socket, game::MatchRole role, const LinkTimes& times, QObject* parent)
    : QObject(parent), m_socket(socket), m_role(role), m_times(times), m_lines(std::make_unique<LineReader>())
{
    m_socket->setParent(this);
    m_socket->setReadBufferSize(link_read_buffer_bytes);
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_deadline.setSingleShot(true);
    m_ping.setSingleShot(true);
    m_write_stall.setSingleShot(true);
    QObject::connect(m_socket, &QTcpSocket::readyRead, this, &PeerConnection::bytes_arrived);
    QObject::connect(m_socket, &QTcpSocket::disconnected, this, &PeerConnection::peer_closed);
    QObject::connect(m_socket, &QTcpSocket::bytesWritten, this, &PeerConnection::watch_writing);
    QObject::connect(&m_deadline, &QTimer::timeout, this, &PeerConnection::deadline_passed);
    QObject::connect(&m_ping, &QTimer::timeout, this, [this] { write_sealed(Ping{}); });
    QObject::connect(&m_write_stall, &QTimer::timeout, this, &PeerConnection::stopped_reading);
}

PeerConnection::PeerConnection(QTcpSocket* socket, const Identity& me, HostDecision decide,
                               const LinkTimes& times, QObject* parent)
    : PeerConnection(socket, game::MatchRole::host, times, parent)
{
    start(std::make_unique<Pairing>(me, std::move(decide)));
}

PeerConnection::PeerConnection(QTcpSocket* socket, const Identity& me, JoinerSecret secret, const LinkTimes& times,
                               QObject* parent)
    : PeerConnection(socket, game::MatchRole::joiner, times, parent)
{
    start(std::make_unique<Pairing>(me, std::move(secret)));
}

PeerConnection::~PeerConnection()
{
    m_socket->disconnect(this);
    m_socket->abort();
    if (m_match_key)
        sodium_memzero(m_match_key->data(), m_match_key->size());
}

void PeerConnection::start(std::unique_ptr<Pairing> pairing)
{
    m_pairing = std::move(pairing);
    m_deadline.start(m_times.handshake);
    for (const Message& hello : m_pairing->start())
        write_plain(hello);
    // Bytes may have come with the connection, before readyRead was connected.
    QTimer::singleShot(0, this, &PeerConnection::bytes_arrived);
}

qint64 PeerConnection::unwritten_bytes() const
{
    return m_socket->bytesToWrite();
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
    write_sealed(message);
}

void PeerConnection::fail(const std::string& reason, std::optional<int> out_of_step_shot)
{
    if (ended())
        return;
    close_after(Failure{reason, out_of_step_shot});
    emit failed(words(reason));
}

void PeerConnection::leave()
{
    if (ended())
        return;
    if (paired()) {
        write_sealed(Bye{});
        m_socket->flush();
        m_socket->waitForBytesWritten(leave_flush_ms);
    }
    // Unread bytes would turn the close into a reset, which can cut off the bye.
    m_socket->readAll();
    // Its close is no loss: nothing more is told.
    m_socket->disconnect(this);
    m_socket->disconnectFromHost();
    close_now();
}

void PeerConnection::drop()
{
    close_now();
}

void PeerConnection::write_plain(const Message& message)
{
    if (!ended())
        write_bytes(encode(message));
}

void PeerConnection::write_sealed(const Message& message)
{
    if (ended())
        return;
    if (!m_sealer) {
        write_plain(message);
        return;
    }
    QByteArray line = encode(message);
    line.chop(1);
    write_bytes(m_sealer->seal(line));
    if (paired())
        m_ping.start(m_times.ping_after);
}

void PeerConnection::write_bytes(const QByteArray& bytes)
{
    if (m_over_bound)
        return;
    m_socket->write(bytes);
    // Many messages at once (a match caught up) go to the system as they
    // are written, so only what the other game has not taken counts.
    if (m_socket->bytesToWrite() > unwritten_flush_bytes)
        m_socket->flush();
    if (m_socket->bytesToWrite() > max_unwritten_bytes) {
        // Found inside a send: the link ends from the event loop, and
        // nothing more is written meanwhile.
        if (!std::exchange(m_over_bound, true))
            QTimer::singleShot(0, this, &PeerConnection::stopped_reading);
        return;
    }
    if (m_socket->bytesToWrite() > 0 && !m_write_stall.isActive())
        m_write_stall.start(m_times.write_stall);
}

void PeerConnection::watch_writing()
{
    // Each time the other game takes some, it has the whole time again.
    if (m_socket->bytesToWrite() == 0)
        m_write_stall.stop();
    else if (m_stage != Stage::closed)
        m_write_stall.start(m_times.write_stall);
}

void PeerConnection::stopped_reading()
{
    if (m_stage == Stage::closed)
        return;
    const Stage was = m_stage;
    close_now();
    if (was == Stage::paired)
        emit lost(words(stopped_reading_words));
    else if (was == Stage::pairing)
        emit failed(words(stopped_reading_words));
}

void PeerConnection::bytes_arrived()
{
    if (m_stage == Stage::closing) {
        m_socket->readAll();
        return;
    }
    if (m_stage == Stage::closed)
        return;
    QByteArray bytes = m_socket->readAll();
    if (m_stage == Stage::pairing) {
        // Line by line, so the bytes after the line that pairs go to the
        // sealed frames.
        while (!bytes.isEmpty() && m_stage == Stage::pairing) {
            const qsizetype end = bytes.indexOf('\n');
            const qsizetype taken = end < 0 ? bytes.size() : end + 1;
            take_plain(bytes.first(taken));
            bytes.remove(0, taken);
        }
    }
    if (m_stage == Stage::paired && !bytes.isEmpty())
        take_sealed(bytes);
}

void PeerConnection::take_plain(const QByteArray& bytes)
{
    const LineReader::Lines read = m_lines->feed(bytes);
    for (const QByteArray& line : read.lines) {
        const Decoded decoded = decode(line);
        if (!decoded.message) {
            fail(decoded.error);
            return;
        }
        take_in_pairing(*decoded.message);
    }
    if (!read.error.empty())
        fail(read.error);
}

void PeerConnection::take_sealed(const QByteArray& bytes)
{
    const SealedFrameReader::Opened opened = m_opener->feed(bytes);
    for (const QByteArray& plaintext : opened.messages) {
        if (!paired())
            return;
        const Decoded decoded = decode(plaintext);
        if (!decoded.message) {
            fail(decoded.error);
            return;
        }
        take_when_paired(*decoded.message);
    }
    if (!opened.error.empty() && paired())
        fail("the link was tampered with: " + opened.error);
}

void PeerConnection::take_in_pairing(const Message& message)
{
    if (ended())
        return;
    PairingStep step = m_pairing->receive(message);
    if (step.state == PairingState::refused) {
        // Refused here, the refusal goes out before the close; by the other
        // side, it has had its last word.
        if (step.send.empty())
            close_now();
        else
            close_after(step.send.back());
        if (step.guess_spent)
            emit wrong_guess();
        if (step.busy && m_role == game::MatchRole::joiner)
            emit busy(words(step.reason));
        else
            emit failed(words(step.reason));
        return;
    }
    for (const Message& reply : step.send)
        write_plain(reply);
    if (step.state == PairingState::paired && step.link) {
        PairedLink& link = *step.link;
        m_sealer.emplace(std::move(link.sealer));
        m_opener.emplace(std::move(link.reader));
        m_purpose = link.purpose;
        if (link.purpose == Purpose::pair)
            m_match_key = link.match_key;
        m_pairing.reset();
        m_stage = Stage::paired;
        m_deadline.start(m_times.lost_after);
        m_ping.start(m_times.ping_after);
        emit paired_now();
    }
}

void PeerConnection::take_when_paired(const Message& message)
{
    m_deadline.start(m_times.lost_after);
    if (const auto* failure = std::get_if<Failure>(&message)) {
        close_now();
        emit peer_failed(words(failure->reason), failure->out_of_step_shot);
        return;
    }
    if (std::holds_alternative<Hello>(message) || std::holds_alternative<Offer>(message) ||
        std::holds_alternative<Answer>(message) || std::holds_alternative<Confirm>(message) ||
        std::holds_alternative<Refuse>(message)) {
        fail("a pairing message after pairing: " + wire_name(message));
        return;
    }
    if (!sent_by_peer_role(message)) {
        const char* const never = m_role == game::MatchRole::host ? "a message the joiner never sends: "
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

bool PeerConnection::sent_by_peer_role(const Message& message) const
{
    if (std::holds_alternative<DigestCheck>(message) || std::holds_alternative<Ping>(message) ||
        std::holds_alternative<Bye>(message) || std::holds_alternative<BoxClosed>(message))
        return true;
    if (m_role == game::MatchRole::host)
        return std::holds_alternative<Join>(message) || std::holds_alternative<Propose>(message);
    return std::holds_alternative<Start>(message) || std::holds_alternative<Numbered>(message) ||
           std::holds_alternative<Stale>(message);
}

void PeerConnection::peer_closed()
{
    // The last messages may have come with the close.
    bytes_arrived();
    const Stage was = m_stage;
    const bool guess_spent = was == Stage::pairing && m_pairing && m_pairing->peer_closed();
    close_now();
    if (was == Stage::paired) {
        emit lost(QStringLiteral("the connection closed"));
    } else if (was == Stage::pairing) {
        // A joiner that goes after the host's answer may have found its
        // guess wrong: the host cannot tell.
        if (guess_spent)
            emit wrong_guess();
        emit failed(QStringLiteral("the other game closed the connection before pairing"));
    }
}

void PeerConnection::deadline_passed()
{
    switch (m_stage) {
    case Stage::pairing:
        if (m_pairing && m_pairing->peer_closed())
            emit wrong_guess();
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
    write_sealed(last);
    m_stage = Stage::closing;
    m_ping.stop();
    m_write_stall.stop();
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
    m_write_stall.stop();
    m_socket->disconnect(this);
    m_socket->abort();
    deleteLater();
}

} // namespace net
