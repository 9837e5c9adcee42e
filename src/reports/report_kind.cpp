/*
 * Maps each report kind to its menu title and to two properties that other code branches on:
 * whether the report goes vehicle by vehicle and whether it prints on landscape pages.
 */
#include "reports/report_kind.h"

namespace peld {

QString reportKindTitle(ReportKind kind)
{
    switch (kind) {
    case ReportKind::mot: return QStringLiteral("MOT due by vehicle");
    case ReportKind::tax: return QStringLiteral("Tax due by vehicle");
    case ReportKind::insurance: return QStringLiteral("Insurance renewal by vehicle");
    case ReportKind::insuranceDetails: return QStringLiteral("Insurance details by vehicle");
    case ReportKind::service: return QStringLiteral("Service due by vehicle");
    case ReportKind::serviceHistory: return QStringLiteral("Service history by vehicle");
    case ReportKind::events: return QStringLiteral("All events - next 12 months");
    case ReportKind::summary: return QStringLiteral("Vehicle summary");
    case ReportKind::runningCosts: return QStringLiteral("Running costs by vehicle");
    case ReportKind::byLocation: return QStringLiteral("Vehicles by location");
    }
    // Every enumerator returns inside the switch, so reaching this point is marked impossible; the
    // empty return only closes the function.
    Q_UNREACHABLE();
    return {};
}

bool isVehicleByVehicle(ReportKind kind)
{
    // Exactly four kinds qualify: summary, insurance details, running costs and service history;
    // every other kind gives false.
    return kind == ReportKind::summary || kind == ReportKind::insuranceDetails || kind == ReportKind::runningCosts
           || kind == ReportKind::serviceHistory;
}

bool isLandscape(ReportKind kind) { return kind == ReportKind::insuranceDetails || kind == ReportKind::runningCosts; }

} // namespace peld
