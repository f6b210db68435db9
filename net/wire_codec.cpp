#include "net/wire_codec.h"

#include "game/entry_text.h"
#include "record/match_lines.h"
#include "ui/qt_text.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <array>
#include <climits>
#include <cmath>
#include <string_view>
#include <type_traits>

namespace net {

namespace {

// Numbers travel as JSON numbers, so only those a double holds exactly.
constexpr std::int64_t wire_int_limit = std::int64_t{1} << 53;
// In characters, as a player counts them.
constexpr std::size_t max_version_text = 64;
constexpr std::size_t max_reason_text = 1024;

constexpr bool is_wire_int(std::int64_t n) { return n >= 0 && n < wire_int_limit; }

std::size_t characters(std::string_view utf8) { return game::entry_characters(utf8); }

// Exactly `digits` lower-case hexadecimal digits.
bool is_lower_hex(std::string_view text, std::size_t digits)
{
    if (text.size() != digits)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// ---- Inputs: the checks both the sender and the receiver make.

std::string input_fault_of(const game::MatchBegins&) { return {}; }

std::string input_fault_of(const game::RoundDealt& round)
{
    for (float draw : round.draws)
        if (!(draw >= 0 && draw < 1))
            return "a round's draws are values in [0, 1)";
    return {};
}

std::string input_fault_of(const game::ShotFired& shot)
{
    constexpr std::size_t most = game::max_shared_entry_text;
    if (characters(shot.angle) > most || characters(shot.velocity) > most)
        return "a shot's angle and velocity are at most " + std::to_string(most) + " characters each";
    return {};
}

std::string input_fault_of(const game::NewGame& new_game)
{
    return new_game.flight_step ? "New is never sent during a flight" : std::string();
}

std::string input_fault(const game::MatchInput& input)
{
    return std::visit([](const auto& i) { return input_fault_of(i); }, input);
}

QJsonObject input_object(const game::MatchInput& input)
{
    return std::visit(
        [](const auto& i) {
            using Input = std::decay_t<decltype(i)>;
            if constexpr (std::is_same_v<Input, game::MatchBegins>)
                return QJsonObject{{"event", "begin"}};
            // Dealt, a round travels in the form a round begun is recorded in.
            else if constexpr (std::is_same_v<Input, game::RoundDealt>)
                return record::event_object(game::RoundBegun{i.draws});
            else
                return record::event_object(i);
        },
        input);
}

std::optional<game::MatchInput> parse_input_object(const QJsonValue& value, std::string& error)
{
    if (!value.isObject()) {
        error = "an input is a JSON object";
        return std::nullopt;
    }
    const QJsonObject object = value.toObject();
    const QJsonValue kind = object.value("event");
    if (kind == QLatin1StringView("begin"))
        return game::MatchBegins{};
    if (kind == QLatin1StringView("score")) {
        error = "a score is not an input";
        return std::nullopt;
    }
    if (kind == QLatin1StringView("new") && object.contains("flight_step")) {
        error = input_fault_of(game::NewGame{0});
        return std::nullopt;
    }
    if (kind != QLatin1StringView("round") && kind != QLatin1StringView("shot") && kind != QLatin1StringView("new")) {
        error = "no input the game sends (begin, round, shot or new)";
        return std::nullopt;
    }
    auto event = record::parse_event_object(object, error);
    if (!event)
        return std::nullopt;
    // Scores were turned away above.
    std::optional<game::MatchInput> input;
    std::visit(
        [&input](auto&& e) {
            using Event = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<Event, game::RoundBegun>)
                input = game::RoundDealt{e.draws};
            else if constexpr (!std::is_same_v<Event, game::ScoreTyped>)
                input = std::move(e);
        },
        std::move(*event));
    if (!input)
        return std::nullopt;
    error = input_fault(*input);
    return error.empty() ? input : std::nullopt;
}

// ---- A message's fields read out of its JSON object by type: the first
// field missing or of the wrong type is the reason the line is refused, and
// the fields read after it come back empty.
class Fields {
public:
    explicit Fields(const QJsonObject& object) : m_object(object) {}

