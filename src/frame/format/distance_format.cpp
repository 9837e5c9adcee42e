#include "frame/format/distance_format.h"

#include "core/number_format.h"
#include "core/rounding.h"

#include <QRegularExpression>

namespace peld {

namespace {

QString unitWord(DistanceUnit unit) { return unit == DistanceUnit::km ? QStringLiteral("km") : QStringLiteral("miles"); }

} // namespace

qint64 milesToDisplay(qint64 miles, DistanceUnit unit)
{
    if (unit == DistanceUnit::miles)
        return miles;
    return roundHalfAway(static_cast<double>(miles) * kilometresPerMile);
}

qint64 displayToMiles(qint64 value, DistanceUnit unit)
{
    if (unit == DistanceUnit::miles)
        return value;
    return roundHalfAway(static_cast<double>(value) / kilometresPerMile);
}

std::optional<qint64> parseDistanceToMiles(const QString &text, DistanceUnit unit)
{
    static const QRegularExpression wholeNumber(QRegularExpression::anchoredPattern(QStringLiteral("[+-]?[0-9]+")));
    const QString trimmed = text.trimmed();
    if (!wholeNumber.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    if (!ok)
        return std::nullopt; // beyond the range of a whole number
    return displayToMiles(value, unit);
}

std::optional<QString> milesToFieldText(std::optional<qint64> miles, DistanceUnit unit)
{
    if (!miles)
        return std::nullopt;
    return QString::number(milesToDisplay(*miles, unit));
}

QString formatDistance(qint64 miles, DistanceUnit unit)
{
    return formatGrouped(milesToDisplay(miles, unit)) + QLatin1Char(' ') + unitWord(unit);
}

QString formatDistanceShort(qint64 miles, DistanceUnit unit)
{
    return QString::number(milesToDisplay(miles, unit))
           + (unit == DistanceUnit::km ? QStringLiteral(" km") : QStringLiteral(" mi"));
}

} // namespace peld
