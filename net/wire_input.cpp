/*
 * Converts a match input to and from its JSON object and judges whether it may travel. The object
 * form comes from the record module, except for MatchBegins, which is handled here in both
 * directions. parse_input_object sorts out the event kinds before handing the object on, then
 * applies input_fault, the same check a sender's input gets.
 */
#include "net/wire_input.h"

#include "net/messages.h"
#include "net/wire_values.h"
#include "record/match_lines.h"

#include <type_traits>

namespace net {

namespace {

std::string fault_of(const game::MatchBegins&) { return {}; }

std::string fault_of(const game::RoundBegun& round)
{
    // Written as a negated range so that NaN, which fails both comparisons, is refused too; 0 is
    // accepted and 1 is not.
    for (float draw : round.draws)
        if (!(draw >= 0 && draw < 1))
            return "a round's draws are values in [0, 1)";
    return {};
}

std::string fault_of(const game::ShotFired& shot)
{
    if (characters(shot.angle) > max_entry_text || characters(shot.velocity) > max_entry_text)
        return "a shot's angle and velocity are at most " + std::to_string(max_entry_text) + " characters each";
    return {};
}

std::string fault_of(const game::NewGame& new_game)
{
    return new_game.flight_step ? "New is never sent during a flight" : std::string();
}

} // namespace

std::string input_fault(const game::MatchInput& input)
{
    return std::visit([](const auto& i) { return fault_of(i); }, input);
}

QJsonObject input_object(const game::MatchInput& input)
{
    return std::visit(
        [](const auto& i) {
            if constexpr (std::is_same_v<std::decay_t<decltype(i)>, game::MatchBegins>)
                return QJsonObject{{"event", "begin"}};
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
    // Tests for the key and not its value, so even a null flight_step is refused. The words are
    // borrowed from fault_of to keep one wording for this fault.
    if (kind == QLatin1StringView("new") && object.contains("flight_step")) {
        error = fault_of(game::NewGame{0});
        return std::nullopt;
    }
    // A missing "event" also ends here, since an undefined value equals none of the names.
    if (kind != QLatin1StringView("round") && kind != QLatin1StringView("shot") && kind != QLatin1StringView("new")) {
        error = "no input the game sends (begin, round, shot or new)";
        return std::nullopt;
    }
    auto event = record::parse_event_object(object, error);
    if (!event)
        return std::nullopt;
    // Scores were turned away above.
    std::optional<game::MatchInput> input;
    // Moves the event from the file's variant into the input's; a ScoreTyped would leave input
    // empty.
    std::visit(
        [&input](auto&& e) {
            if constexpr (!std::is_same_v<std::decay_t<decltype(e)>, game::ScoreTyped>)
                input = std::move(e);
        },
        std::move(*event));
    if (!input)
        return std::nullopt;
    // Parsing followed the match file's rules; this adds the wire's bounds, such as the length of
    // a shot's texts. The assignment also clears error on success.
    error = input_fault(*input);
    return error.empty() ? input : std::nullopt;
}

} // namespace net
