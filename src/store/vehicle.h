#pragma once

#include "store/record.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace peld {

struct Vehicle;

// The editable fields of a vehicle, carried from the vehicle form into one save: every
// field of the record but its id and stamps (see record_drafts.h).
struct VehicleDraft {
    using RecordType = Vehicle;

    QString vehicleType;
    QString make;
    QString model;
    std::optional<QString> variant;
    QString engineType;
    std::optional<qint64> engineCapacityCc;
    QString gearbox;
    QString drive;
    std::optional<qint64> doors;
    qint64 yearManufactured = 0;
    QString registration;
    std::optional<QString> vin;
    QString colour;
    std::optional<QDateTime> motDue;
    std::optional<QDateTime> taxDue;
    std::optional<QDateTime> insuranceDue;
    std::optional<QDateTime> serviceDue;
    std::optional<qint64> serviceDueMileage;
    std::optional<QDateTime> soldDate;
    std::optional<QDateTime> sornDate;
    std::optional<qint64> purchasePricePence;
    std::optional<qint64> salePricePence;
    std::optional<QDateTime> purchaseDate;
    bool owned = true;
    std::optional<QString> tyreSizeFront;
    std::optional<QString> tyreSizeRear;
    std::optional<double> tyrePressureFront;
    std::optional<QString> tyrePressureFrontUnit;
    std::optional<double> tyrePressureRear;
    std::optional<QString> tyrePressureRearUnit;
    std::optional<QString> locationId;
};

// One vehicle the owner keeps records of: its draft's fields, its id and its stamps.
// A row of "vehicles"; the table's description (the column order among them) is in
// vehicle.cpp.
struct Vehicle : Record<Vehicle>, VehicleDraft {
    static const TableSchema<Vehicle> &schema();
};

using VehiclesCompanion = Companion<Vehicle>;

} // namespace peld
