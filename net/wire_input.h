#pragma once
// A match input as the JSON object a message carries: the match file's
// event objects (record/match_lines.h), plus {"event":"begin"} for the
// match beginning. On the wire a shot's texts are at most max_entry_text
// characters and New never carries a flight step.

#include "game/match_input.h"

#include <QJsonObject>
#include <QJsonValue>

#include <optional>
#include <string>

namespace net {

// Why the input cannot go on the wire, or empty when it can.
[[nodiscard]] std::string input_fault(const game::MatchInput& input);

// The object of an input; meaningful only for one without a fault.
[[nodiscard]] QJsonObject input_object(const game::MatchInput& input);

// The input a value names, or nothing with why in `error`.
[[nodiscard]] std::optional<game::MatchInput> parse_input_object(const QJsonValue& value, std::string& error);

} // namespace net
