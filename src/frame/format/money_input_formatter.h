#pragma once

#include "frame/format/text_edit_value.h"

#include <QValidator>

#include <optional>

namespace peld {

// Input filter of money fields: "," becomes "."; anything but digits with at most one
// point and at most two digits after it is refused, so the field keeps its previous
// text. Such fields never hold a symbol, a sign or grouping.
class MoneyInputFormatter final : public QValidator {
    Q_OBJECT

public:
    explicit MoneyInputFormatter(QObject *parent = nullptr) : QValidator(parent) {}

    // The new text as the field should hold it, or nothing when the change is refused.
    static std::optional<QString> accepted(const QString &text);

    // The value to show after a change: the new value with its text rewritten, or the
    // old value unchanged when the change is refused.
    static TextEditValue formatEditUpdate(const TextEditValue &oldValue, const TextEditValue &newValue);

    // Rewrites `input`; a refused text is Invalid, which makes the field undo the change.
    State validate(QString &input, int &pos) const override;
};

} // namespace peld
