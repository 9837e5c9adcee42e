#include "frame/format/registration_format.h"

#include <QRegularExpression>

namespace peld {

QString liveRegistration(const QString &text)
{
    static const QRegularExpression notAllowed(QStringLiteral("[^A-Za-z0-9 ]"));
    static const QRegularExpression spaceRun(QStringLiteral(" {2,}"));
    QString result = text;
    result.remove(notAllowed);
    result = result.toUpper();
    result.replace(spaceRun, QStringLiteral(" "));
    return result;
}

QString cleanRegistration(const QString &text) { return liveRegistration(text).trimmed(); }

bool isValidRegistration(const QString &text)
{
    static const QRegularExpression allowed(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9 ]+")));
    static const QRegularExpression letterOrDigit(QStringLiteral("[A-Za-z0-9]"));
    const QString trimmed = text.trimmed();
    return !trimmed.isEmpty() && allowed.match(trimmed).hasMatch() && letterOrDigit.match(trimmed).hasMatch();
}

bool hasRegistration(const QString &text) { return !text.trimmed().isEmpty(); }

QString regOrNoReg(const QString &text)
{
    return hasRegistration(text) ? text.trimmed() : QStringLiteral("No reg.");
}

bool startsUnknown(const std::optional<QString> &stored) { return stored && stored->trimmed().isEmpty(); }

std::optional<QString> registrationProblem(const std::optional<QString> &text, bool unknown)
{
    if (unknown)
        return std::nullopt;
    const QString value = text.value_or(QString());
    if (value.trimmed().isEmpty())
        return QStringLiteral("Required");
    if (!isValidRegistration(value))
        return QStringLiteral("Letters and numbers only (one space is fine)");
    return std::nullopt;
}

QString registrationToSave(const QString &text, bool unknown)
{
    return unknown ? QString(QLatin1String("")) : cleanRegistration(text);
}

} // namespace peld
