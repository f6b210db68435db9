/*
 * Scans the input once and counts its digits; the count alone tells a finished code from one still
 * being typed.
 */
#include "ui/pairing_code_validator.h"

namespace ui {

namespace {

constexpr int code_digits = 6;
constexpr int space_after = 3;

bool is_digit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

QValidator::State PairingCodeValidator::validate(QString& input, int& /*position*/) const
{
    int digits = 0;
    for (qsizetype i = 0; i < input.size(); ++i) {
        const QChar c = input.at(i);
        // A seventh digit drops through to Invalid. The space passes only at index 3, so "123 " is
        // Intermediate while "12 3" is Invalid.
        if (is_digit(c) && digits < code_digits)
            ++digits;
        else if (c == u' ' && digits == space_after && i == space_after)
            continue;
        else
            return Invalid;
    }
    return digits == code_digits ? Acceptable : Intermediate;
}

std::optional<QString> pairing_code_digits(const QString& input)
{
    QString copy = input;
    int position = 0;
    if (PairingCodeValidator().validate(copy, position) != QValidator::Acceptable)
        return std::nullopt;
    copy.remove(u' ');
    return copy;
}

} // namespace ui
