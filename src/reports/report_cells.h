#pragma once

// The cell texts and helpers every report builder shares. Internal to the report builder.

#include "reports/report_builder.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <algorithm>
#include <optional>
#include <vector>

namespace peld::report {

// What buildReport hands to a builder: the vehicles it selected, in name order.
struct Context {
    ReportKind kind;
    std::vector<const Vehicle *> vehicles;
    QString subtitle;
    QString generated;
    QDate today; // the owner's local date
    const ReportOptions &options;
    Currency currency; // the money cells'

    // A report of the context's kind with its title, filter line and generated line.
    ReportData start() const;
    // An amount in the report's currency: "£1,234.56".
    QString money(qint64 pence) const;
};

// Make, one space, model, each on one line and isolated (isolatedLine, core/bidi_text.h).
QString vehicleName(const Vehicle &v);
// The vehicle name in lower case: vehicles sort by it.
QString nameKey(const Vehicle &v);
// The trimmed registration, or "No reg.".
QString registrationCell(const Vehicle &v);
// Vehicle name, "  -  ", registration cell (on one line and isolated).
QString vehicleHeading(const Vehicle &v);
// A required text of a record, or "-" when it is blank.
QString textCell(const QString &text);
// An optional text as stored, or "-" when it is absent or blank.
QString optionalTextCell(const std::optional<QString> &text);
// The UTC calendar day of a stored date: "7 Mar 2027".
QString dateCell(const QDateTime &date);
// "Due in 12 days", "Overdue by 1 day": the wording of the days from `today`.
QString statusCell(const QDateTime &date, QDate today);
// "12,345 miles" / "19,867 km".
QString distanceCell(qint64 miles, DistanceUnit unit);

// Adds a section, checking in debug builds that it has one cell per column in every row
// and one width per column.
void addSection(ReportData &report, ReportSection section);

// Stable sort by the key, then by the vehicle's name key.
template <typename Item, typename KeyOf, typename VehicleOf>
void sortByKeyThenName(std::vector<Item> &items, KeyOf keyOf, VehicleOf vehicleOf)
{
    std::ranges::stable_sort(items, [&](const Item &a, const Item &b) {
        const auto ka = keyOf(a);
        const auto kb = keyOf(b);
        if (ka != kb)
            return ka < kb;
        return nameKey(vehicleOf(a)) < nameKey(vehicleOf(b));
    });
}

template <typename KeyOf>
void sortByKeyThenName(std::vector<const Vehicle *> &vehicles, KeyOf keyOf)
{
    sortByKeyThenName(vehicles, keyOf, [](const Vehicle *v) -> const Vehicle & { return *v; });
}

// The builders, one per kind or group of kinds.
ReportData single(const Context &context);
ReportData insuranceDetails(const Context &context);
ReportData serviceDue(const Context &context);
ReportData serviceHistory(const Context &context);
ReportData events(const Context &context);
ReportData summary(const Context &context);
ReportData runningCosts(const Context &context);
ReportData byLocation(const Context &context);

} // namespace peld::report
