/*
 * Draws the secrets of a pairing from the system's random source and checks the code a player
 * types. Codes stay text throughout, so leading zeros count.
 */
#include "net/pairing_code.h"

#include <QByteArray>
#include <QRandomGenerator>

#include <array>
#include <cstdio>

namespace net {

std::string draw_pairing_code()
{
    // bounded() draws without the bias of a plain modulo.
    const quint32 code = QRandomGenerator::system()->bounded(1'000'000U);
    std::array<char, pairing_code_digits + 1> text{};
    // Pads with zeros on the left, so 42 becomes "000042"; the array's seventh char holds the
    // terminator.
    std::snprintf(text.data(), text.size(), "%06u", static_cast<unsigned>(code));
    return text.data();
}

std::optional<std::string> typed_pairing_code(std::string_view typed)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!typed.empty() && blank(typed.front()))
        typed.remove_prefix(1);
    while (!typed.empty() && blank(typed.back()))
        typed.remove_suffix(1);
    // Checked after trimming: " 012345 " passes, while "012 345" has seven characters and fails.
    if (typed.size() != pairing_code_digits)
        return std::nullopt;
    for (char c : typed)
        if (c < '0' || c > '9')
            return std::nullopt;
    return std::string(typed);
}

std::string draw_nonce()
{
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray bytes(reinterpret_cast<const char*>(words.data()), sizeof words);
    return bytes.toHex().toStdString();
}

} // namespace net
