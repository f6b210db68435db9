// The number rules under any text a player can type and any double:
//   - the lenient and the strict reading never crash, and wherever the
//     strict one accepts, the two agree to the bit (or are both NaN);
//   - where the strict one accepts, the value is the correctly rounded
//     decimal value, as the C library reads it (a subnormal may read as 0);
//   - number_text writes plain text that reads back, leniently and
//     strictly, to the value within 15 significant digits;
//   - the 16- and 32-bit roundings are defined for every input they take.
//
// Input: the whole input is the text; its first 8 bytes, when there are
// that many, are also a double's bit pattern.

#include "game/numbers.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void fail(const char* what, std::string_view text)
{
    std::fprintf(stderr, "zwack fuzz: %s: \"%.*s\"\n", what, static_cast<int>(text.size()), text.data());
    std::abort();
}

bool same(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// The strictly accepted text without the blanks and tabs around it.
std::string trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

void check_readings(std::string_view text)
{
    const double lenient = game::read_lenient(text);
    const auto strict = game::read_strict(text);
    if (!strict)
        return;
    if (!same(*strict, lenient))
        fail("the strict reading differs from the lenient one", text);

    const std::string core = trimmed(text);
    if (core.find('\0') != std::string::npos)
        fail("the strict reading accepted a NUL", text);
    char* end = nullptr;
    const double reference = std::strtod(core.c_str(), &end);
    if (end != core.c_str() + core.size())
        fail("the strict reading accepted what is no decimal number", text);
    const bool underflow = std::fabs(reference) < DBL_MIN;
    if (!same(*strict, reference) && !(underflow && *strict == 0))
        fail("the strict reading is not the decimal value", text);
}

// 15 significant digits put the value within half a unit of the 15th digit;
// reading back rounds once more, by half an ulp.
constexpr double digits15_error = 5.2e-15;
// The largest double rounds up to 1.79769313486232E+308, which reads back
// as an infinity.
constexpr double rounds_past_max = 1.797693134862315e308;

void check_number_text(double v)
{
    const std::string t = game::number_text(v);
    if (std::isnan(v)) {
        if (t != "NaN")
            fail("NaN not written as NaN", t);
        return;
    }
    if (std::isinf(v)) {
        if (t != (v > 0 ? "Infinity" : "-Infinity"))
            fail("an infinity not written as Infinity", t);
        return;
    }
    if (t.empty() || t.find_first_not_of("0123456789.-+E") != std::string::npos)
        fail("number_text wrote other than a plain number", t);

    const std::string mantissa = t.substr(0, t.find('E'));
    if (mantissa.find('.') != std::string::npos && (mantissa.back() == '0' || mantissa.back() == '.'))
        fail("number_text left trailing zeros", t);
    int digits = 0;
    bool leading = true;
    for (char c : mantissa) {
        if (c == '0' && leading)
            continue;
        if (c >= '0' && c <= '9') {
            leading = false;
            ++digits;
        }
    }
    if (digits > 15)
        fail("number_text wrote more than 15 significant digits", t);
    if (v == std::trunc(v) && std::fabs(v) < 999999999999999.5 && t.find_first_of(".E") != std::string::npos)
        fail("a whole number below 1E+15 written with a point or an exponent", t);

    const double back = game::read_lenient(t);
    const auto strict = game::read_strict(t);
    if (!strict || !same(*strict, back))
        fail("number_text's output does not read back strictly", t);
    if (std::isinf(back)) {
        if (std::fabs(v) < rounds_past_max || std::signbit(back) != std::signbit(v))
            fail("number_text's output reads back as an infinity", t);
        return;
    }
    if (std::fabs(back - v) > digits15_error * std::fabs(v) + DBL_TRUE_MIN)
        fail("number_text's output reads back to another value", t);
}

void check_rounding(double v)
{
    const std::int32_t r32 = game::round32(v);
    if (std::isnan(v) && r32 != 0)
        fail("round32 of NaN is not 0", game::number_text(v));
    if (!game::fits16(v))
        return;
    const std::int16_t r16 = game::round16(v);
    if (std::fabs(r16 - v) > 0.5)
        fail("round16 is not the nearest whole number", game::number_text(v));
    if (r32 != r16)
        fail("round32 and round16 disagree", game::number_text(v));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check_readings(text);
    const double lenient = game::read_lenient(text);
    check_number_text(lenient);
    check_rounding(lenient);
    if (size >= sizeof(double)) {
        double bits;
        std::memcpy(&bits, data, sizeof bits);
        check_number_text(bits);
        check_rounding(bits);
    }
    return 0;
}
