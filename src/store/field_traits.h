#pragma once

#include "store/column_info.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QJsonValue>
#include <QLocale>
#include <QString>
#include <QVariant>

#include <optional>
#include <type_traits>

namespace peld {

// How each in-memory value type of a record field is shown, compared, hashed and turned
// into and out of JSON. The value kind of a column follows from its field's type.
template <typename V>
struct ValueTraits;

template <>
struct ValueTraits<QString> {
    static constexpr ColumnKind kind = ColumnKind::Text;
    static constexpr const char *expected = "a string";
    static QJsonValue toJson(const QString &v) { return v; }
    static std::optional<QString> fromJson(const QJsonValue &v)
    {
        if (!v.isString())
            return std::nullopt;
        return v.toString();
    }
    static QString text(const QString &v) { return v; }
};

// A JSON number written without fraction or exponent.
inline bool isJsonInteger(const QJsonValue &v)
{
    return v.isDouble() && v.toVariant().typeId() == QMetaType::LongLong;
}

template <>
struct ValueTraits<qint64> {
    static constexpr ColumnKind kind = ColumnKind::Integer;
    static constexpr const char *expected = "a whole number";
    static QJsonValue toJson(qint64 v) { return v; }
    static std::optional<qint64> fromJson(const QJsonValue &v)
    {
        if (!isJsonInteger(v))
            return std::nullopt;
        return v.toInteger();
    }
    static QString text(qint64 v) { return QString::number(v); }
};

template <>
struct ValueTraits<double> {
    static constexpr ColumnKind kind = ColumnKind::Real;
    static constexpr const char *expected = "a number";
    static QJsonValue toJson(double v) { return v; }
    static std::optional<double> fromJson(const QJsonValue &v)
    {
        if (!v.isDouble())
            return std::nullopt;
        return isJsonInteger(v) ? double(v.toInteger()) : v.toDouble();
    }
    static QString text(double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); }
};

template <>
struct ValueTraits<bool> {
    static constexpr ColumnKind kind = ColumnKind::Flag;
    static constexpr const char *expected = "true or false";
    static QJsonValue toJson(bool v) { return v; }
    static std::optional<bool> fromJson(const QJsonValue &v)
    {
        if (!v.isBool())
            return std::nullopt;
        return v.toBool();
    }
    static QString text(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
};

template <>
struct ValueTraits<QDateTime> {
    static constexpr ColumnKind kind = ColumnKind::Instant;
    // 0001-01-01T00:00:00.000Z and 9999-12-31T23:59:59.999Z.
    static constexpr qint64 firstMs = -62135596800000;
    static constexpr qint64 lastMs = 253402300799999;
    static constexpr const char *expected =
        "milliseconds since the epoch or an ISO 8601 date and time, in the years 1 to 9999";
    // Milliseconds since the epoch; an invalid instant is written as null.
    static QJsonValue toJson(const QDateTime &v)
    {
        return v.isValid() ? QJsonValue(v.toMSecsSinceEpoch()) : QJsonValue();
    }
    // Milliseconds since the epoch, or ISO 8601 text (UTC or an offset when the text says
    // so, otherwise local time); held in UTC either way. Only instants of the years 1 to
    // 9999 (UTC) are instants: the dates of the others cannot be written.
    static std::optional<QDateTime> fromJson(const QJsonValue &v)
    {
        QDateTime instant;
        if (isJsonInteger(v)) {
            const qint64 ms = v.toInteger();
            if (ms < firstMs || ms > lastMs)
                return std::nullopt;
            instant = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
        } else if (v.isString()) {
            instant = QDateTime::fromString(v.toString(), Qt::ISODateWithMs).toUTC();
        }
        if (!instant.isValid() || instant.date().year() < 1 || instant.date().year() > 9999)
            return std::nullopt;
        return instant;
    }
    static QString text(const QDateTime &v)
    {
        return v.isValid() ? v.toUTC().toString(Qt::ISODateWithMs) : QStringLiteral("null");
    }
};

// A field's type T is a value type, or std::optional of one for a nullable column.
template <typename T>
struct FieldTraits {
    using Value = T;
    static constexpr bool nullable = false;
    static bool isNull(const T &v)
    {
        if constexpr (std::is_same_v<T, QDateTime>)
            return !v.isValid();
        else
            return false;
    }
    static const Value &get(const T &v) { return v; }
};

template <typename V>
struct FieldTraits<std::optional<V>> {
    using Value = V;
    static constexpr bool nullable = true;
    static bool isNull(const std::optional<V> &v) { return !v.has_value(); }
    static const Value &get(const std::optional<V> &v) { return *v; }
};

inline size_t hashValue(const QDateTime &v, size_t seed)
{
    return qHash(v.isValid() ? v.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min(), seed);
}
template <typename V>
size_t hashValue(const V &v, size_t seed)
{
    return qHash(v, seed);
}
template <typename V>
size_t hashValue(const std::optional<V> &v, size_t seed)
{
    return v ? hashValue(*v, seed) : qHash(quintptr(0x6e756c6c), seed);
}

} // namespace peld