    [[nodiscard]] bool ok() const { return m_error.empty(); }
    [[nodiscard]] const std::string& error() const { return m_error; }
    // Notes a fault found in a field that was read.
    void refuse(std::string why)
    {
        if (m_error.empty())
            m_error = std::move(why);
    }

    [[nodiscard]] bool has(const char* name) const { return m_object.contains(QLatin1StringView(name)); }

    [[nodiscard]] std::string text(const char* name)
    {
        const QJsonValue value = m_object.value(QLatin1StringView(name));
        if (!value.isString()) {
            refuse(std::string(name) + " is not a string");
            return {};
        }
        return ok() ? value.toString().toStdString() : std::string();
    }

    [[nodiscard]] bool boolean(const char* name)
    {
        const QJsonValue value = m_object.value(QLatin1StringView(name));
        if (!value.isBool()) {
            refuse(std::string(name) + " is not true or false");
            return false;
        }
        return ok() && value.toBool();
    }

    // A whole number from 0 to `limit`, which is below wire_int_limit.
    [[nodiscard]] std::int64_t number(const char* name, std::int64_t limit = wire_int_limit - 1)
    {
        const QJsonValue value = m_object.value(QLatin1StringView(name));
        const double n = value.isDouble() ? value.toDouble() : -1;
        if (!(n >= 0 && n <= static_cast<double>(limit) && std::floor(n) == n)) {
            refuse(std::string(name) + " is not a whole number from 0 to " + std::to_string(limit));
            return 0;
        }
        return ok() ? static_cast<std::int64_t>(n) : 0;
    }

    // Sixteen lower-case hexadecimal digits.
    [[nodiscard]] std::uint64_t hex64(const char* name)
    {
        const std::string digits = text(name);
        if (!ok())
            return 0;
        if (!is_lower_hex(digits, 16)) {
            refuse(std::string(name) + " is not 16 lower-case hexadecimal digits");
            return 0;
        }
        return std::stoull(digits, nullptr, 16);
    }

