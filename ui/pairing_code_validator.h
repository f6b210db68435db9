#pragma once
// What the pairing code field takes: the six digits the host shows, typed
// as they are or as shown there, "123 456".

#include <QValidator>

#include <optional>

namespace ui {

class PairingCodeValidator final : public QValidator {
public:
    using QValidator::QValidator;

    // Acceptable: six digits, with at most one space after the third.
    // Intermediate: the start of that. Invalid: anything else.
    State validate(QString& input, int& position) const override;
};

// The six digits of an acceptable code, without the space.
std::optional<QString> pairing_code_digits(const QString& input);

} // namespace ui
