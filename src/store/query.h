#pragma once

#include "store/record.h"
#include "store/sql_value.h"
#include "store/table_info.h"
#include "store/table_schema.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <type_traits>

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

// The conditions name a column by the member of its record (or of the record's draft, or
// the id and stamps every record has) that holds it.
namespace detail {
template <typename T, typename C>
QString columnSql(T C::*member)
{
    return quoted(RecordOf<C>::schema().columnOf(member).name);
}
} // namespace detail

template <typename T, typename C>
Condition isNull(T C::*member)
{
    return Condition(detail::columnSql(member) + QStringLiteral(" IS NULL"), {});
}
template <typename T, typename C>
Condition isNotNull(T C::*member)
{
    return Condition(detail::columnSql(member) + QStringLiteral(" IS NOT NULL"), {});
}
template <typename T, typename C, typename V>
Condition equals(T C::*member, const V &value)
{
    return Condition(detail::columnSql(member) + QStringLiteral(" = ?"), {toSqlValue(value)});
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
    template <typename T, typename C>
        requires std::is_base_of_v<C, R>
    Query &orderBy(T C::*member, Order order = Order::Ascending)
    {
        order_.append(detail::columnSql(member) + (order == Order::Descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC")));
        return *this;
    }
    Query &limit(int rows)
    {
        limit_ = rows;
        return *this;
    }

    const Condition &condition() const { return where_; }

    // The full statement: SELECT <every column> FROM "t" [WHERE ...] [ORDER BY ...] [LIMIT n].
    QString sql() const { return sqlSelecting(R::schema().info().columnsSql()); }
    // The same rows and order, selecting `columns` (SQL of our own code).
    QString sqlSelecting(const QString &columns) const
    {
        QString text = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + quoted(R::schema().info().sqlName());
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
