#include "ui/common/record_text.h"

#include <QAbstractButton>
#include <QWidget>
#include <QTextDocument>

namespace peld {

QString plainToolTip(const QString &text)
{
    // Qt takes a text for markup only when it holds a "<" or an entity ("&lt;"); any other
    // text already shows as it is.
    if (!text.contains(QLatin1Char('<')) && !text.contains(QLatin1Char('&')))
        return text;
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

QString mnemonicSafe(const QString &text)
{
    QString doubled = text;
    return doubled.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

void setPlainToolTip(QWidget *widget, const QString &text)
{
    widget->setToolTip(plainToolTip(text));
    widget->setAccessibleDescription(text);
}

void setPlainButtonText(QAbstractButton *button, const QString &text)
{
    button->setText(mnemonicSafe(text));
    button->setAccessibleName(text);
}

} // namespace peld
