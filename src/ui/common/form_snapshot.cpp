#include "ui/common/form_snapshot.h"

#include "ui/common/date_field.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace peld {

namespace {

// The line edits inside drop-downs and spin boxes are theirs, not fields of their own.
bool partOfAnotherControl(const QWidget *w)
{
    const QWidget *parent = w->parentWidget();
    return qobject_cast<const QComboBox *>(parent) || qobject_cast<const QAbstractSpinBox *>(parent);
}

} // namespace

QStringList formSnapshot(const QWidget *form)
{
    QStringList values;
    for (const QWidget *w : form->findChildren<QWidget *>()) {
        if (const auto *field = qobject_cast<const DateField *>(w))
            values << (field->value() ? field->value()->toString(Qt::ISODate) : QStringLiteral("-"));
        else if (const auto *line = qobject_cast<const QLineEdit *>(w)) {
            if (!partOfAnotherControl(line))
                values << line->text();
        } else if (const auto *plain = qobject_cast<const QPlainTextEdit *>(w))
            values << plain->toPlainText();
        else if (const auto *rich = qobject_cast<const QTextEdit *>(w))
            values << rich->toPlainText();
        else if (const auto *box = qobject_cast<const QComboBox *>(w))
            values << QString::number(box->currentIndex()) + QLatin1Char(':') + box->currentText();
        else if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(w))
            values << spin->text();
        else if (const auto *button = qobject_cast<const QAbstractButton *>(w)) {
            if (button->isCheckable())
                values << (button->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        }
    }
    return values;
}

} // namespace peld
