#pragma once

#include "store/record.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace peld {

// One fill-up ("Fuel") or electric charge ("Charge") of a vehicle.
// A row of "fuel_records"; the table's description is in fuel_record.cpp.
struct FuelRecord : Record<FuelRecord> {
    QString id;
    QString vehicleId;
    QDateTime date;
    QString kind;
    std::optional<qint64> mileage;
    double quantity = 0;
    std::optional<qint64> costPence;
    bool isFull = true;
    std::optional<QString> place;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;

    static const TableSchema<FuelRecord> &schema();
};

using FuelRecordsCompanion = Companion<FuelRecord>;

} // namespace peld