    // Refused with the input's own fault, the field being the message's only object.
    [[nodiscard]] game::MatchInput input(const char* name)
    {
        std::string why;
        auto input = parse_input_object(m_object.value(QLatin1StringView(name)), why);
        if (!input) {
            refuse(std::move(why));
            return {};
        }
        return ok() ? std::move(*input) : game::MatchInput{};
    }

private:
    const QJsonObject& m_object;
    std::string m_error;
};

// ---- The messages.

// In the order of the variant's alternatives.
constexpr std::array<std::string_view, std::variant_size_v<Message>> message_names{
    "hello", "offer", "answer", "confirm", "refuse", "join",    "start",
    "input", "propose", "stale", "digest", "ping",   "bye",     "failure", "closed"};

using ui::to_qstring;

// Zeros on the left keep the width that Fields::hex64 insists on: 255 becomes "00000000000000ff".
// The value goes as text because a double cannot hold every 64-bit number exactly.
QString hex16(std::uint64_t value) { return QStringLiteral("%1").arg(value, 16, 16, QLatin1Char('0')); }

const char* role_name(game::MatchRole role) { return role == game::MatchRole::host ? "host" : "joiner"; }
const char* purpose_name(Purpose purpose) { return purpose == Purpose::pair ? "pair" : "resume"; }

// The fields of each message, its name aside.
QJsonObject fields_of(const Hello& m)
{
    return {{"protocol", m.protocol}, {"role", role_name(m.role)}, {"version", to_qstring(m.game_version)},
            {"core", to_qstring(m.core)}, {"nonce", to_qstring(m.nonce)}};
}
QJsonObject fields_of(const Offer& m)
{
    return {{"purpose", purpose_name(m.purpose)}, {"match", to_qstring(m.match)}, {"share", to_qstring(m.share)}};
}
QJsonObject fields_of(const Answer& m)
{
    return {{"share", to_qstring(m.share)}, {"confirm", to_qstring(m.confirm)}, {"stream", to_qstring(m.stream)}};
}
QJsonObject fields_of(const Confirm& m)
{
    return {{"confirm", to_qstring(m.confirm)}, {"stream", to_qstring(m.stream)}};
}
QJsonObject fields_of(const Refuse& m)
{
    QJsonObject object{{"reason", to_qstring(m.reason)}};
    if (m.busy)
        object.insert("busy", true);
    return object;
}
QJsonObject fields_of(const Join& m)
{
    QJsonObject object{{"match", to_qstring(m.match)}, {"next", qint64{m.next}}};
    if (m.computer)
        object.insert("computer", true);
    return object;
}
QJsonObject fields_of(const Start& m)
{
    return {{"match", to_qstring(m.match)}, {"from", qint64{m.from}}, {"head", qint64{m.head}}};
}
QJsonObject fields_of(const Numbered& m) { return {{"n", qint64{m.number}}, {"input", input_object(m.input)}}; }
QJsonObject fields_of(const Propose& m) { return {{"seen", qint64{m.seen}}, {"input", input_object(m.input)}}; }
QJsonObject fields_of(const Stale& m) { return {{"seen", qint64{m.seen}}}; }
QJsonObject fields_of(const DigestCheck& m) { return {{"n", qint64{m.number}}, {"digest", hex16(m.digest)}}; }
QJsonObject fields_of(const Ping&) { return {}; }
QJsonObject fields_of(const Bye&) { return {}; }
QJsonObject fields_of(const Failure& m)
{
    QJsonObject object{{"reason", to_qstring(m.reason)}};
    if (m.out_of_step_shot)
        object.insert("shot", *m.out_of_step_shot);
    return object;
}
QJsonObject fields_of(const BoxClosed& m) { return {{"n", qint64{m.number}}}; }

void read_fields(Fields& f, Hello& m)
{
    m.protocol = static_cast<int>(f.number("protocol", INT_MAX));
    const std::string role = f.text("role");
    if (f.ok() && role != "host" && role != "joiner")
        f.refuse("role is neither host nor joiner");
    m.role = role == "host" ? game::MatchRole::host : game::MatchRole::joiner;
    m.game_version = f.text("version");
    m.core = f.text("core");
    m.nonce = f.text("nonce");
}
void read_fields(Fields& f, Offer& m)
{
    const std::string purpose = f.text("purpose");
    if (f.ok() && purpose != "pair" && purpose != "resume")
        f.refuse("purpose is neither pair nor resume");
    m.purpose = purpose == "resume" ? Purpose::resume : Purpose::pair;
    m.match = f.text("match");
    m.share = f.text("share");
}
void read_fields(Fields& f, Answer& m)
{
    m.share = f.text("share");
    m.confirm = f.text("confirm");
    m.stream = f.text("stream");
}
void read_fields(Fields& f, Confirm& m)
{
    m.confirm = f.text("confirm");
    m.stream = f.text("stream");
}
void read_fields(Fields& f, Refuse& m)
{
    m.reason = f.text("reason");
    m.busy = f.has("busy") && f.boolean("busy");
}
void read_fields(Fields& f, Join& m)
{
    m.match = f.text("match");
    m.next = f.number("next");
    m.computer = f.has("computer") && f.boolean("computer");
}
void read_fields(Fields& f, Start& m)
{
    m.match = f.text("match");
    m.from = f.number("from");
    m.head = f.has("head") ? f.number("head") : m.from;
}
void read_fields(Fields& f, Numbered& m)
{
    m.number = f.number("n");
    m.input = f.input("input");
}
void read_fields(Fields& f, Propose& m)
{
    m.seen = f.number("seen");
    m.input = f.input("input");
}
void read_fields(Fields& f, Stale& m) { m.seen = f.number("seen"); }
void read_fields(Fields& f, DigestCheck& m)
{
    m.number = f.number("n");
    m.digest = f.hex64("digest");
}
void read_fields(Fields&, Ping&) {}
void read_fields(Fields&, Bye&) {}
void read_fields(Fields& f, Failure& m)
{
    m.reason = f.text("reason");
    if (f.has("shot"))
        m.out_of_step_shot = static_cast<int>(f.number("shot", INT_MAX));
}
void read_fields(Fields& f, BoxClosed& m) { m.number = f.number("n"); }

template <std::size_t I = 0>
std::optional<Message> read_message(std::size_t index, Fields& fields)
{
    if constexpr (I < std::variant_size_v<Message>) {
        if (index != I)
            return read_message<I + 1>(index, fields);
        std::variant_alternative_t<I, Message> message;
        read_fields(fields, message);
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
std::string first_fault(std::initializer_list<std::string> faults)
{
    for (const std::string& fault : faults)
        if (!fault.empty())
            return fault;
    return {};
}

std::string fault_of(const Hello& m)
{
    return first_fault({m.protocol < 0 ? "protocol is negative" : "",
                        characters(m.game_version) > max_version_text
                            ? "version is longer than " + std::to_string(max_version_text) + " characters"
                            : "",
                        hex_fault("core", m.core, 16), hex_fault("nonce", m.nonce, 32)});
}
std::string fault_of(const Offer& m)
{
    const std::string match_fault = m.purpose == Purpose::pair
        ? (m.match.empty() ? "" : "match is not empty in an offer to pair")
        : hex_fault("match", m.match, 32);
    return first_fault({match_fault, hex_fault("share", m.share, share_hex_digits)});
}
std::string fault_of(const Answer& m)
{
    return first_fault({hex_fault("share", m.share, share_hex_digits),
                        hex_fault("confirm", m.confirm, confirm_hex_digits),
                        hex_fault("stream", m.stream, stream_hex_digits)});
}
std::string fault_of(const Confirm& m)
{
    return first_fault(
        {hex_fault("confirm", m.confirm, confirm_hex_digits), hex_fault("stream", m.stream, stream_hex_digits)});
}
std::string fault_of(const Refuse& m) { return reason_fault(m.reason); }
std::string fault_of(const Join& m)
{
    return first_fault({m.match.empty() ? "" : hex_fault("match", m.match, 32), number_fault("next", m.next)});
}
std::string fault_of(const Start& m)
{
    return first_fault({hex_fault("match", m.match, 32), number_fault("from", m.from), number_fault("head", m.head),
                        m.head < m.from ? "head is before from" : ""});
}
std::string fault_of(const Numbered& m) { return first_fault({number_fault("n", m.number), input_fault(m.input)}); }
std::string fault_of(const Propose& m) { return first_fault({number_fault("seen", m.seen), input_fault(m.input)}); }
std::string fault_of(const Stale& m) { return number_fault("seen", m.seen); }
std::string fault_of(const DigestCheck& m) { return number_fault("n", m.number); }
std::string fault_of(const Ping&) { return {}; }
std::string fault_of(const Bye&) { return {}; }
std::string fault_of(const Failure& m)
{
    return first_fault(
        {reason_fault(m.reason), m.out_of_step_shot && *m.out_of_step_shot < 0 ? "shot is negative" : ""});
}
std::string fault_of(const BoxClosed& m) { return number_fault("n", m.number); }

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
    // Any fault but the reason's length is the sender's.
    WithReason without_reason = message;
    without_reason.reason.clear();
    if (!fault_of(without_reason).empty())
        return {};
    message.reason = cut(message.reason, max_reason_text);
    for (QByteArray line = line_of(message);; line = line_of(message)) {
        const auto excess = line.size() - static_cast<qsizetype>(max_message_bytes);
        if (excess <= 0)
            return line;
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
