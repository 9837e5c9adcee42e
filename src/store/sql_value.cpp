#include "store/sql_value.h"

#include <cmath>

namespace peld {

QString sqlValueText(const SqlValue &value)
{
    struct {
        QString operator()(std::monostate) const { return QStringLiteral("NULL"); }
        QString operator()(qint64 v) const { return QString::number(v); }
        QString operator()(double v) const { return QString::number(v, 'g', 17); }
        QString operator()(const QString &v) const { return u'\'' + v + u'\''; }
    } visitor;
    return std::visit(visitor, value);
}

qint64 sqlToInteger(const SqlValue &value)
{
    struct {
        qint64 operator()(std::monostate) const { return 0; }
        qint64 operator()(qint64 v) const { return v; }
        qint64 operator()(double v) const { return std::isfinite(v) ? qint64(v) : 0; }
        qint64 operator()(const QString &v) const { return v.trimmed().toLongLong(); }
    } visitor;
    return std::visit(visitor, value);
}

double sqlToReal(const SqlValue &value)
{
    struct {
        double operator()(std::monostate) const { return 0; }
        double operator()(qint64 v) const { return double(v); }
        double operator()(double v) const { return v; }
        double operator()(const QString &v) const { return v.trimmed().toDouble(); }
    } visitor;
    return std::visit(visitor, value);
}

QString sqlToText(const SqlValue &value)
{
    struct {
        QString operator()(std::monostate) const { return {}; }
        QString operator()(qint64 v) const { return QString::number(v); }
        QString operator()(double v) const { return QString::number(v, 'g', 17); }
        QString operator()(const QString &v) const { return v; }
    } visitor;
    return std::visit(visitor, value);
}

} // namespace peld
