#include "store/table_info.h"

#include <QStringList>

namespace peld {

TableInfo::TableInfo(QString sqlName, QString recordName, QString companionName, int since)
    : sqlName_(std::move(sqlName)), recordName_(std::move(recordName)), companionName_(std::move(companionName)),
      since_(since)
{
}

int TableInfo::indexOf(QStringView columnName) const
{
    for (int i = 0; i < columns_.size(); ++i) {
        if (columns_[i].name == columnName)
            return i;
    }
    return -1;
}

QList<ColumnInfo> TableInfo::columnsAsOf(int version) const
{
    QList<ColumnInfo> result;
    if (version < since_)
        return result;
    for (const ColumnInfo &c : columns_) {
        if (c.since <= version)
            result.append(c);
    }
    return result;
}

QString TableInfo::createSql(int version) const { return createSql(columnsAsOf(version)); }

QString TableInfo::createSql(const QList<ColumnInfo> &columns) const
{
    QStringList definitions;
    for (const ColumnInfo &c : columns)
        definitions.append(c.definition());
    return QStringLiteral("CREATE TABLE IF NOT EXISTS ") + quoted(sqlName_) + QStringLiteral(" (")
        + definitions.join(QStringLiteral(", ")) + QStringLiteral(", PRIMARY KEY (") + quoted(keyColumn().name)
        + QStringLiteral("));");
}

QString TableInfo::addColumnSql(const ColumnInfo &column) const
{
    return QStringLiteral("ALTER TABLE ") + quoted(sqlName_) + QStringLiteral(" ADD COLUMN ") + column.definition()
        + u';';
}

void TableInfo::addColumn(ColumnInfo column)
{
    Q_ASSERT(columns_.size() < 64);
    Q_ASSERT(indexOf(column.name) < 0);
    columns_.append(std::move(column));
    QStringList names;
    for (const ColumnInfo &c : columns_)
        names.append(quoted(c.name));
    columnsSql_ = names.join(QStringLiteral(", "));
}

} // namespace peld
