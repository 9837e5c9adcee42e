#pragma once

#include <QList>
#include <QString>

namespace peld {

// The five kinds of value a column holds, with their SQL types: text (TEXT), whole number
// (INTEGER), decimal number (REAL), flag (INTEGER, 0 or 1) and instant (INTEGER, whole
// seconds since the Unix epoch).
enum class ColumnKind { Text, Integer, Real, Flag, Instant };

QString sqlTypeOf(ColumnKind kind);

// One column of a table as described once in the table's description.
struct ColumnInfo {
    QString name;           // SQL name, snake case
    QString field;          // record field and JSON key, lower camel case
    ColumnKind kind = ColumnKind::Text;
    bool nullable = false;
    QString defaultLiteral; // empty when the column has no default
    QString constraint;     // column constraint text, empty when none
    int since = 1;          // the schema version whose step added the column

    bool hasDefault() const { return !defaultLiteral.isEmpty(); }
    // Required by the insert form: NOT NULL without a default (id and both stamps included).
    bool requiredOnInsert() const { return !nullable && !hasDefault(); }
    // "name" TYPE NOT NULL|NULL [DEFAULT x] [constraint]
    QString definition() const;
};

// "engine_capacity_cc" -> "engineCapacityCc".
QString snakeToCamel(const QString &snake);

// A name inside double quotation marks (our own names only; none contains a quote).
QString quoted(const QString &name);

} // namespace peld
