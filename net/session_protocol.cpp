// Stand-in for the protocol library until it lands: just enough of the
// wire format for the link's sessions.
#include "net/session_protocol.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace net::session {

namespace {

// One lambda for each message type, joined into a single callable for std::visit; a type without a
// lambda does not compile.
template <class... F>
struct Overload : F... {
    using F::operator()...;
};

QString text(const std::string& s) { return QString::fromStdString(s); }

QByteArray fresh_nonce()
{
    QByteArray bytes(16, '\0');
    for (char& b : bytes)
        b = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return bytes.toHex();
}

// The prover is "host" or "joiner", and the host's nonce comes first whoever proves, so both sides
// hash the same text. A change to the order or the separators on one side alone makes every proof
// fail.
QByteArray mac(const std::string& code, const char* prover, const std::string& host_nonce,
               const std::string& joiner_nonce)
{
    QByteArray data = "zwackpliff-pair-1\n";
    data += prover;
    data += '\n';
    data += QByteArray::fromStdString(host_nonce) + '\n' + QByteArray::fromStdString(joiner_nonce);
    return QMessageAuthenticationCode::hash(data, QByteArray::fromStdString(code), QCryptographicHash::Sha256)
        .toHex();
}

} // namespace

QByteArray encode_line(const Message& message)
{
    QJsonObject o;
    std::visit(Overload{
                   [&](const Hello& m) {
                       o["m"] = "hello";
                       o["protocol"] = m.protocol;
                       o["role"] = m.role == Role::host ? "host" : "joiner";
                       o["version"] = text(m.game_version);
                       o["core"] = text(m.core);
                       o["nonce"] = text(m.nonce);
                   },
                   [&](const Prove& m) { o["m"] = "prove"; o["mac"] = text(m.mac); },
                   [&](const Refuse& m) { o["m"] = "refuse"; o["reason"] = text(m.reason); },
                   [&](const Join& m) { o["m"] = "join"; o["match"] = text(m.match); o["next"] = qint64(m.next); },
                   [&](const Start& m) { o["m"] = "start"; o["match"] = text(m.match); o["from"] = qint64(m.from); },
                   [&](const Numbered& m) { o["m"] = "input"; o["n"] = qint64(m.number); },
                   [&](const Propose& m) { o["m"] = "propose"; o["seen"] = qint64(m.seen); },
                   [&](const Stale& m) { o["m"] = "stale"; o["seen"] = qint64(m.seen); },
                   [&](const DigestCheck& m) {
                       o["m"] = "digest";
                       o["n"] = qint64(m.number);
                       // Sent as text because a JSON number, read as a double, is exact only up to
                       // 2^53. Padding keeps 16 digits: 255 becomes "00000000000000ff".
                       o["digest"] = QString::number(m.digest, 16).rightJustified(16, u'0');
                   },
                   [&](const Ping&) { o["m"] = "ping"; },
                   [&](const Bye&) { o["m"] = "bye"; },
                   [&](const Failure& m) { o["m"] = "failure"; o["reason"] = text(m.reason); },
               },
               message);
    // Compact JSON has no line breaks and escapes those inside strings, so this newline is the
    // only one and can mark the end.
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

// The result holds either the message or, as a string, the reason the line was refused.
std::variant<Message, std::string> decode_line(const QByteArray& line)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::string("a line that is not a JSON object");
    const QJsonObject o = doc.object();
    const QString m = o["m"].toString();
    auto s = [&](const char* key) { return o[key].toString().toStdString(); };
    auto n = [&](const char* key) { return static_cast<std::int64_t>(o[key].toDouble()); };
    if (m == "hello")
        return Message{Hello{o["protocol"].toInt(), s("role") == "host" ? Role::host : Role::joiner, s("version"),
                             s("core"), s("nonce")}};
    if (m == "prove")
        return Message{Prove{s("mac")}};
    if (m == "refuse")
        return Message{Refuse{s("reason")}};
    if (m == "join")
        return Message{Join{s("match"), n("next")}};
    if (m == "start")
        return Message{Start{s("match"), n("from")}};
    if (m == "stale")
        return Message{Stale{n("seen")}};
    if (m == "digest")
        return Message{DigestCheck{n("n"), o["digest"].toString().toULongLong(nullptr, 16)}};
    if (m == "ping")
        return Message{Ping{}};
    if (m == "bye")
        return Message{Bye{}};
    if (m == "failure")
        return Message{Failure{s("reason")}};
    return std::string("an unknown message");
}

