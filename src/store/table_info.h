#pragma once

#include "store/column_info.h"

#include <QList>
#include <QString>

namespace peld {

// What a table looks like, independent of its record type: the SQL name, the names of
// its record and companion types, the schema version that created it and its columns in
// order. Every SQL text about the table's shape is written from here.
class TableInfo {
public:
    TableInfo(QString sqlName, QString recordName, QString companionName, int since);

    const QString &sqlName() const { return sqlName_; }
    const QString &recordName() const { return recordName_; }
    const QString &companionName() const { return companionName_; }
    int since() const { return since_; }
    const QList<ColumnInfo> &columns() const { return columns_; }
    const ColumnInfo &column(int index) const { return columns_[index]; }
    // The column's position, or -1.
    int indexOf(QStringView columnName) const;
    // The primary key column.
    const ColumnInfo &keyColumn() const { return columns_.front(); }

    // The columns the table had at schema version `version`, in column order (empty
    // before the table existed).
    QList<ColumnInfo> columnsAsOf(int version) const;

    // CREATE TABLE IF NOT EXISTS "t" (<definitions>, PRIMARY KEY ("id")); with the columns
    // as of `version` (all columns by default).
    QString createSql(int version = 1 << 30) const;
    // The same with exactly `columns` (some of this table's, in the order given).
    QString createSql(const QList<ColumnInfo> &columns) const;
    // ALTER TABLE "t" ADD COLUMN <definition>;
    QString addColumnSql(const ColumnInfo &column) const;
    // The quoted column names, comma-separated, in column order.
    const QString &columnsSql() const { return columnsSql_; }

    void addColumn(ColumnInfo column);
    ColumnInfo &lastColumn() { return columns_.back(); }

private:
    QString sqlName_;
    QString recordName_;
    QString companionName_;
    int since_;
    QList<ColumnInfo> columns_;
    QString columnsSql_;
};

} // namespace peld
