#include "frame/format/pressure_format.h"

#include <cmath>

namespace peld {

namespace {

bool isBar(const std::optional<QString> &unit) { return unit == QStringLiteral("Bar"); }

} // namespace

std::optional<double> parsePressure(const QString &text)
{
    QString value = text.trimmed();
    value.replace(QLatin1Char(','), QLatin1Char('.'));
    if (value.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

std::optional<QString> validatePressure(const std::optional<QString> &text, const std::optional<QString> &unit)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    const std::optional<double> value = parsePressure(*text);
    if (!value)
        return QStringLiteral("Enter a number");
    const bool bar = isBar(unit);
    const double low = bar ? 0.1 : 1.0;
    const double high = bar ? 12.0 : 150.0;
    if (*value >= low && *value <= high)
        return std::nullopt;
    return bar ? QStringLiteral("Enter bar between 0.1 and 12") : QStringLiteral("Enter PSI between 1 and 150");
}

QString formatPressure(std::optional<double> value, const std::optional<QString> &unit)
{
    if (!value || !std::isfinite(*value))
        return QStringLiteral("-");
    QString number = QString::number(*value, 'f', 2);
    while (number.endsWith(QLatin1Char('0')))
        number.chop(1);
    if (number.endsWith(QLatin1Char('.')))
        number.chop(1);
    const QString shownUnit = isBar(unit) ? QStringLiteral("Bar") : QStringLiteral("PSI");
    return number + QLatin1Char(' ') + shownUnit;
}

} // namespace peld
