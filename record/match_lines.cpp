#include "record/match_lines.h"

#include "ui/qt_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <bit>
#include <cmath>
#include <cctype>

namespace record {

namespace {

using ui::to_qstring;

// Written into the header and compared on reading, so changing it makes existing files unreadable.
constexpr QLatin1StringView file_kind{"zwackpliff-match"};

// Pads with zeros to `digits` but never cuts: 10 with 8 digits gives "0000000a".
QString hex(std::uint64_t value, int digits)
{
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0'));
}

// Exactly `digits` hexadecimal digits, lower or upper case.
std::optional<std::uint64_t> from_hex(const QJsonValue& value, int digits)
{
    const QString text = value.toString();
    if (!value.isString() || text.size() != digits)
        return std::nullopt;
    bool ok = false;
    const std::uint64_t n = text.toULongLong(&ok, 16);
    // `toULongLong` alone also takes a sign or an "0x" prefix, so "0x3f0000" would pass as eight
    // digits. A character outside Latin-1 becomes 0 here, which is no digit either.
    for (QChar c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c.toLatin1())))
            return std::nullopt;
    return ok ? std::optional(n) : std::nullopt;
}

QString side_name(game::Side side)
{
    return side == game::Side::green ? QStringLiteral("green") : QStringLiteral("red");
}

// Matches exactly, case included: "Green", a missing field or a number gives no side.
std::optional<game::Side> side_from(const QJsonValue& value)
{
    if (value == QLatin1StringView("green"))
        return game::Side::green;
    if (value == QLatin1StringView("red"))
        return game::Side::red;
    return std::nullopt;
}

// A box's text, no longer than a box holds.
std::optional<std::string> box_text(const QJsonValue& value)
{
    // Counted in UTF-16 units before the conversion to UTF-8, so the returned string may have more
    // bytes than the limit. An empty text is accepted.
    if (!value.isString() || value.toString().size() > max_box_text)
        return std::nullopt;
    return value.toString().toStdString();
}

// JSON escapes control characters inside strings, so a line feed in a box's text cannot split the
// line.
QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The line as one JSON object.
std::optional<QJsonObject> object_of(QByteArrayView line, std::string& error)
{
    if (line.size() > max_line_bytes) {
        error = "a line longer than the game writes";
        return std::nullopt;
    }
    QJsonParseError parse{};
    const QJsonDocument document = QJsonDocument::fromJson(line.toByteArray(), &parse);
    if (parse.error != QJsonParseError::NoError) {
        error = "not JSON (" + parse.errorString().toStdString() + " at byte " + std::to_string(parse.offset) + ")";
        return std::nullopt;
    }
    if (!document.isObject()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    return document.object();
}

QJsonObject fields_of(const game::RoundBegun& round)
{
    QJsonArray draws;
    for (float r : round.draws)
        draws.append(hex(std::bit_cast<std::uint32_t>(r), 8));
    return {{"event", "round"}, {"draws", draws}};
}

QJsonObject fields_of(const game::ShotFired& shot)
{
    return {{"event", "shot"}, {"side", side_name(shot.side)}, {"angle", to_qstring(shot.angle)},
            {"velocity", to_qstring(shot.velocity)}};
}

QJsonObject fields_of(const game::NewGame& new_game)
{
    QJsonObject object{{"event", "new"}};
    // Tests for presence, not for zero: a step of 0 is written, and no step leaves the key out.
    if (new_game.flight_step)
        object.insert("flight_step", *new_game.flight_step);
    return object;
}

QJsonObject fields_of(const game::ScoreTyped& score)
{
    return {{"event", "score"}, {"side", side_name(score.side)}, {"text", to_qstring(score.text)}};
}

// The draws as the random source gives them: 35 values in [0, 1), each as
// the bits of its float.
std::optional<game::RoundBegun> round_from(const QJsonObject& object, std::string& error)
{
    // A missing field or one that is not an array gives an empty array, which the count check then
    // refuses.
    const QJsonArray draws = object.value("draws").toArray();
    if (draws.size() != game::round_draw_count) {
        error = "a round needs " + std::to_string(game::round_draw_count) + " draws";
        return std::nullopt;
    }
    game::RoundBegun round;
    for (qsizetype n = 0; n < draws.size(); ++n) {
        const auto bits = from_hex(draws[n], 8);
        // Unreadable bits become -1, so they fail the same range check as a bad value.
        const float r = bits ? std::bit_cast<float>(static_cast<std::uint32_t>(*bits)) : -1.0F;
        // Written as a negation so that NaN, which fails both comparisons, is refused too.
        // "3f800000" is 1.0 and just outside.
        if (!(r >= 0 && r < 1)) {
            error = "draw " + std::to_string(n + 1) + " is not the bits of a value in [0, 1)";
            return std::nullopt;
        }
        round.draws[static_cast<std::size_t>(n)] = r;
    }
    return round;
}

std::optional<game::ShotFired> shot_from(const QJsonObject& object, std::string& error)
{
    const auto side = side_from(object.value("side"));
    auto angle = box_text(object.value("angle"));
    auto velocity = box_text(object.value("velocity"));
    if (!side || !angle || !velocity) {
        error = "a shot needs a side (green or red) and its angle and velocity texts, each at most "
            + std::to_string(max_box_text) + " characters";
        return std::nullopt;
    }
    return game::ShotFired{*side, std::move(*angle), std::move(*velocity)};
}

std::optional<game::NewGame> new_game_from(const QJsonObject& object, std::string& error)
{
    // Only an absent key means no step. A key holding null or a string reads as -1 below and is an
    // error.
    if (!object.contains("flight_step"))
        return game::NewGame{};
    const double step = object.value("flight_step").toDouble(-1);
    // The range is checked before the cast to int, which keeps the cast defined; 2.5 fails because
    // its floor is 2.
    if (!(step >= 0 && step <= max_flight_step && std::floor(step) == step)) {
        error = "a flight step is a whole number from 0 to " + std::to_string(max_flight_step);
        return std::nullopt;
    }
    return game::NewGame{static_cast<int>(step)};
}

std::optional<game::ScoreTyped> score_from(const QJsonObject& object, std::string& error)
{
    const auto side = side_from(object.value("side"));
    auto text = box_text(object.value("text"));
    if (!side || !text) {
        error = "a score needs a side (green or red) and its box's text, at most " + std::to_string(max_box_text)
            + " characters";
        return std::nullopt;
    }
    return game::ScoreTyped{*side, std::move(*text)};
}

// Lifts a reader's result to the variant; on failure the reader has already filled in the error.
template <class T>
std::optional<game::MatchEvent> widened(std::optional<T> event)
{
    if (!event)
        return std::nullopt;
    return game::MatchEvent{std::move(*event)};
}

} // namespace

