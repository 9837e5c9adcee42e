#include "core/number_format.h"

#include "core/rounding.h"

#include <QLocale>

#include <cmath>

namespace peld {

namespace {

const QLocale &british()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedKingdom);
    return locale;
}

} // namespace

QString formatGrouped(qint64 value) { return british().toString(qlonglong(value)); }

QString formatGrouped(quint64 value) { return british().toString(qulonglong(value)); }

QString formatPlainNumber(double value)
{
    if (!std::isfinite(value))
        return british().toString(value);
    const double rounded = roundHalfAway(value, 3);
    QString text = british().toString(rounded == 0.0 ? 0.0 : rounded, 'f', 3);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

} // namespace peld
