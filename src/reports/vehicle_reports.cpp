// The reports that describe the vehicles themselves: summary, running costs, locations.

#include "core/bidi_text.h"
#include "core/number_format.h"
#include "core/rounding.h"
#include "reports/record_groups.h"
#include "reminders/reminder.h"
#include "reports/report_cells.h"
#include "costs/running_costs.h"
#include "frame/format/distance_format.h"
#include "frame/format/location_format.h"
#include "frame/format/pressure_format.h"

#include <QHash>

#include <algorithm>

namespace peld::report {

namespace {

const QString kDash = QStringLiteral("-");

QString yesNo(bool yes) { return yes ? QStringLiteral("Yes") : QStringLiteral("No"); }

QList<QStringList> summaryRows(const Vehicle &v, const Context &context)
{
    const QDate today = context.today;
    QList<QStringList> rows;
    const auto add = [&](const char *label, const QString &value) { rows.append({QString::fromUtf8(label), value}); };
    add("Type", textCell(v.vehicleType));
    add("Make", textCell(v.make));
    add("Model", textCell(v.model));
    if (v.variant && !v.variant->trimmed().isEmpty())
        add("Gen/Variant/Trim/Edition/Engine", v.variant->trimmed());
    add("Registration", registrationCell(v));
    add("Fuel type", textCell(v.engineType));
    add("Engine capacity", v.engineCapacityCc ? formatGrouped(*v.engineCapacityCc) + QStringLiteral(" cc") : kDash);
    add("Gearbox", textCell(v.gearbox));
    add("Drive", textCell(v.drive));
    add("Doors", v.doors ? QString::number(*v.doors) : QStringLiteral("Not recorded"));
    // A year of 0 is one that was never entered.
    add("Year manufactured", v.yearManufactured > 0 ? QString::number(v.yearManufactured) : kDash);
    add("VIN", optionalTextCell(v.vin));
    add("Colour", textCell(v.colour));
    add("Tyre size front", optionalTextCell(v.tyreSizeFront));
    add("Tyre size rear", optionalTextCell(v.tyreSizeRear));
    add("Tyre pressure front", formatPressure(v.tyrePressureFront, v.tyrePressureFrontUnit));
    add("Tyre pressure rear", formatPressure(v.tyrePressureRear, v.tyrePressureRearUnit));
    if (v.purchasePricePence)
        add("Purchase price", context.money(*v.purchasePricePence));
    if (v.salePricePence)
        add("Sale price", context.money(*v.salePricePence));
    if (v.purchaseDate)
        add("Purchase date", dateCell(*v.purchaseDate));
    add("Currently owned", yesNo(v.owned));
    add("Sold date", v.soldDate ? dateCell(*v.soldDate) : kDash);
    add("SORN", yesNo(v.sornDate && daysUntilDate(*v.sornDate, today) <= 0));
    add("SORN date", v.sornDate ? dateCell(*v.sornDate) : kDash);
    return rows;
}

QStringList vehicleRows(const Vehicle &v) { return {vehicleName(v), registrationCell(v), textCell(v.vehicleType)}; }

ReportSection locationSection(QString heading, const std::vector<const Vehicle *> &vehicles)
{
    ReportSection section;
    section.heading = std::move(heading);
    section.columns = {QStringLiteral("Vehicle"), QStringLiteral("Registration"), QStringLiteral("Type")};
    for (const Vehicle *v : vehicles)
        section.rows.append(vehicleRows(*v));
    section.emptyText = QStringLiteral("Nothing to show.");
    section.flex = QList<int>{4, 2, 2};
    return section;
}

} // namespace

ReportData summary(const Context &context)
{
    ReportData report = context.start();
    bool first = true;
    for (const Vehicle *v : context.vehicles) {
        ReportSection section;
        section.heading = vehicleHeading(*v);
        section.columns = {QStringLiteral("Detail"), QStringLiteral("Value")};
        section.rows = summaryRows(*v, context);
        section.emptyText = QStringLiteral("Nothing to show.");
        section.newPage = !first;
        section.flex = QList<int>{1, 2};
        addSection(report, std::move(section));
        first = false;
    }
    if (context.vehicles.empty()) {
        ReportSection section;
        section.columns = {QStringLiteral("Detail"), QStringLiteral("Value")};
        section.emptyText = QStringLiteral("No vehicles match.");
        addSection(report, std::move(section));
    }
    report.notes = {QStringLiteral(
        "Vehicle characteristics only. MOT, tax, insurance and service dates are in the other reports.")};
    return report;
}

ReportData runningCosts(const Context &context)
{
    const ReportOptions &options = context.options;
    const bool km = options.unit == DistanceUnit::km;
    const QString minorUnit = context.currency.minorUnit;

    // Each list is split by vehicle once, so a vehicle's costs read only its own records.
    const auto fuelByVehicle = groupByVehicle(options.fuel);
    const auto servicesByVehicle = groupByVehicle(options.services);
    const auto policiesByVehicle = groupByVehicle(options.policies);
    const auto recordsOf = [](const auto &groups, const QString &id) {
        using Group = std::remove_cvref_t<decltype(*groups.begin())>;
        const auto found = groups.constFind(id);
        return found == groups.constEnd() ? std::span<const typename Group::value_type>()
                                          : std::span<const typename Group::value_type>(*found);
    };

    ReportSection section;
    section.columns = {QStringLiteral("Vehicle"), QStringLiteral("Reg"),     QStringLiteral("Fuel"),
                       QStringLiteral("Charging"), QStringLiteral("Service"), QStringLiteral("Insurance (est.)"),
                       QStringLiteral("Total"),
                       km ? QStringLiteral("Km") : QStringLiteral("Miles"),
                       km ? QStringLiteral("Per km") : QStringLiteral("Per mile")};
    qint64 fuel = 0, charging = 0, service = 0, insurance = 0, uncosted = 0;
    for (const Vehicle *v : context.vehicles) {
        const VehicleCosts c = costsFor(*v, recordsOf(fuelByVehicle, v->id), context.today, options.period,
                                        recordsOf(policiesByVehicle, v->id), recordsOf(servicesByVehicle, v->id));
        const qint64 total = c.totalPence();
        QString distance = kDash;
        QString perUnit = kDash;
        if (c.distanceMiles) {
            distance = formatGrouped(milesToDisplay(*c.distanceMiles, options.unit));
            if (*c.distanceMiles >= 1) {
                double pencePer = double(total) / double(*c.distanceMiles);
                if (km)
                    pencePer /= kilometresPerMile;
                perUnit = formatFixed(pencePer, 1) + minorUnit;
            }
        }
        section.rows.append({vehicleName(*v), registrationCell(*v), context.money(c.fuelPence), context.money(c.chargingPence),
                             context.money(c.servicePence), context.money(c.insurancePence), context.money(total), distance,
                             perUnit});
        fuel += c.fuelPence;
        charging += c.chargingPence;
        service += c.servicePence;
        insurance += c.insurancePence;
        uncosted += c.uncostedCount;
    }
    if (context.vehicles.size() >= 2)
        section.rows.append({QStringLiteral("All vehicles"), QString(), context.money(fuel), context.money(charging),
                             context.money(service), context.money(insurance), context.money(fuel + charging + service + insurance),
                             QString(), QString()});
    section.emptyText = QStringLiteral("No vehicles match.");
    section.flex = QList<int>{3, 2, 2, 2, 2, 2, 2, 2, 2};
    section.grid = true;
    section.unbroken = {1};

    ReportData report = context.start();
    addSection(report, std::move(section));
    report.notes.append(QStringLiteral(
        "Insurance is each policy's latest annual cost shared over the days it covers within the period (annual cost "
        "x days / 365): an estimate, and only for policies with a cost recorded."));
    report.notes.append((km ? QStringLiteral("Distance") : QStringLiteral("Miles"))
                        + QStringLiteral(" is the highest minus the lowest odometer reading entered in the period "
                                         "(fuel, charge and service entries), so they need at least two readings. "
                                         "Cost per ")
                        + (km ? QStringLiteral("km") : QStringLiteral("mile"))
                        + QStringLiteral(" uses the total including insurance."));
    if (uncosted >= 1)
        report.notes.append(QStringLiteral("%1 entr%2 no cost recorded and count as zero.")
                                .arg(uncosted)
                                .arg(uncosted == 1 ? QStringLiteral("y has") : QStringLiteral("ies have")));
    report.notes.append(QStringLiteral(
        "Purchase price, tax, MOT fees, tyres and other costs are not recorded in PELD, so are not included."));
    return report;
}

ReportData byLocation(const Context &context)
{
    struct Place {
        QString key;
        const StorageLocation *location;
    };
    std::vector<Place> places;
    QHash<QString, const StorageLocation *> byId;
    for (const StorageLocation &l : context.options.locations) {
        places.push_back({l.name.toLower(), &l});
        byId.insert(l.id, &l);
    }
    std::ranges::stable_sort(places, std::less<>(), &Place::key);

    QHash<QString, std::vector<const Vehicle *>> vehiclesAt;
    std::vector<const Vehicle *> nowhere;
    for (const Vehicle *v : context.vehicles) {
        if (v->locationId && byId.contains(*v->locationId))
            vehiclesAt[*v->locationId].push_back(v);
        else
            nowhere.push_back(v);
    }

    ReportData report = context.start();
    for (const Place &p : places) {
        const auto found = vehiclesAt.constFind(p.location->id);
        if (found == vehiclesAt.constEnd())
            continue;
        // Name, type, road and postcode each on one line and isolated: one cannot turn the
        // brackets or another, also past a line break of its own.
        QString heading = isolatedLine(p.location->name) + QStringLiteral(" (")
                          + isolatedLine(p.location->locationType) + QLatin1Char(')');
        if (const std::optional<QString> where = locationWhereLine(*p.location))
            heading += QStringLiteral(" - ") + *where;
        addSection(report, locationSection(leftToRightStart(heading), *found));
        // A location listed twice under one id shows its vehicles once.
        vehiclesAt.erase(found);
    }
    if (!nowhere.empty())
        addSection(report, locationSection(QStringLiteral("No location"), nowhere));
    report.notes = {QStringLiteral("Locations are listed A-Z. Locations with no vehicles in them are not shown.")};
    return report;
}

} // namespace peld::report
