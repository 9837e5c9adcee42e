#include "store/email_check.h"

#include <QRegularExpression>

namespace peld {

bool isPlausibleEmail(const QString &text)
{
    // Unicode properties, so that no-break, em and ideographic spaces count as white space.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[^@\\s]+@[^@\\s]+\\.[^@\\s]+")),
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(text.trimmed()).hasMatch();
}

} // namespace peld
