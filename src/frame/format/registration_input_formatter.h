#pragma once

#include "frame/format/text_edit_value.h"

#include <QValidator>

namespace peld {

// Input filter of registration fields: the text is cleaned as liveRegistration does on
// every change and the cursor stays after the same typed characters.
class RegistrationInputFormatter final : public QValidator {
    Q_OBJECT

public:
    explicit RegistrationInputFormatter(QObject *parent = nullptr) : QValidator(parent) {}

    // The value to show after a change; the old value is not needed.
    static TextEditValue formatEditUpdate(const TextEditValue &oldValue, const TextEditValue &newValue);

    // Rewrites `input` and `pos`; always acceptable (the field's validator judges it).
    State validate(QString &input, int &pos) const override;
};

} // namespace peld
