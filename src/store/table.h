#pragma once

#include "store/companion.h"
#include "store/sql_row.h"
#include "store/table_info.h"
#include "store/table_schema.h"

#include <QSet>
#include <QString>

namespace peld {

class AppDatabase;

// A table object: one table of one database, under its SQL name or an alias.
class TableBase {
public:
    TableBase(const TableInfo &info, const AppDatabase *database, QString alias = {})
        : info_(&info), database_(database), alias_(std::move(alias)) {}

    const TableInfo &info() const { return *info_; }
    const QString &entityName() const { return info_->sqlName(); }
    // The alias it was made with, or the SQL name.
    const QString &aliasedName() const { return alias_.isEmpty() ? info_->sqlName() : alias_; }
    const QList<ColumnInfo> &columns() const { return info_->columns(); }
    const AppDatabase *database() const { return database_; }

    // The same table of the same database under the same name.
    friend bool operator==(const TableBase &a, const TableBase &b)
    {
        return a.info_ == b.info_ && a.database_ == b.database_ && a.aliasedName() == b.aliasedName();
    }
    friend size_t qHash(const TableBase &t, size_t seed = 0)
    {
        return qHashMulti(seed, t.aliasedName(), t.entityName(), quintptr(t.database_));
    }

private:
    const TableInfo *info_;
    const AppDatabase *database_;
    QString alias_;
};

template <typename R>
class Table : public TableBase {
public:
    using RecordType = R;
    using CompanionType = Companion<R>;

    explicit Table(const AppDatabase *database, QString alias = {})
        : TableBase(R::schema().info(), database, std::move(alias)) {}

    const TableSchema<R> &schema() const { return R::schema(); }
};

} // namespace peld
