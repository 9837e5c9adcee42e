#pragma once

#include "core/clock.h"
#include "core/cost_period.h"
#include "core/currency.h"
#include "reports/report_data.h"
#include "reports/report_kind.h"
#include "frame/preferences/distance_setting.h"
#include "store/fuel_record.h"
#include "store/insurance_policy_record.h"
#include "store/service_record.h"
#include "store/storage_location.h"
#include "store/vehicle.h"

#include <QString>

#include <optional>
#include <span>

namespace peld {

// What a report is built from besides its kind and vehicles. The lists are only read
// during the build and may hold the records of every vehicle; a kind reads only the
// ones it needs.
struct ReportOptions {
    std::optional<QString> typeFilter; // only vehicles of exactly this type; none: all
    std::span<const InsurancePolicyRecord> policies; // insurance details, running costs
    bool currentOnly = false;                        // insurance details
    std::span<const FuelRecord> fuel;                // running costs
    std::span<const ServiceRecord> services;         // service history, running costs
    CostPeriod period = CostPeriod::last12Months;    // running costs
    bool includeCosts = true;                        // service history
    std::span<const StorageLocation> locations;      // vehicles by location
    DistanceUnit unit = DistanceUnit::miles;         // service due, service history, running costs
    // The currency of the money cells: the owner's chosen one, taken on the interface
    // thread by the caller; the first of the list (GBP) unless given.
    Currency currency = currencies().constFirst();
};

// Builds the report of `kind` from the caller's live vehicles. Owned vehicles only,
// except that the vehicle-by-vehicle kinds include vehicles no longer owned when
// `ownedOnly` is false and keep only `vehicleId` when one is given. `clock` gives the time
// the report is built at: its local today and its "Generated" line.
ReportData buildReport(ReportKind kind, std::span<const Vehicle> vehicles, bool ownedOnly,
                       const std::optional<QString> &vehicleId, const Clock &clock,
                       const ReportOptions &options = {});

} // namespace peld
