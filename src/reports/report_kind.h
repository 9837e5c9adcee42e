#pragma once

#include <QString>

#include <array>

namespace peld {

// The ten reports, in the order of the report menu.
enum class ReportKind {
    mot,
    tax,
    insurance,
    insuranceDetails,
    service,
    serviceHistory,
    events,
    summary,
    runningCosts,
    byLocation,
};

inline constexpr std::array<ReportKind, 10> allReportKinds{
    ReportKind::mot,     ReportKind::tax,    ReportKind::insurance, ReportKind::insuranceDetails,
    ReportKind::service, ReportKind::serviceHistory, ReportKind::events, ReportKind::summary,
    ReportKind::runningCosts, ReportKind::byLocation};

// "MOT due by vehicle", ..., "Vehicles by location".
QString reportKindTitle(ReportKind kind);

// The kinds that go vehicle by vehicle: only these can include vehicles no longer owned
// and be narrowed to one vehicle.
bool isVehicleByVehicle(ReportKind kind);

// Whether the kind prints on landscape pages.
bool isLandscape(ReportKind kind);

} // namespace peld