std::string message_name(const Message& message)
{
    // Indexed by the variant's position, so the order must follow the Message alternatives: Ping
    // is the tenth and gives names[9], "ping".
    static const char* const names[] = {"hello", "prove", "refuse", "join",  "start", "input",
                                        "propose", "stale", "digest", "ping", "bye",   "failure"};
    return names[message.index()];
}

// Bytes wait in the buffer until next() takes them out; one feed may complete several lines, so
// next() is to be called until it returns no more.
void Lines::feed(const QByteArray& bytes)
{
    if (!m_too_long)
        m_buffer += bytes;
}

Lines::Next Lines::next(QByteArray& line)
{
    if (m_too_long)
        return Next::too_long;
    const qsizetype end = m_buffer.indexOf('\n');
    // The limit counts the newline. With 4096, a newline at index 4095 just fits and one at 4096
    // does not; with no newline yet, 4096 buffered bytes are already too many, since the line's
    // end would be the 4097th.
    if (end < 0 ? m_buffer.size() >= qsizetype(max_message_bytes) : end + 1 > qsizetype(max_message_bytes)) {
        // Stays set: later bytes are dropped and each further next() returns too_long.
        m_too_long = true;
        m_buffer.clear();
        return Next::too_long;
    }
    if (end < 0)
        return Next::none;
    line = m_buffer.left(end);
    m_buffer.remove(0, end + 1);
    return Next::line;
}

// What the steps share; Pairing's constructor fills it by position, so the order of the fields
// matters.
struct Pairing::State {
    Role role;
    Identity me;
    std::string code;
    std::string my_nonce;
    std::string their_nonce;
    bool hello_seen = false;
};

Pairing::Pairing(Role role, const Identity& me, const std::string& code)
    : m_state(std::make_unique<State>(State{role, me, code, fresh_nonce().toStdString(), {}}))
{
}

Pairing::~Pairing() = default;

Message Pairing::hello() const
{
    return Hello{protocol_number, m_state->role, m_state->me.game_version, m_state->me.core, m_state->my_nonce};
}

// Moves the pairing one message on: the joiner answers the host's hello with its proof, the host
// checks that and answers with its own, and the joiner is paired once it has checked that one. The
// replies are left for the caller to send.
Pairing::Step Pairing::take(const Message& message)
{
    State& st = *m_state;
    Step step;
    auto refuse = [&](std::string reason) {
        step.replies.push_back(Refuse{reason});
        step.state = Step::State::refused;
        step.reason = std::move(reason);
    };
    const bool host = st.role == Role::host;
    // References, so the nonce stored from a hello further down is the one the proof is made over
    // in the same call.
    const std::string& host_nonce = host ? st.my_nonce : st.their_nonce;
    const std::string& joiner_nonce = host ? st.their_nonce : st.my_nonce;
    if (const auto* r = std::get_if<Refuse>(&message)) {
        step.state = Step::State::refused;
        step.reason = r->reason;
    } else if (const auto* h = std::get_if<Hello>(&message); h && !st.hello_seen) {
        // A second hello no longer matches this branch and ends as a protocol error, so the nonces
        // cannot change after the first.
        st.hello_seen = true;
        st.their_nonce = h->nonce;
        if (h->protocol != protocol_number || h->core != st.me.core)
            refuse("the other game is version " + h->game_version + " (protocol " + std::to_string(h->protocol) +
                   ", core " + h->core + "); this one is version " + st.me.game_version + " (protocol " +
                   std::to_string(protocol_number) + ", core " + st.me.core + ")");
        else if (h->role == st.role)
            refuse(host ? "both games are hosting" : "both games are joining");
        else if (!host)
            step.replies.push_back(Prove{mac(st.code, "joiner", host_nonce, joiner_nonce).toStdString()});
    } else if (const auto* p = std::get_if<Prove>(&message); p && st.hello_seen) {
        // The other side's role goes into the expected proof, so a proof sent back to its maker
        // does not match.
        const QByteArray expected = mac(st.code, host ? "joiner" : "host", host_nonce, joiner_nonce);
        if (expected != QByteArray::fromStdString(p->mac)) {
            refuse(host ? "wrong pairing code" : "the host did not prove the pairing code");
            step.wrong_code = host;
        } else {
            // The host proves itself only after the joiner's proof has passed.
            if (host)
                step.replies.push_back(Prove{mac(st.code, "host", host_nonce, joiner_nonce).toStdString()});
            step.state = Step::State::paired;
        }
    } else {
        // Also reached by a proof that comes before the hello, when the other nonce is still
        // unknown. Unlike refuse(), this queues no reply.
        step.state = Step::State::protocol_error;
        step.reason = "a message out of place in the pairing: " + message_name(message);
    }
    return step;
}

} // namespace net::session
