/*
 * Builds small vehicle, fuel, service, insurance policy and storage location records for the
 * costs, reminders and reports tests, setting only the fields those tests read. Ids are built from
 * the vehicle id, the record kind and the date, so records of one vehicle differ by date.
 */
#pragma once

// Small records for the costs, reminders and reports tests: only the fields those read.

#include "core/clock.h"
#include "store/fuel_record.h"
#include "store/insurance_policy_record.h"
#include "store/service_record.h"
#include "store/storage_location.h"
#include "store/vehicle.h"
#include "support/sample_records.h"

namespace peld::test {

// A stored calendar date: midnight UTC of the day.
inline QDateTime utcDay(int year, int month, int dayOfMonth) { return utcMidnight(QDate(year, month, dayOfMonth)); }

inline Vehicle costVehicle(const QString &id, const QString &make, const QString &model)
{
    // A null timestamp is passed, so the sample's stored times are not those of any test.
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
    // For "v1", 2024-03-01 midnight UTC and mileage 12000 this gives
    // "v1-fuel-2024-03-01T00:00:00Z12000"; with no mileage it ends in "-1". Two fuel records of
    // one vehicle on one date therefore need different mileages to get distinct ids.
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
    // There is no mileage in the id, so two services of one vehicle on one date share an id.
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
    // The id comes from the start date alone, so policies of one vehicle need distinct starts.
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

} // namespace peld::test
