#pragma once

#include "store/fuel_record.h"
#include "store/garage.h"
#include "store/vehicle.h"

namespace peld::test {

// A vehicle with every required field filled, stamped `at`; optional fields empty.
inline Vehicle sampleVehicle(const QString &id, const QDateTime &at)
{
    Vehicle v;
    v.id = id;
    v.vehicleType = QStringLiteral("Car");
    v.make = QStringLiteral("Ford");
    v.model = QStringLiteral("Focus");
    v.engineType = QStringLiteral("Petrol");
    v.gearbox = QStringLiteral("Manual");
    v.drive = QStringLiteral("FWD");
    v.yearManufactured = 2019;
    v.colour = QStringLiteral("Blue");
    v.createdAt = at;
    v.updatedAt = at;
    return v;
}

// A 40-litre fill-up of vehicle "v1" on `date`, stamped `at`.
inline FuelRecord sampleFuelRecord(const QString &id, const QDateTime &date, const QDateTime &at)
{
    FuelRecord f;
    f.id = id;
    f.vehicleId = QStringLiteral("v1");
    f.date = date;
    f.kind = QStringLiteral("Fuel");
    f.quantity = 40;
    f.createdAt = at;
    f.updatedAt = at;
    return f;
}

inline Garage sampleGarage(const QString &id, const QString &name, const QDateTime &at)
{
    Garage g;
    g.id = id;
    g.name = name;
    g.createdAt = at;
    g.updatedAt = at;
    return g;
}

} // namespace peld::test
