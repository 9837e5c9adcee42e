#pragma once

#include "core/app_paths.h"
#include "store/app_database.h"
#include "store/sqlite_vehicle_repository.h"
#include "support/await.h"
#include "support/fixed_clock.h"
#include "support/sample_records.h"
#include "support/settle.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <memory>

namespace peld::test {

// The newest result of a watch once everything issued so far has been delivered.
template <typename T>
const T &settled(AppDatabase &db, const Watch<T> *watch)
{
    settle(db);
    if (!watch->hasValue())
        throw std::runtime_error("the watch has delivered nothing");
    return watch->value();
}

// A real database file in a temporary folder, a clock that stands still and the
// repository over both.
struct RepositoryFixture {
    QTemporaryDir dir;
    FixedClock clock{QDateTime(QDate(2026, 3, 14), QTime(12, 0, 30, 250), Qt::UTC)};
    std::unique_ptr<AppDatabase> db = std::make_unique<AppDatabase>(AppPaths::under(dir.path()), clock);
    SqliteVehicleRepository repo{*db, clock};

    // The clock's instant as stamps hold it: whole seconds, UTC.
    QDateTime now() const { return toWholeSecondsUtc(clock.nowUtc()); }
    void advanceSeconds(int seconds) { clock.advanceMs(qint64(seconds) * 1000); }

    template <typename R>
    std::vector<R> allRows(const Table<R> &table)
    {
        return await(db->select(table, Query<R>().orderBy(&R::id)));
    }
    template <typename R>
    R row(const Table<R> &table, const QString &id)
    {
        const auto rows = await(db->select(table, Query<R>(equals(&R::id, id))));
        if (rows.size() != 1)
            throw std::runtime_error("no such row");
        return rows.front();
    }
};

} // namespace peld::test
