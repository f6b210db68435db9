#pragma once
// What the game core takes from C++20's library and emscripten 3.1.6's
// libc++ (version 13) does not have yet: std::bit_cast, and std::from_chars
// and std::to_chars for double. Included ahead of every file of the core in
// the web build only; a newer libc++ brings its own and this adds nothing.
//
// Both conversions go through the C library, which is exact in the "C"
// locale, the only one a web module has: printf's "%.*g" is what to_chars
// with a precision is defined as, and strtod rounds correctly. from_chars
// reports out of range where the value overflows or comes out zero, as the
// desktop's library does.

#include <charconv>
#include <version>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace std {

#ifndef __cpp_lib_bit_cast
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept
{
    return __builtin_bit_cast(To, from);
}
#endif

inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general)
{
    // from_chars takes no blank and no plus sign where strtod would.
    if (first == last || *first == ' ' || *first == '+' || (*first >= '\t' && *first <= '\r'))
        return {first, errc::invalid_argument};
    const string text(first, last);
    char* end = nullptr;
    errno = 0;
    const double read = strtod(text.c_str(), &end);
    if (end == text.c_str())
        return {first, errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (isinf(read) || (read == 0.0 && errno == ERANGE))
        return {stop, errc::result_out_of_range};
    value = read;
    return {stop, errc{}};
}

inline to_chars_result to_chars(char* first, char* last, double value, chars_format format, int precision)
{
    const char* pattern = format == chars_format::general ? "%.*g" : format == chars_format::fixed ? "%.*f" : "%.*e";
    const int size = snprintf(nullptr, 0, pattern, precision, value);
    if (size < 0 || size >= last - first + 1) {
        if (size < 0 || size > last - first)
            return {last, errc::value_too_large};
    }
    string text(static_cast<size_t>(size) + 1, '\0');
    snprintf(text.data(), text.size(), pattern, precision, value);
    for (int n = 0; n < size; ++n)
        first[n] = text[static_cast<size_t>(n)];
    return {first + size, errc{}};
}

} // namespace std

#endif
