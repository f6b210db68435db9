/*
 * Reads typed values out of a JSON object and keeps the first fault in m_error, so a caller can
 * read all its fields in a row and ask ok() once at the end.
 */
#include "net/wire_fields.h"

#include "net/wire_input.h"
#include "net/wire_values.h"

#include <cmath>

namespace net {

void Fields::refuse(std::string why)
{
    if (m_error.empty())
        m_error = std::move(why);
}

std::string Fields::text(const char* name)
{
    // A missing field gives an undefined value, which fails the type test like a wrong type does.
    const QJsonValue value = m_object.value(QLatin1StringView(name));
    if (!value.isString()) {
        refuse(std::string(name) + " is not a string");
        return {};
    }
    return ok() ? value.toString().toStdString() : std::string();
}

std::int64_t Fields::number(const char* name, std::int64_t limit)
{
    const QJsonValue value = m_object.value(QLatin1StringView(name));
    // -1 stands for a missing or non-numeric field and fails the range test below, so one message
    // covers each case, 1.5 included.
    const double n = value.isDouble() ? value.toDouble() : -1;
    if (!(n >= 0 && n <= static_cast<double>(limit) && std::floor(n) == n)) {
        refuse(std::string(name) + " is not a whole number from 0 to " + std::to_string(limit));
        return 0;
    }
    return ok() ? static_cast<std::int64_t>(n) : 0;
}

std::uint64_t Fields::hex64(const char* name)
{
    const std::string digits = text(name);
    if (!ok())
        return 0;
    if (!is_lower_hex(digits, 16)) {
        refuse(std::string(name) + " is not 16 lower-case hexadecimal digits");
        return 0;
    }
    // Cannot throw: the 16 digits are checked, and even sixteen f's fit in 64 bits.
    return std::stoull(digits, nullptr, 16);
}

game::MatchInput Fields::input(const char* name)
{
    std::string why;
    auto input = parse_input_object(m_object.value(QLatin1StringView(name)), why);
    if (!input) {
        refuse(std::move(why));
        return {};
    }
    return ok() ? std::move(*input) : game::MatchInput{};
}

} // namespace net
