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

// The text of any stored value, with the engine's own spelling of numbers (for our own
// raw selects; records read their text columns through fromSqlValue).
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

// How a stored, non-NULL value is read back as each in-memory type: the value, or why it
// cannot be (the end of a sentence, "text, not a whole number"). A value of the wrong kind
// never reads as 0:
// - text: TEXT as it is, a number as its text;
// - whole number: an INTEGER, or a REAL without fraction inside the 64-bit range;
// - decimal number: a finite REAL or an INTEGER;
// - flag: false for 0 and true for any other value;
// - instant: whole seconds since the epoch whose milliseconds fit in 64 bits, in UTC.
// TEXT in a number or instant column and a non-finite REAL anywhere fail.
template <typename T>
struct SqlRead {
    std::optional<T> value;
    QString problem;
};

template <typename T>
SqlRead<T> fromSqlValue(const SqlValue &value);
template <>
SqlRead<QString> fromSqlValue<QString>(const SqlValue &value);
template <>
SqlRead<qint64> fromSqlValue<qint64>(const SqlValue &value);
template <>
SqlRead<double> fromSqlValue<double>(const SqlValue &value);
template <>
SqlRead<bool> fromSqlValue<bool>(const SqlValue &value);
template <>
SqlRead<QDateTime> fromSqlValue<QDateTime>(const SqlValue &value);

} // namespace peld
