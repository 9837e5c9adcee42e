#pragma once

#include "store/record.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace peld {

struct FuelRecord;

// The editable fields of a fuel or charging record (see record_drafts.h); the vehicle id
// goes to addFuelRecord beside the draft.
struct FuelRecordDraft {
    using RecordType = FuelRecord;

    QDateTime date;
    // "Fuel" or "Charge".
    QString kind;
    std::optional<qint64> mileage;
    double quantity = 0;
    std::optional<qint64> costPence;
    bool isFull = true;
    std::optional<QString> place;
};

// One fill-up ("Fuel") or electric charge ("Charge") of a vehicle.
// A row of "fuel_records"; the table's description is in fuel_record.cpp.
struct FuelRecord : Record<FuelRecord>, FuelRecordDraft {
    QString vehicleId;

    static const TableSchema<FuelRecord> &schema();
};

using FuelRecordsCompanion = Companion<FuelRecord>;

} // namespace peld
