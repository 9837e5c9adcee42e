#pragma once

#include <QString>

class QLineEdit;

namespace peld {

class FormField;

// The odometer reading of a service record or a fill-up: digits only, and no more than
// `maxMileageDigits` of them, so that a long reading is refused rather than lost on its
// way to a number.
inline constexpr int maxMileageDigits = 7;

// The reading's editor, named `objectName`.
QLineEdit *mileageEditor(const QString &objectName);
// Its field, labelled `label`, with the check of its length.
FormField *mileageField(const QString &label, QLineEdit *editor);

} // namespace peld
