#pragma once

#include "store/sql_value.h"
#include "store/table_info.h"

#include <QList>
#include <QStringList>

#include <optional>
#include <utility>

namespace peld {

// The columns a write sets and the value for each, in column order.
class ColumnMap {
public:
    explicit ColumnMap(const TableInfo &table) : table_(&table) {}

    const TableInfo &table() const { return *table_; }
    bool isEmpty() const { return entries_.isEmpty(); }
    int size() const { return int(entries_.size()); }
    // Position of the i-th entry's column in the table, and its value.
    int columnAt(int i) const { return entries_[i].first; }
    const SqlValue &valueAt(int i) const { return entries_[i].second; }
    // One bit per column present.
    quint64 mask() const { return mask_; }

    QStringList names() const;
    bool contains(QStringView column) const;
    std::optional<SqlValue> value(QStringView column) const;

    // Entries must be added in column order.
    void add(int column, SqlValue value)
    {
        Q_ASSERT(entries_.isEmpty() || entries_.back().first < column);
        mask_ |= quint64(1) << column;
        entries_.append({column, std::move(value)});
    }

private:
    const TableInfo *table_;
    QList<std::pair<int, SqlValue>> entries_;
    quint64 mask_ = 0;
};

// The outcome of the integrity check before a write: one line per failing column.
class IntegrityCheck {
public:
    struct Failure {
        QString field;
        QString message;
    };

    static const QString &notNullableMessage();
    static const QString &requiredMessage();

    // Checks what `map` writes: a present NULL in a NOT NULL column fails, and on an
    // insert every required column must be present.
    static IntegrityCheck of(const ColumnMap &map, bool isInserting);

    bool isValid() const { return failures_.isEmpty(); }
    const QList<Failure> &failures() const { return failures_; }
    // "Sorry, <what> cannot be used for that because: \n• field: message\n..."
    QString message(const QString &whatText) const;

private:
    QList<Failure> failures_;
};

} // namespace peld
