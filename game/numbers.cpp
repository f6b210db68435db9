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

// Steps through a text, optionally over blanks, tabs and line feeds
// between any two characters.
struct Cursor {
    std::string_view source;
    bool skip_inside;
    std::size_t pos = 0;

    void skip()
    {
        while (skip_inside && pos < source.size() && is_skipped(source[pos]))
            ++pos;
    }
    [[nodiscard]] char peek() const { return pos < source.size() ? source[pos] : '\0'; }
    void advance()
    {
        ++pos;
        skip();
    }
};

// The mantissa's digits, before or after the point. The decimal exponent of
// the leading digit is kept roughly: it tells an overflow from an underflow
// when the value is out of range.
void scan_digits(Cursor& at, NumberText& number, bool after_point, bool& seen_nonzero)
{
    while (is_digit(at.peek())) {
        const bool zero = at.peek() == '0';
        number.text += at.peek();
        number.has_digits = true;
        seen_nonzero = seen_nonzero || !zero;
        if (!after_point && seen_nonzero)
            ++number.magnitude;
        if (after_point && !seen_nonzero)
            --number.magnitude;
        at.advance();
    }
}

// An exponent counts only when at least one digit follows its letter.
void scan_exponent(Cursor& at, NumberText& number)
{
    if (at.peek() != 'e' && at.peek() != 'E')
        return;
    const std::size_t before_exponent = at.pos;
    std::string exponent = "e";
    at.advance();
    bool negative = false;
    if (at.peek() == '+' || at.peek() == '-') {
        negative = at.peek() == '-';
        exponent += at.peek();
        at.advance();
    }
    long value = 0;
    bool exponent_digits = false;
    while (is_digit(at.peek())) {
        exponent += at.peek();
        value = std::min(value * 10 + (at.peek() - '0'), 1'000'000L);
        exponent_digits = true;
        at.advance();
    }
    if (!exponent_digits) {
        at.pos = before_exponent;
        return;
    }
    number.text += exponent;
    number.magnitude += static_cast<int>(negative ? -value : value);
    number.end = at.pos;
}

// Reads a number from the start of `source`. With `skip_inside`, blanks,
// tabs and line feeds between any two characters are stepped over.
NumberText scan_number(std::string_view source, bool skip_inside)
{
    NumberText number;
    Cursor at{source, skip_inside};
    at.skip();
    if (at.peek() == '+' || at.peek() == '-') {
        if (at.peek() == '-')
            number.text += '-';
        at.advance();
    }
    bool seen_nonzero = false;
    scan_digits(at, number, false, seen_nonzero);
    if (at.peek() == '.') {
        number.text += '.';
        at.advance();
        scan_digits(at, number, true, seen_nonzero);
    }
    number.all_zero = !seen_nonzero;
    number.end = at.pos;
    if (!number.has_digits) {
        number.magnitude = 0;
        return number;
    }
    scan_exponent(at, number);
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
