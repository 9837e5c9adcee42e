#include "ui/vehicles/mileage_field.h"

#include "ui/kit/form_field.h"

#include <QCoreApplication>
#include <QLineEdit>

namespace peld {

QLineEdit *mileageEditor(const QString &objectName)
{
    QLineEdit *edit = digitsEditor();
    edit->setObjectName(objectName);
    return edit;
}

FormField *mileageField(const QString &label, QLineEdit *editor)
{
    auto *field = new FormField(label, editor);
    field->setCheck([editor]() -> std::optional<QString> {
        if (editor->text().trimmed().size() > maxMileageDigits)
            return QCoreApplication::translate("peld::MileageField", "Enter a mileage of up to %1 digits")
                .arg(maxMileageDigits);
        return std::nullopt;
    });
    return field;
}

} // namespace peld