std::optional<game::MatchEvent> parse_event_object(const QJsonObject& object, std::string& error)
{
    // A missing field matches none of the names and ends at the last error. A new kind of event
    // needs its branch here by hand; the compiler does not ask for it.
    const QJsonValue kind = object.value("event");
    if (kind == QLatin1StringView("round"))
        return widened(round_from(object, error));
    if (kind == QLatin1StringView("shot"))
        return widened(shot_from(object, error));
    if (kind == QLatin1StringView("new"))
        return widened(new_game_from(object, error));
    if (kind == QLatin1StringView("score"))
        return widened(score_from(object, error));
    error = "no event the game writes (round, shot, new or score)";
    return std::nullopt;
}

QJsonObject event_object(const game::MatchEvent& event)
{
    // An event type without a `fields_of` overload does not compile.
    return std::visit([](const auto& e) { return fields_of(e); }, event);
}

QByteArray header_line(const Header& header)
{
    return compact({{"file", file_kind}, {"format", header.format},
                    {"game", to_qstring(header.game_version)}, {"core", to_qstring(header.core_fingerprint)}});
}

QByteArray event_line(const game::RecordedEvent& recorded)
{
    QJsonObject object = event_object(recorded.event);
    // Kept as a string because a double holds whole numbers exactly only up to 2^53, and the
    // digest uses 64 bits.
    object.insert("digest", hex(recorded.digest, 16));
    return compact(object);
}

Parsed<Header> parse_header(QByteArrayView line)
{
    Parsed<Header> parsed;
    const auto object = object_of(line, parsed.error);
    if (!object)
        return parsed;
    const double format = object->value("format").toDouble(-1);
    // The upper bound keeps the cast to int in range. Any whole format from 1 is accepted and
    // handed back, not compared with `format_version`.
    if (object->value("file") != file_kind || !(format >= 1 && format <= 1e9 && std::floor(format) == format)
        || !object->value("game").isString() || !object->value("core").isString()) {
        parsed.error = "not the header of a match file";
        return parsed;
    }
    parsed.value = Header{static_cast<int>(format), object->value("game").toString().toStdString(),
                          object->value("core").toString().toStdString()};
    return parsed;
}

Parsed<game::RecordedEvent> parse_event(QByteArrayView line)
{
    Parsed<game::RecordedEvent> parsed;
    const auto object = object_of(line, parsed.error);
    if (!object)
        return parsed;
    // Read before the digest, so a line wrong in both reports the event's error.
    auto event = parse_event_object(*object, parsed.error);
    if (!event)
        return parsed;
    const auto digest = from_hex(object->value("digest"), 16);
    if (!digest) {
        parsed.error = "an event without its digest (16 hexadecimal digits)";
        return parsed;
    }
    parsed.value = game::RecordedEvent{std::move(*event), *digest};
    return parsed;
}

} // namespace record
