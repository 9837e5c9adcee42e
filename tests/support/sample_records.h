#pragma once

// The records tests build: every builder of a test record is here, each filling what
// its callers read.

#include "core/clock.h"
#include "store/fuel_record.h"
#include "store/garage.h"
#include "store/insurance_policy_record.h"
#include "store/service_record.h"
#include "store/storage_location.h"
#include "store/vehicle.h"
#include "store/vehicle_document.h"
#include "store/vehicle_photo.h"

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

// A stored calendar date: midnight UTC of the day.
inline QDateTime day(int year, int month, int dayOfMonth) { return utcMidnight(QDate(year, month, dayOfMonth)); }

// A vehicle draft with every required field filled and the optional ones empty.
inline VehicleDraft vehicleDraft(const QString &make, const QString &model)
{
    VehicleDraft d;
    d.vehicleType = QStringLiteral("Car");
    d.make = make;
    d.model = model;
    d.engineType = QStringLiteral("Petrol");
    d.gearbox = QStringLiteral("Manual");
    d.drive = QStringLiteral("FWD");
    d.doors = 5;
    d.yearManufactured = 2019;
    d.registration = QStringLiteral("AB12 CDE");
    d.colour = QStringLiteral("Blue");
    return d;
}

// Every field of the draft filled with a value of its own.
inline VehicleDraft fullVehicleDraft()
{
    VehicleDraft d = vehicleDraft(QStringLiteral("Skoda"), QStringLiteral("Octavia"));
    d.variant = QStringLiteral("vRS");
    d.engineType = QStringLiteral("Diesel");
    d.engineCapacityCc = 1968;
    d.gearbox = QStringLiteral("Automatic");
    d.drive = QStringLiteral("AWD");
    d.doors = 4;
    d.yearManufactured = 2021;
    d.registration = QStringLiteral("XY21 ZZZ");
    d.vin = QStringLiteral("TMBJJ7NE1M0000001");
    d.colour = QStringLiteral("Grey");
    d.motDue = day(2027, 1, 2);
    d.taxDue = day(2027, 2, 3);
    d.insuranceDue = day(2027, 3, 4);
    d.serviceDue = day(2027, 4, 5);
    d.serviceDueMileage = 40000;
    d.soldDate = day(2028, 5, 6);
    d.sornDate = day(2028, 6, 7);
    d.purchasePricePence = 1999900;
    d.salePricePence = 1500000;
    d.purchaseDate = day(2022, 7, 8);
    d.owned = false;
    d.tyreSizeFront = QStringLiteral("225/40 R18");
    d.tyreSizeRear = QStringLiteral("225/45 R18");
    d.tyrePressureFront = 2.4;
    d.tyrePressureFrontUnit = QStringLiteral("Bar");
    d.tyrePressureRear = 36.5;
    d.tyrePressureRearUnit = QStringLiteral("PSI");
    d.locationId = QStringLiteral("loc-1");
    return d;
}

inline InsuranceDraft policyDraft(const QString &vehicleId, const QDateTime &start, const QDateTime &end)
{
    InsuranceDraft d;
    d.vehicleId = vehicleId;
    d.company = QStringLiteral("Harbour Mutual");
    d.policyNumber = QStringLiteral("HM-1");
    d.policyType = QStringLiteral("Comprehensive");
    d.startDate = start;
    d.endDate = end;
    return d;
}


inline Vehicle costVehicle(const QString &id, const QString &make, const QString &model)
{
    Vehicle v = sampleVehicle(id, QDateTime());
    v.make = make;
    v.model = model;
    v.registration = QStringLiteral("AB12 CDE");
    return v;
}

inline FuelRecord costFuel(const QString &vehicleId, const QDateTime &date, std::optional<qint64> costPence,
                           std::optional<qint64> mileage = std::nullopt, const QString &kind = QStringLiteral("Fuel"))
{
    FuelRecord f;
    f.id = vehicleId + QStringLiteral("-fuel-") + date.toString(Qt::ISODate) + QString::number(mileage.value_or(-1));
    f.vehicleId = vehicleId;
    f.date = date;
    f.kind = kind;
    f.mileage = mileage;
    f.quantity = 40;
    f.costPence = costPence;
    return f;
}

inline ServiceRecord costService(const QString &vehicleId, const QDateTime &date, std::optional<qint64> costPence,
                                 std::optional<qint64> mileage = std::nullopt)
{
    ServiceRecord s;
    s.id = vehicleId + QStringLiteral("-service-") + date.toString(Qt::ISODate);
    s.vehicleId = vehicleId;
    s.date = date;
    s.costPence = costPence;
    s.mileage = mileage;
    return s;
}

inline InsurancePolicyRecord costPolicy(const QString &vehicleId, const QDateTime &start, const QDateTime &end,
                                        std::optional<qint64> annualCostPence)
{
    InsurancePolicyRecord p;
    p.id = vehicleId + QStringLiteral("-policy-") + start.toString(Qt::ISODate);
    p.vehicleId = vehicleId;
    p.company = QStringLiteral("Acme Insurance");
    p.policyNumber = QStringLiteral("P-1");
    p.policyType = QStringLiteral("Comprehensive");
    p.startDate = start;
    p.endDate = end;
    p.annualCostPence = annualCostPence;
    return p;
}

inline StorageLocation costLocation(const QString &id, const QString &name,
                                    const QString &type = QStringLiteral("Garage"))
{
    StorageLocation l;
    l.id = id;
    l.name = name;
    l.locationType = type;
    return l;
}

inline VehiclePhoto samplePhoto(const QString &id, const QString &vehicleId, const QString &fileName,
                                const QDateTime &stamp)
{
    VehiclePhoto p;
    p.id = id;
    p.vehicleId = vehicleId;
    p.fileName = fileName;
    p.createdAt = stamp;
    p.updatedAt = stamp;
    return p;
}

inline VehicleDocument sampleDocument(const QString &id, const QString &vehicleId, const QString &fileName,
                                      const QDateTime &stamp)
{
    VehicleDocument d;
    d.id = id;
    d.vehicleId = vehicleId;
    d.fileName = fileName;
    d.originalName = QStringLiteral("invoice.pdf");
    d.title = QStringLiteral("Invoice");
    d.category = QStringLiteral("Receipt");
    d.createdAt = stamp;
    d.updatedAt = stamp;
    return d;
}

inline ServiceRecord sampleService(const QString &id, const QString &vehicleId, const QDateTime &stamp)
{
    ServiceRecord s;
    s.id = id;
    s.vehicleId = vehicleId;
    s.date = QDateTime(QDate(2026, 2, 1), QTime(0, 0), Qt::UTC);
    s.createdAt = stamp;
    s.updatedAt = stamp;
    return s;
}

} // namespace peld::test
