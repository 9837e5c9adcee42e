#pragma once

#include "records/stored_file_name.h"
#include "store/session.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace peld {

// The rows of photos and documents as the sync service and a merge read them: by the file
// each names.
namespace stored_file_rows {

inline QString joined(const QString &folder, const QString &name) { return folder + u'/' + name; }

// The names of the rows that the file-name rule accepts, in row order.
template <typename R>
QStringList acceptedNames(const std::vector<R> &rows, const QStringList &extensions)
{
    QStringList names;
    for (const R &row : rows) {
        if (isSafeFileName(row.fileName, extensions))
            names.append(row.fileName);
    }
    return names;
}

template <typename R>
std::vector<R> rowsWhere(Session &session, const Table<R> &table, bool deleted)
{
    return session.select(table, Query<R>(deleted ? isNotNull(&R::deletedAt) : isNull(&R::deletedAt)));
}

template <typename R>
QSet<QString> liveNamesOf(Session &session, const Table<R> &table)
{
    QSet<QString> names;
    for (const R &row : rowsWhere(session, table, false))
        names.insert(row.fileName);
    return names;
}

} // namespace stored_file_rows

} // namespace peld
