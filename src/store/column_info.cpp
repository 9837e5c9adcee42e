/*
 * Turns column descriptions into SQL text: maps each kind to its storage type, builds a column's
 * definition, converts snake-case names to camel case and quotes names.
 */
#include "store/column_info.h"

namespace peld {

QString sqlTypeOf(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Text:
        return QStringLiteral("TEXT");
    case ColumnKind::Real:
        return QStringLiteral("REAL");
    case ColumnKind::Integer:
    case ColumnKind::Flag:
    case ColumnKind::Instant:
        break;
    }
    // Integer, flag and instant fall through to here, as does any value outside the enum.
    return QStringLiteral("INTEGER");
}

QString ColumnInfo::definition() const
{
    QString text = quoted(name) + u' ' + sqlTypeOf(kind) + (nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL"));
    if (hasDefault())
        text += QStringLiteral(" DEFAULT ") + defaultLiteral;
    if (!constraint.isEmpty())
        text += u' ' + constraint;
    return text;
}

QString snakeToCamel(const QString &snake)
{
    QString camel;
    camel.reserve(snake.size());
    bool upper = false;
    for (const QChar c : snake) {
        if (c == u'_') {
            upper = true;
            continue;
        }
        // An underscore is dropped and raises only the next character: "fuel_record" gives
        // "fuelRecord", and a trailing underscore is simply lost.
        camel += upper ? c.toUpper() : c;
        upper = false;
    }
    return camel;
}

QString quoted(const QString &name)
{
    Q_ASSERT(!name.contains(u'"'));
    return u'"' + name + u'"';
}

} // namespace peld
