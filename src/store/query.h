#pragma once

#include "store/sql_value.h"
#include "store/table_info.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace peld {

// A WHERE condition: SQL over column names taken from the table descriptions, with every
// value bound as a parameter. Empty means every row.
class Condition {
public:
    Condition() = default;
    // `sql` must come from our own code; values only ever go in through `args`.
    Condition(QString sql, QList<SqlValue> args) : sql_(std::move(sql)), args_(std::move(args)) {}

    bool isEmpty() const { return sql_.isEmpty(); }
    const QString &sql() const { return sql_; }
    const QList<SqlValue> &args() const { return args_; }

    friend Condition operator&&(const Condition &a, const Condition &b) { return combine(a, b, QStringLiteral(" AND ")); }
    friend Condition operator||(const Condition &a, const Condition &b) { return combine(a, b, QStringLiteral(" OR ")); }
    friend Condition operator!(const Condition &a)
    {
        return a.isEmpty() ? Condition(QStringLiteral("0"), {}) : Condition(QStringLiteral("NOT (") + a.sql_ + u')', a.args_);
    }

private:
    static Condition combine(const Condition &a, const Condition &b, const QString &op)
    {
        if (a.isEmpty())
            return b;
        if (b.isEmpty())
            return a;
        return Condition(u'(' + a.sql_ + u')' + op + u'(' + b.sql_ + u')', a.args_ + b.args_);
    }

    QString sql_;
    QList<SqlValue> args_;
};

namespace detail {
template <typename R, typename T>
QString columnSql(T R::*member)
{
    return quoted(R::schema().columnOf(member).name);
}
template <typename R, typename T, typename V>
Condition compare(T R::*member, const char *op, const V &value)
{
    return Condition(columnSql(member) + QLatin1String(op) + u'?', {toSqlValue(value)});
}
} // namespace detail

template <typename R, typename T>
Condition isNull(T R::*member)
{
    return Condition(detail::columnSql(member) + QStringLiteral(" IS NULL"), {});
}
template <typename R, typename T>
Condition isNotNull(T R::*member)
{
    return Condition(detail::columnSql(member) + QStringLiteral(" IS NOT NULL"), {});
}
template <typename R, typename T, typename V>
Condition equals(T R::*member, const V &value)
{
    return detail::compare(member, " = ", value);
}
template <typename R, typename T, typename V>
Condition notEquals(T R::*member, const V &value)
{
    return detail::compare(member, " <> ", value);
}
template <typename R, typename T, typename V>
Condition lessThan(T R::*member, const V &value)
{
    return detail::compare(member, " < ", value);
}
template <typename R, typename T, typename V>
Condition greaterThan(T R::*member, const V &value)
{
    return detail::compare(member, " > ", value);
}

enum class Order { Ascending, Descending };

// What a typed select of R returns: the rows matching `where`, in the given order, at most
// `limit` of them.
template <typename R>
class Query {
public:
    Query() = default;
    Query(Condition where) : where_(std::move(where)) {} // NOLINT: a condition is a query

    Query &where(Condition condition)
    {
        where_ = where_ && condition;
        return *this;
    }
    template <typename T>
    Query &orderBy(T R::*member, Order order = Order::Ascending)
    {
        order_.append(detail::columnSql(member) + (order == Order::Descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC")));
        return *this;
    }
    // Ordered by the engine's lower() of a text column, which folds ASCII letters only:
    // a list sorted by the full lower case of a name is sorted in C++ instead.
    template <typename T>
    Query &orderByLowerCase(T R::*member, Order order = Order::Ascending)
    {
        order_.append(QStringLiteral("lower(") + detail::columnSql(member)
                      + (order == Order::Descending ? QStringLiteral(") DESC") : QStringLiteral(") ASC")));
        return *this;
    }
    Query &limit(int rows)
    {
        limit_ = rows;
        return *this;
    }

    const Condition &condition() const { return where_; }

    // The full statement: SELECT <every column> FROM "t" [WHERE ...] [ORDER BY ...] [LIMIT n].
    QString sql() const
    {
        QString text = R::schema().info().selectSql();
        if (!where_.isEmpty())
            text += QStringLiteral(" WHERE ") + where_.sql();
        if (!order_.isEmpty())
            text += QStringLiteral(" ORDER BY ") + order_.join(QStringLiteral(", "));
        if (limit_)
            text += QStringLiteral(" LIMIT ") + QString::number(*limit_);
        return text;
    }

private:
    Condition where_;
    QStringList order_;
    std::optional<int> limit_;
};

} // namespace peld
