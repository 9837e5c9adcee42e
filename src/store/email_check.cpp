#include "store/email_check.h"

#include <QRegularExpression>

namespace peld {

bool isPlausibleEmail(const QString &text)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[^@\\s]+@[^@\\s]+\\.[^@\\s]+")));
    return pattern.match(text.trimmed()).hasMatch();
}

} // namespace peld
