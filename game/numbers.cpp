#include "game/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace game {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The characters the lenient reading steps over wherever they stand.
bool is_skipped(char c) { return c == ' ' || c == '\t' || c == '\n'; }

bool is_surrounding_blank(char c) { return c == ' ' || c == '\t'; }

// A number written as [sign] digits [. digits] [e [sign] digits], gathered
// without the characters between its parts.
struct NumberText {
    std::string text;     // what from_chars reads
    bool has_digits = false;
    bool all_zero = true; // every mantissa digit is 0
    int magnitude = 0;    // rough decimal exponent, for out-of-range results
    std::size_t end = 0;  // where the number stops in the source
};

// Reads a number from the start of `source`. With `skip_inside`, blanks,
// tabs and line feeds between any two characters are stepped over.
NumberText scan_number(std::string_view source, bool skip_inside)
{
    NumberText number;
    std::size_t pos = 0;
    auto skip = [&] {
        while (skip_inside && pos < source.size() && is_skipped(source[pos]))
            ++pos;
    };
    auto peek = [&]() -> char { return pos < source.size() ? source[pos] : '\0'; };

    skip();
    if (peek() == '+' || peek() == '-') {
        if (peek() == '-')
            number.text += '-';
        ++pos;
        skip();
    }
    // The decimal exponent of the leading digit, roughly: it tells an
    // overflow from an underflow when the value is out of range.
    int magnitude = 0;
    bool seen_nonzero = false;
    auto digits = [&](bool after_point) {
        while (is_digit(peek())) {
            const bool zero = peek() == '0';
            number.text += peek();
            number.has_digits = true;
            seen_nonzero = seen_nonzero || !zero;
            if (!after_point && seen_nonzero)
                ++magnitude;
            if (after_point && !seen_nonzero)
                --magnitude;
            ++pos;
            skip();
        }
    };
    digits(false);
    if (peek() == '.') {
        number.text += '.';
        ++pos;
        skip();
        digits(true);
    }
    number.all_zero = !seen_nonzero;
    number.end = pos;
    if (!number.has_digits)
        return number;
    number.magnitude = magnitude;

    // An exponent counts only when at least one digit follows its letter.
    if (peek() == 'e' || peek() == 'E') {
        const std::size_t before_exponent = pos;
        std::string exponent = "e";
        ++pos;
        skip();
        bool negative = false;
        if (peek() == '+' || peek() == '-') {
            negative = peek() == '-';
            exponent += peek();
            ++pos;
            skip();
        }
        long value = 0;
        bool exponent_digits = false;
        while (is_digit(peek())) {
            exponent += peek();
            value = std::min(value * 10 + (peek() - '0'), 1'000'000L);
            exponent_digits = true;
            ++pos;
            skip();
        }
        if (exponent_digits) {
            number.text += exponent;
            number.magnitude += static_cast<int>(negative ? -value : value);
            number.end = pos;
        } else {
            pos = before_exponent;
        }
    }
    return number;
}

double value_of(const NumberText& number)
{
    if (!number.has_digits)
        return 0.0;
    const bool negative = number.text.front() == '-';
    if (number.all_zero)
        return negative ? -0.0 : 0.0;
    double value = 0.0;
    const char* first = number.text.data();
    const char* last = first + number.text.size();
    const auto result = std::from_chars(first, last, value);
    if (result.ec == std::errc::result_out_of_range) {
        const double magnitude = number.magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        return negative ? -magnitude : magnitude;
    }
    return value;
}

} // namespace

std::int16_t round16(double v)
{
    return static_cast<std::int16_t>(std::nearbyint(v));
}

bool fits16(double v)
{
    const double rounded = std::nearbyint(v);
    return rounded >= std::numeric_limits<std::int16_t>::min()
        && rounded <= std::numeric_limits<std::int16_t>::max();
}

std::int32_t round32(double v)
{
    const double rounded = std::nearbyint(v);
    if (std::isnan(rounded))
        return 0;
    constexpr double low = std::numeric_limits<std::int32_t>::min();
    constexpr double high = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(rounded, low, high));
}

double read_lenient(std::string_view text)
{
    return value_of(scan_number(text, true));
}

std::optional<double> read_strict(std::string_view text)
{
    const auto first = std::find_if_not(text.begin(), text.end(), is_surrounding_blank);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), is_surrounding_blank).base();
    if (first >= last)
        return std::nullopt;
    const std::string_view core(&*first, static_cast<std::size_t>(last - first));
    const NumberText number = scan_number(core, false);
    if (!number.has_digits || number.end != core.size())
        return std::nullopt;
    return read_lenient(core);
}

std::string number_text(double v)
{
    if (std::isnan(v))
        return "NaN";
    if (std::isinf(v))
        return v > 0 ? "Infinity" : "-Infinity";
    if (v == 0.0)
        return "0";
    // Not printf: the window toolkit sets the user's locale, and a score
    // must not come out as "1,5".
    char buffer[40];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 15);
    std::string text(buffer, result.ptr);
    std::replace(text.begin(), text.end(), 'e', 'E');
    return text;
}

} // namespace game
