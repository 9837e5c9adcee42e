#pragma once

#include "core/cost_period.h"
#include "store/fuel_record.h"
#include "store/insurance_policy_record.h"
#include "store/service_record.h"
#include "store/vehicle.h"

#include <QDate>

#include <optional>
#include <span>

namespace peld {

// The calendar days a period covers, both ends included; no start for all time.
struct CostRange {
    QDate endDay;
    std::optional<QDate> startDay;

    friend bool operator==(const CostRange &, const CostRange &) = default;
};

// What one vehicle cost in a period. Pence are whole; the distance is the highest minus
// the lowest odometer reading entered in the period.
struct VehicleCosts {
    Vehicle vehicle;
    qint64 fuelPence = 0;
    qint64 chargingPence = 0;
    qint64 servicePence = 0;
    qint64 insurancePence = 0;
    std::optional<qint64> distanceMiles; // absent with fewer than two readings
    qint64 uncostedCount = 0;            // fuel and service records without a cost

    qint64 totalPence() const { return fuelPence + chargingPence + servicePence + insurancePence; }
};

// The period ending on `today` (the owner's local date). The last 12 months start the
// day after the same date a year before; from 29 February that date is 1 March.
CostRange periodRange(CostPeriod period, QDate today);

// The policy's annual cost shared over the days it covers between `startDay` (none: no
// limit) and `endDay`, both ends counted, halves rounded away from zero; 0 when it
// covers none of them; nothing when the policy has no annual cost.
std::optional<qint64> insuranceShare(const InsurancePolicyRecord &policy, const std::optional<QDate> &startDay,
                                     QDate endDay);

// The vehicle's costs in the period ending on `today`. The lists may hold records of
// other vehicles; only those of `vehicle` count.
VehicleCosts costsFor(const Vehicle &vehicle, std::span<const FuelRecord> fuel, QDate today, CostPeriod period,
                      std::span<const InsurancePolicyRecord> policies, std::span<const ServiceRecord> services);
// The same over lists of records held elsewhere, as the reports group them.
VehicleCosts costsFor(const Vehicle &vehicle, std::span<const FuelRecord *const> fuel, QDate today, CostPeriod period,
                      std::span<const InsurancePolicyRecord *const> policies,
                      std::span<const ServiceRecord *const> services);

} // namespace peld
