#pragma once
// The lines of a match file: one JSON object a line, a header first, then
// the events in the order they happened, each with the digest of the game
// once it was applied. This layer knows the shape of what the game writes,
// not the game's rules: whether a shot was the shooter's turn is for the
// game that replays it to find out.

#include "game/match_event.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>

#include <optional>
#include <string>

namespace record {

inline constexpr int format_version = 1;

// The longest text an entry or score box holds, in UTF-16 units (a line
// edit's own limit); a line is never longer than one with two such texts,
// each character escaped.
inline constexpr qsizetype max_box_text = 32767;
inline constexpr qsizetype max_line_bytes = 512 * 1024;
// New can only interrupt a flight at a step it reaches.
inline constexpr int max_flight_step = 1'000'000;

struct Header {
    int format = format_version;
    std::string game_version;
    // Tells two builds of the core apart that would play a match differently.
    std::string core_fingerprint;
    friend bool operator==(const Header&, const Header&) = default;
};

// Without the line's end.
[[nodiscard]] QByteArray header_line(const Header& header);
[[nodiscard]] QByteArray event_line(const game::RecordedEvent& event);

// A line's value, or why the game could not have written it.
template <class T>
struct Parsed {
    std::optional<T> value;
    std::string error;
};
[[nodiscard]] Parsed<Header> parse_header(QByteArrayView line);
[[nodiscard]] Parsed<game::RecordedEvent> parse_event(QByteArrayView line);

// An event alone as the JSON object of its line, without the digest; the
// network link sends its inputs in the same shape.
[[nodiscard]] QJsonObject event_object(const game::MatchEvent& event);
// The event an object names, or nothing with why in `error`. Fields it does
// not know are passed over.
[[nodiscard]] std::optional<game::MatchEvent> parse_event_object(const QJsonObject& object, std::string& error);

} // namespace record
