#include "store/sql_value.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace peld {

namespace {

QString realText(double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); }

// 2^63: the first double above the 64-bit range (every double below it converts exactly).
constexpr double kIntegerLimit = 9223372036854775808.0;

template <typename T>
SqlRead<T> fails(const char *problem)
{
    return {std::nullopt, QString::fromLatin1(problem)};
}

// A whole number as stored: an INTEGER, or a REAL that holds one inside the 64-bit range.
SqlRead<qint64> wholeNumber(const SqlValue &value, const char *kindName)
{
    if (const auto *i = std::get_if<qint64>(&value))
        return {*i, {}};
    if (const auto *d = std::get_if<double>(&value)) {
        if (!std::isfinite(*d))
            return fails<qint64>("not a finite number");
        if (*d < -kIntegerLimit || *d >= kIntegerLimit)
            return {std::nullopt, QStringLiteral("out of range for %1").arg(QLatin1String(kindName))};
        if (std::trunc(*d) != *d)
            return {std::nullopt, QStringLiteral("not %1").arg(QLatin1String(kindName))};
        return {qint64(*d), {}};
    }
    if (std::holds_alternative<QString>(value))
        return {std::nullopt, QStringLiteral("text, not %1").arg(QLatin1String(kindName))};
    return fails<qint64>("NULL");
}

} // namespace

QString sqlValueText(const SqlValue &value)
{
    struct {
        QString operator()(std::monostate) const { return QStringLiteral("NULL"); }
        QString operator()(qint64 v) const { return QString::number(v); }
        QString operator()(double v) const { return realText(v); }
        QString operator()(const QString &v) const { return u'\'' + v + u'\''; }
    } visitor;
    return std::visit(visitor, value);
}

QString sqlToText(const SqlValue &value)
{
    struct {
        QString operator()(std::monostate) const { return {}; }
        QString operator()(qint64 v) const { return QString::number(v); }
        QString operator()(double v) const { return realText(v); }
        QString operator()(const QString &v) const { return v; }
    } visitor;
    return std::visit(visitor, value);
}

template <>
SqlRead<QString> fromSqlValue<QString>(const SqlValue &value)
{
    if (const auto *d = std::get_if<double>(&value); d && !std::isfinite(*d))
        return fails<QString>("not a finite number");
    return {sqlToText(value), {}};
}

template <>
SqlRead<qint64> fromSqlValue<qint64>(const SqlValue &value)
{
    return wholeNumber(value, "a whole number");
}

template <>
SqlRead<double> fromSqlValue<double>(const SqlValue &value)
{
    if (const auto *i = std::get_if<qint64>(&value))
        return {double(*i), {}};
    if (const auto *d = std::get_if<double>(&value)) {
        if (!std::isfinite(*d))
            return fails<double>("not a finite number");
        return {*d, {}};
    }
    if (std::holds_alternative<QString>(value))
        return fails<double>("text, not a number");
    return fails<double>("NULL");
}

template <>
SqlRead<bool> fromSqlValue<bool>(const SqlValue &value)
{
    if (const auto *i = std::get_if<qint64>(&value))
        return {*i != 0, {}};
    if (const auto *d = std::get_if<double>(&value))
        return {*d != 0, {}};
    if (std::holds_alternative<QString>(value))
        return {true, {}};
    return fails<bool>("NULL");
}

template <>
SqlRead<QDateTime> fromSqlValue<QDateTime>(const SqlValue &value)
{
    const SqlRead<qint64> seconds = wholeNumber(value, "an instant (whole seconds since 1970)");
    if (!seconds.value)
        return {std::nullopt, seconds.problem};
    constexpr qint64 limit = std::numeric_limits<qint64>::max() / 1000;
    if (*seconds.value > limit || *seconds.value < -limit)
        return fails<QDateTime>("out of range for an instant");
    return {QDateTime::fromMSecsSinceEpoch(*seconds.value * 1000, Qt::UTC), {}};
}

} // namespace peld
