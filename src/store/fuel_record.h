#pragma once

#include "store/record.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace peld {

struct FuelRecord;

// What a fuel record is: a fill-up or an electric charge.
enum class FuelKind { fuel, charge };

// The text a kind is stored as: "Fuel", "Charge".
QString storedFuelKind(FuelKind kind);
// The kind a stored text names; nothing for any other text (records arrive by sync too).
std::optional<FuelKind> fuelKindOf(const QString &stored);

// The editable fields of a fuel or charging record (see record_drafts.h); the vehicle id
// goes to addFuelRecord beside the draft.
struct FuelRecordDraft {
    using RecordType = FuelRecord;

    QDateTime date;
    // As stored: storedFuelKind of a FuelKind (fuelKindOf reads it).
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
