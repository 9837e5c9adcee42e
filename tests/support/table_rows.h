#pragma once

#include "store/column_map.h"
#include "store/sql_row.h"
#include "store/table.h"

#include <QString>

namespace peld::test {

// The record in `row` read as the table describes it, each column taken under its name,
// or under "prefix.name" when a prefix is given. A NOT NULL column that is missing or
// NULL, and a value of the wrong kind, fail; a missing nullable column reads as null.
template <typename R>
R readRow(const Table<R> &table, const SqlRow &row, const QString &prefix = {})
{
    const QString lead = prefix.isEmpty() ? QString() : prefix + u'.';
    return table.schema().read([&](int i) { return row.value(lead + table.info().column(i).name); });
}

// The check a write of a record or a companion goes through before it reaches SQL.
template <typename RecordOrCompanion>
IntegrityCheck integrityOf(const RecordOrCompanion &written, bool isInserting)
{
    return IntegrityCheck::of(written.toColumns(), isInserting);
}

} // namespace peld::test
