#pragma once

#include <QDateTime>
#include <QString>

#include <optional>
#include <variant>

namespace peld {

// One value as the database holds it: NULL, INTEGER, REAL or TEXT.
using SqlValue = std::variant<std::monostate, qint64, double, QString>;

inline bool isSqlNull(const SqlValue &value) { return std::holds_alternative<std::monostate>(value); }

// The text form used in messages and tests: NULL, the number, or the text in quotes.
QString sqlValueText(const SqlValue &value);

// Reading a stored value as one kind, with the engine's own conversions between kinds.
qint64 sqlToInteger(const SqlValue &value);
double sqlToReal(const SqlValue &value);
QString sqlToText(const SqlValue &value);

// How each in-memory type is written. A flag is 1 or 0; an instant is whole seconds since
// the epoch, its milliseconds truncated toward zero (also before the epoch); an invalid
// instant counts as NULL.
inline SqlValue toSqlValue(const QString &value) { return value; }
inline SqlValue toSqlValue(const char *value) { return QString::fromUtf8(value); }
inline SqlValue toSqlValue(qint64 value) { return value; }
inline SqlValue toSqlValue(int value) { return qint64(value); }
inline SqlValue toSqlValue(double value) { return value; }
inline SqlValue toSqlValue(bool value) { return qint64(value ? 1 : 0); }
inline SqlValue toSqlValue(const QDateTime &value)
{
    if (!value.isValid())
        return {};
    return qint64(value.toMSecsSinceEpoch() / 1000);
}
inline SqlValue toSqlValue(std::nullopt_t) { return {}; }
template <typename T>
SqlValue toSqlValue(const std::optional<T> &value)
{
    return value ? toSqlValue(*value) : SqlValue{};
}

// How a stored, non-NULL value is read back as each in-memory type. A flag is false for 0
// and true for anything else; an instant is the moment of those seconds, in UTC.
template <typename T>
T fromSqlValue(const SqlValue &value);
template <>
inline QString fromSqlValue<QString>(const SqlValue &value)
{
    return sqlToText(value);
}
template <>
inline qint64 fromSqlValue<qint64>(const SqlValue &value)
{
    return sqlToInteger(value);
}
template <>
inline double fromSqlValue<double>(const SqlValue &value)
{
    return sqlToReal(value);
}
template <>
inline bool fromSqlValue<bool>(const SqlValue &value)
{
    return sqlToInteger(value) != 0;
}
template <>
inline QDateTime fromSqlValue<QDateTime>(const SqlValue &value)
{
    return QDateTime::fromMSecsSinceEpoch(sqlToInteger(value) * 1000, Qt::UTC);
}

} // namespace peld
