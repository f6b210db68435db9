#pragma once
// Reading a message's fields out of its JSON object by type: the first
// field missing or of the wrong type is the reason the line is refused,
// and the fields read after it come back empty.

#include "game/match_input.h"
#include "net/wire_values.h"

#include <QJsonObject>

#include <cstdint>
#include <string>

namespace net {

class Fields {
public:
    explicit Fields(const QJsonObject& object) : m_object(object) {}

    [[nodiscard]] bool ok() const { return m_error.empty(); }
    [[nodiscard]] const std::string& error() const { return m_error; }
    // Notes a fault found in a field that was read.
    void refuse(std::string why);

    [[nodiscard]] bool has(const char* name) const { return m_object.contains(QLatin1StringView(name)); }
    [[nodiscard]] std::string text(const char* name);
    // A whole number from 0 to `limit`, which is below wire_int_limit.
    [[nodiscard]] std::int64_t number(const char* name, std::int64_t limit = wire_int_limit - 1);
    // Sixteen lower-case hexadecimal digits.
    [[nodiscard]] std::uint64_t hex64(const char* name);
    // Refused with the input's own fault, the field being the message's only object.
    [[nodiscard]] game::MatchInput input(const char* name);

private:
    const QJsonObject& m_object;
    std::string m_error;
};

} // namespace net
