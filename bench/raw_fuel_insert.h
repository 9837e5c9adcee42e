#pragma once

// The baseline of the benchmarks that write fuel records: one prepared INSERT of every
// column, bound from the records, in one transaction.

#include "store/fuel_record.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <vector>

namespace peld::bench {

inline void rawInsertFuelRecords(SQLite::Database &db, const std::vector<FuelRecord> &rows)
{
    SQLite::Transaction transaction(db);
    SQLite::Statement insert(db, R"(INSERT INTO "fuel_records" ("id", "vehicle_id", "date", "kind", "mileage", )"
                                 R"("quantity", "cost_pence", "is_full", "place", "created_at", "updated_at", )"
                                 R"("deleted_at") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?))");
    for (const FuelRecord &f : rows) {
        insert.bind(1, f.id.toStdString());
        insert.bind(2, f.vehicleId.toStdString());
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
        insert.reset();
    }
    transaction.commit();
}

} // namespace peld::bench
