/*
 * Turns each Message into one JSON line and back. Going out, encode checks the message with
 * wire_fault, then line_of gathers its fields through the matching fields_of and adds the name
 * under "m"; Refuse and Failure skip the check and have their reason cut to size instead. Coming
 * in, decode finds the name in message_names, read_message fills the alternative at that index
 * through a Fields reader, and the same wire_fault judges the result. The index serves both
 * directions, so a name out of place in message_names would label one type as another.
 */
#include "net/wire_codec.h"

#include "net/wire_fields.h"
#include "net/wire_input.h"
#include "net/wire_values.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <array>
#include <climits>
#include <string_view>

namespace net {

namespace {

// In the order of the variant's alternatives.
constexpr std::array<std::string_view, std::variant_size_v<Message>> message_names{
    "hello", "prove", "refuse", "join", "start", "input", "propose", "stale", "digest", "ping", "bye", "failure"};

QString text_of(const std::string& text) { return QString::fromStdString(text); }

// Zeros on the left keep the width that Fields::hex64 insists on: 255 becomes "00000000000000ff".
// The value goes as text because a double cannot hold every 64-bit number exactly.
QString hex16(std::uint64_t value) { return QStringLiteral("%1").arg(value, 16, 16, QLatin1Char('0')); }

// The fields of each message, its name aside.
QJsonObject fields_of(const Hello& m)
{
    return {{"protocol", m.protocol}, {"role", m.role == Role::host ? "host" : "joiner"},
            {"version", text_of(m.game_version)}, {"core", text_of(m.core)}, {"nonce", text_of(m.nonce)}};
}
QJsonObject fields_of(const Prove& m) { return {{"mac", text_of(m.mac)}}; }
QJsonObject fields_of(const Refuse& m) { return {{"reason", text_of(m.reason)}}; }
QJsonObject fields_of(const Join& m) { return {{"match", text_of(m.match)}, {"next", qint64{m.next}}}; }
QJsonObject fields_of(const Start& m)
{
    return {{"match", text_of(m.match)}, {"from", qint64{m.from}}, {"head", qint64{m.head}}};
}
QJsonObject fields_of(const Numbered& m) { return {{"n", qint64{m.number}}, {"input", input_object(m.input)}}; }
QJsonObject fields_of(const Propose& m) { return {{"seen", qint64{m.seen}}, {"input", input_object(m.input)}}; }
QJsonObject fields_of(const Stale& m) { return {{"seen", qint64{m.seen}}}; }
QJsonObject fields_of(const DigestCheck& m) { return {{"n", qint64{m.number}}, {"digest", hex16(m.digest)}}; }
QJsonObject fields_of(const Ping&) { return {}; }
QJsonObject fields_of(const Bye&) { return {}; }
QJsonObject fields_of(const Failure& m) { return {{"reason", text_of(m.reason)}}; }

void read(Fields& f, Hello& m)
{
    // INT_MAX replaces the default limit so that the narrowing cast cannot overflow.
    m.protocol = static_cast<int>(f.number("protocol", INT_MAX));
    const std::string role = f.text("role");
    // A role that is missing or not a string has already left its own fault, so only one that was
    // read is judged here. What m.role becomes after a refusal does not matter, as read_message
    // then drops the message.
    if (f.ok() && role != "host" && role != "joiner")
        f.refuse("role is neither host nor joiner");
    m.role = role == "host" ? Role::host : Role::joiner;
    m.game_version = f.text("version");
    m.core = f.text("core");
    m.nonce = f.text("nonce");
}
void read(Fields& f, Prove& m) { m.mac = f.text("mac"); }
void read(Fields& f, Refuse& m) { m.reason = f.text("reason"); }
void read(Fields& f, Join& m)
{
    m.match = f.text("match");
    m.next = f.number("next");
}
void read(Fields& f, Start& m)
{
    m.match = f.text("match");
    m.from = f.number("from");
    // A start without "head" is taken to end where it begins: from 5 alone gives head 5. A head
    // that is present but ill-typed is still refused, since has() looks only for the key.
    m.head = f.has("head") ? f.number("head") : m.from;
}
void read(Fields& f, Numbered& m)
{
    m.number = f.number("n");
    m.input = f.input("input");
}
void read(Fields& f, Propose& m)
{
    m.seen = f.number("seen");
    m.input = f.input("input");
}
void read(Fields& f, Stale& m) { m.seen = f.number("seen"); }
void read(Fields& f, DigestCheck& m)
{
    m.number = f.number("n");
    m.digest = f.hex64("digest");
}
void read(Fields&, Ping&) {}
void read(Fields&, Bye&) {}
void read(Fields& f, Failure& m) { m.reason = f.text("reason"); }

template <std::size_t I = 0>
std::optional<Message> read_message(std::size_t index, Fields& fields)
{
    if constexpr (I < std::variant_size_v<Message>) {
        if (index != I)
            return read_message<I + 1>(index, fields);
        std::variant_alternative_t<I, Message> message;
        read(fields, message);
        return fields.ok() ? std::optional<Message>(std::move(message)) : std::nullopt;
    } else {
        return std::nullopt;
    }
}

std::string number_fault(const char* name, std::int64_t n)
{
    return is_wire_int(n) ? std::string() : std::string(name) + " is not a whole number from 0 to " + std::to_string(wire_int_limit - 1);
}

std::string hex_fault(const char* name, const std::string& text, std::size_t digits)
{
    return is_lower_hex(text, digits)
        ? std::string()
        : std::string(name) + " is not " + std::to_string(digits) + " lower-case hexadecimal digits";
}

std::string reason_fault(const std::string& reason)
{
    return characters(reason) > max_reason_text
        ? "reason is longer than " + std::to_string(max_reason_text) + " characters"
        : std::string();
}

// The first fault of several checks.
std::string first(std::initializer_list<std::string> faults)
{
    // The whole list is built before this runs, so each check has been made by now; the order of
    // the list decides only which fault is reported.
    for (const std::string& fault : faults)
        if (!fault.empty())
            return fault;
    return {};
}

std::string fault_of(const Hello& m)
{
    // Decoding already keeps protocol from being negative, so that check matters for a message
    // about to be sent. An empty version passes.
    return first({m.protocol < 0 ? "protocol is negative" : "",
                  characters(m.game_version) > max_version_text
                      ? "version is longer than " + std::to_string(max_version_text) + " characters"
                      : "",
                  hex_fault("core", m.core, 16), hex_fault("nonce", m.nonce, 32)});
}
std::string fault_of(const Prove& m) { return hex_fault("mac", m.mac, 64); }
std::string fault_of(const Refuse& m) { return reason_fault(m.reason); }
std::string fault_of(const Join& m)
{
    // An empty match is allowed in a join but not in a start. When decoding, the field must still
    // be there as a string, because Fields::text refuses a missing one.
    return first({m.match.empty() ? "" : hex_fault("match", m.match, 32), number_fault("next", m.next)});
}
std::string fault_of(const Start& m)
{
    // The ranges come before the comparison, so a negative head is reported as out of range and
    // not as lying before from. A head equal to from is accepted.
    return first({hex_fault("match", m.match, 32), number_fault("from", m.from), number_fault("head", m.head),
                  m.head < m.from ? "head is before from" : ""});
}
std::string fault_of(const Numbered& m) { return first({number_fault("n", m.number), input_fault(m.input)}); }
std::string fault_of(const Propose& m) { return first({number_fault("seen", m.seen), input_fault(m.input)}); }
std::string fault_of(const Stale& m) { return number_fault("seen", m.seen); }
// The digest needs no check: hex16 can write any 64-bit value in its 16 digits.
std::string fault_of(const DigestCheck& m) { return number_fault("n", m.number); }
std::string fault_of(const Ping&) { return {}; }
std::string fault_of(const Bye&) { return {}; }
std::string fault_of(const Failure& m) { return reason_fault(m.reason); }

// Checks nothing itself, so callers must have dealt with faults first. Compact JSON escapes a line
// break inside a string, which leaves the "\n" added at the end as the only one in the line.
QByteArray line_of(const Message& message)
{
    QJsonObject object = std::visit([](const auto& m) { return fields_of(m); }, message);
    const std::string_view name = message_names[message.index()];
    object.insert("m", QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

// At most `count` characters of the text, never half of a pair.
std::string cut(const std::string& text, std::size_t count)
{
    const QString whole = QString::fromStdString(text);
    qsizetype end = 0;
    // Counts characters the way characters() does, stepping over a surrogate pair as one and a
    // lone surrogate as one. For a text of "a", an emoji outside the basic plane and "b", a count
    // of 2 gives end 1 + 2 = 3 of the 4 code units, so the emoji stays whole.
    for (std::size_t n = 0; n < count && end < whole.size(); ++n)
        end += whole[end].isHighSurrogate() && end + 1 < whole.size() && whole[end + 1].isLowSurrogate() ? 2 : 1;
    return whole.first(end).toStdString();
}

// A reason cut until its line fits, each time by as many characters as
// the excess would hold at six bytes a character (an escaped control
// character, the most), so it is never cut by more than one too many.
template <class WithReason>
QByteArray line_with_reason(WithReason message)
{
    message.reason = cut(message.reason, max_reason_text);
    for (QByteArray line = line_of(message);; line = line_of(message)) {
        const auto excess = line.size() - static_cast<qsizetype>(max_message_bytes);
        if (excess <= 0)
            return line;
        // Rounded up, so any excess removes at least one character and the loop moves on: 1 to 6
        // bytes over give 1, 7 give 2.
        const auto fewer = static_cast<std::size_t>(excess + 5) / 6;
        const std::size_t count = characters(message.reason);
        message.reason = cut(message.reason, count > fewer ? count - fewer : 0);
    }
}

} // namespace

// The shot becomes a MatchInput and meets the same input_fault that encode applies to a Numbered
// or Propose, so the answer here cannot differ from the one at sending.
bool fits_on_wire(const game::ShotFired& shot) { return input_fault(shot).empty(); }

std::string wire_fault(const Message& message)
{
    return std::visit([](const auto& m) { return fault_of(m); }, message);
}

QByteArray encode(const Message& message)
{
    // These two go round wire_fault, which would reject an overlong reason; their reason is the
    // only thing it checks. The cutting is done on a copy, so the caller's message keeps its full
    // text.
    if (const auto* refuse = std::get_if<Refuse>(&message))
        return line_with_reason(*refuse);
    if (const auto* failure = std::get_if<Failure>(&message))
        return line_with_reason(*failure);
    return wire_fault(message).empty() ? line_of(message) : QByteArray();
}

Decoded decode(QByteArrayView line)
{
    Decoded decoded;
    if (line.endsWith('\n'))
        line.chop(1);
    // The limit counts the "\n" that has just been taken off, hence >= and not >: the content may
    // have at most max_message_bytes - 1 bytes. Testing before the parse keeps an oversized line
    // away from the JSON parser.
    if (static_cast<std::size_t>(line.size()) >= max_message_bytes) {
        decoded.error = "a line longer than " + std::to_string(max_message_bytes) + " bytes";
        return decoded;
    }
    QJsonParseError parse{};
    const QJsonDocument document = QJsonDocument::fromJson(line.toByteArray(), &parse);
    if (parse.error != QJsonParseError::NoError) {
        decoded.error = "not JSON (" + parse.errorString().toStdString() + " at byte " + std::to_string(parse.offset) + ")";
        return decoded;
    }
    if (!document.isObject()) {
        decoded.error = "not a JSON object";
        return decoded;
    }
    const QJsonObject object = document.object();
    // A missing or non-string "m" becomes an empty name, which matches no entry, so it ends in the
    // same branch as an unknown name; isString() there tells the two apart.
    const std::string name = object.value("m").toString().toStdString();
    std::size_t index = 0;
    while (index < message_names.size() && message_names[index] != name)
        ++index;
    if (index == message_names.size()) {
        decoded.error = object.value("m").isString() ? "an unknown message" : "a message without its name (m)";
        return decoded;
    }
    // Fields holds a reference to the object, so the object must outlive it.
    Fields fields(object);
    decoded.message = read_message(index, fields);
    // The index is known to be in range here, so an empty result means that fields has an error to
    // give. A message that was read has the right types but not yet the right bounds, such as the
    // 32 digits of a nonce; wire_fault looks at those.
    std::string fault = decoded.message ? wire_fault(*decoded.message) : fields.error();
    if (!fault.empty()) {
        decoded.message.reset();
        decoded.error = name + ": " + fault;
    }
    return decoded;
}

} // namespace net
