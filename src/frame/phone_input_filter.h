#pragma once

#include <QValidator>

#include <optional>

namespace peld {

// Input filter of phone fields: only the digits 0-9, "+", "(", ")", "-" and spaces stay;
// anything else is dropped as it is typed or pasted, so a pasted "Tel: 0800 123 456"
// keeps its number. The cursor stays after the characters it followed.
class PhoneInputFilter final : public QValidator {
    Q_OBJECT

public:
    explicit PhoneInputFilter(QObject *parent = nullptr) : QValidator(parent) {}

    static bool isAccepted(QChar c);
    State validate(QString &input, int &pos) const override;
};

// The check of a phone field: a blank text gives `blankProblem` (nothing when the field
// is optional); otherwise at least five digits must be in it, else "Enter a phone number".
std::optional<QString> phoneProblem(const QString &text, const std::optional<QString> &blankProblem = std::nullopt);

} // namespace peld
