/*
 * syntheticFuelRecord derives every field from the index i, the day and the start, so each run
 * produces the same records. rawInsertFuelRecords then writes them with dates stored as whole
 * seconds since the epoch and absent optional fields stored as NULL.
 */
#pragma once

// The baseline of the benchmarks that write fuel records: one prepared INSERT of every
// column, bound from the records, in one transaction.

#include "store/fuel_record.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <vector>

namespace peld::bench {

// The i-th of a run of made-up fill-ups of `vehicleId`, on day `day` after `start`.
inline FuelRecord syntheticFuelRecord(const QString &id, const QString &vehicleId, const QDateTime &start, int i,
                                      int day)
{
    FuelRecord f;
    f.id = id;
    f.vehicleId = vehicleId;
    f.date = start.addDays(day);
    f.kind = QStringLiteral("Fuel");
    // Mileage climbs by 300 per record, for example i = 2 gives 1600.
    f.mileage = 1000 + i * 300;
    // Quantity cycles with period 7 from 40.5 to 46.5, for example i = 9 gives 42.5.
    f.quantity = 40.5 + i % 7;
    f.costPence = 6000 + i;
    // Every third record (i = 0, 3, 6, ...) is a partial fill.
    f.isFull = i % 3 != 0;
    // Only odd indexes get a place, and the names repeat every 50, so i = 51 gives "Station 1".
    if (i % 2)
        f.place = QStringLiteral("Station %1").arg(i % 50);
    // Creation times are one second apart per index, whatever the day.
    f.createdAt = start.addSecs(i);
    f.updatedAt = f.createdAt;
    return f;
}

inline void rawInsertFuelRecords(SQLite::Database &db, const std::vector<FuelRecord> &rows)
{
    SQLite::Transaction transaction(db);
    SQLite::Statement insert(db, R"(INSERT INTO "fuel_records" ("id", "vehicle_id", "date", "kind", "mileage", )"
                                 R"("quantity", "cost_pence", "is_full", "place", "created_at", "updated_at", )"
                                 R"("deleted_at") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?))");
    for (const FuelRecord &f : rows) {
        insert.bind(1, f.id.toStdString());
        insert.bind(2, f.vehicleId.toStdString());
        // Integer division drops the milliseconds, so the stored value is whole seconds.
        insert.bind(3, int64_t(f.date.toMSecsSinceEpoch() / 1000));
        insert.bind(4, f.kind.toStdString());
        f.mileage ? insert.bind(5, int64_t(*f.mileage)) : insert.bind(5);
        insert.bind(6, f.quantity);
        f.costPence ? insert.bind(7, int64_t(*f.costPence)) : insert.bind(7);
        insert.bind(8, f.isFull ? 1 : 0);
        f.place ? insert.bind(9, f.place->toStdString()) : insert.bind(9);
        insert.bind(10, int64_t(f.createdAt.toMSecsSinceEpoch() / 1000));
        insert.bind(11, int64_t(f.updatedAt.toMSecsSinceEpoch() / 1000));
        f.deletedAt ? insert.bind(12, int64_t(f.deletedAt->toMSecsSinceEpoch() / 1000)) : insert.bind(12);
        insert.exec();
        // Resetting lets the same prepared statement run again with the next record's bindings.
        insert.reset();
    }
    // If anything above throws, the uncommitted transaction rolls back when it is destroyed.
    transaction.commit();
}

} // namespace peld::bench
