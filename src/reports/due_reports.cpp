// The reports of due dates, policies and service records.

#include "reports/record_groups.h"
#include "reports/report_cells.h"
#include "frame/format/date_format.h"
#include "store/insurance_rules.h"

#include <algorithm>

namespace peld::report {

namespace {

const QString kDash = QStringLiteral("-");

// The date a single-date report reads, and its column.
struct SingleDate {
    std::optional<QDateTime> Vehicle::*date;
    QString column;
};

SingleDate singleDateOf(ReportKind kind)
{
    switch (kind) {
    case ReportKind::tax: return {&Vehicle::taxDue, QStringLiteral("Tax due")};
    case ReportKind::insurance: return {&Vehicle::insuranceDue, QStringLiteral("Insurance renewal")};
    default: return {&Vehicle::motDue, QStringLiteral("MOT due")};
    }
}

QString policyStatusWord(PolicyStatus status)
{
    switch (status) {
    case PolicyStatus::notStarted: return QStringLiteral("Not yet started");
    case PolicyStatus::expired: return QStringLiteral("Expired");
    case PolicyStatus::current: return QStringLiteral("Current");
    }
    return {};
}

// A stored text shown as it is, "-" when absent or empty.
QString asStoredCell(const std::optional<QString> &text)
{
    return text && !text->isEmpty() ? *text : kDash;
}

// A section with no rows that only shows its empty text.
ReportSection emptySection(QStringList columns, QString emptyText)
{
    ReportSection section;
    section.columns = std::move(columns);
    section.emptyText = std::move(emptyText);
    return section;
}

} // namespace

ReportData single(const Context &context)
{
    const SingleDate read = singleDateOf(context.kind);
    std::vector<const Vehicle *> dated;
    std::vector<const Vehicle *> undated;
    for (const Vehicle *v : context.vehicles)
        (v->*read.date ? dated : undated).push_back(v);
    sortByKeyThenName(dated, [&](const Vehicle *v) { return *(v->*read.date); });

    ReportSection section;
    section.columns = {QStringLiteral("Vehicle"), QStringLiteral("Registration"), QStringLiteral("Type"), read.column,
                       QStringLiteral("Status")};
    for (const Vehicle *v : dated) {
        const QDateTime &date = *(v->*read.date);
        section.rows.append({vehicleName(*v), registrationCell(*v), textCell(v->vehicleType), dateCell(date),
                             statusCell(date, context.today)});
    }
    for (const Vehicle *v : undated)
        section.rows.append({vehicleName(*v), registrationCell(*v), textCell(v->vehicleType),
                             QStringLiteral("Not recorded"), kDash});
    section.emptyText = QStringLiteral("No vehicles match.");

    ReportData report = context.start();
    addSection(report, std::move(section));
    report.notes = {QStringLiteral("Soonest first. Vehicles with no date recorded are listed last.")};
    return report;
}

ReportData insuranceDetails(const Context &context)
{
    const ReportOptions &options = context.options;
    const auto policiesByVehicle = groupByVehicle(options.policies, [&](const InsurancePolicyRecord &p) {
        return !p.deletedAt
               && (!options.currentOnly
                   || policyStatusOn(p.startDate, p.endDate, context.today) == PolicyStatus::current);
    });

    ReportData report = context.start();
    qsizetype shown = 0;
    for (const Vehicle *v : context.vehicles) {
        std::vector<const InsurancePolicyRecord *> policies = policiesByVehicle.value(v->id);
        std::ranges::stable_sort(policies, std::greater<>(), &InsurancePolicyRecord::startDate);

        ReportSection section;
        section.heading = vehicleHeading(*v);
        section.columns = {
            QStringLiteral("Insurer"),        QStringLiteral("Policy number"), QStringLiteral("Type"),
            QStringLiteral("Start"),          QStringLiteral("End"),           QStringLiteral("Status"),
            QStringLiteral("Annual cost"),    QStringLiteral("Claims phone"),  QStringLiteral("Claims email"),
            QStringLiteral("Claims website"), QStringLiteral("Notes")};
        for (const InsurancePolicyRecord *p : policies) {
            section.rows.append({
                textCell(p->company),
                textCell(p->policyNumber),
                textCell(p->policyType),
                dateCell(p->startDate),
                dateCell(p->endDate),
                policyStatusWord(policyStatusOn(p->startDate, p->endDate, context.today)),
                p->annualCostPence ? context.money(*p->annualCostPence) : kDash,
                asStoredCell(p->claimsPhone),
                asStoredCell(p->claimsEmail),
                asStoredCell(p->claimsWebsite),
                asStoredCell(p->notes),
            });
        }
        shown += section.rows.size();
        section.emptyText = options.currentOnly ? QStringLiteral("No current policy.")
                                                : QStringLiteral("No policies recorded.");
        section.flex = QList<int>{3, 3, 3, 2, 2, 2, 2, 3, 4, 4, 5};
        section.grid = true;
        addSection(report, std::move(section));
    }
    if (context.vehicles.empty())
        addSection(report, emptySection({QStringLiteral("Insurer")}, QStringLiteral("No vehicles match.")));

    report.notes = {
        QStringLiteral("A policy is current when today falls between its start and end dates, including both days."),
        QStringLiteral("%1 polic%2 shown.").arg(shown).arg(shown == 1 ? QStringLiteral("y") : QStringLiteral("ies")),
    };
    return report;
}

ReportData serviceDue(const Context &context)
{
    const DistanceUnit unit = context.options.unit;
    std::vector<const Vehicle *> dated;
    std::vector<const Vehicle *> byMileage;
    qsizetype neither = 0;
    for (const Vehicle *v : context.vehicles) {
        if (v->serviceDue)
            dated.push_back(v);
        else if (v->serviceDueMileage)
            byMileage.push_back(v);
        else
            ++neither;
    }
    sortByKeyThenName(dated, [](const Vehicle *v) { return *v->serviceDue; });
    sortByKeyThenName(byMileage, [](const Vehicle *v) { return *v->serviceDueMileage; });

    ReportData report = context.start();
    ReportSection first;
    first.columns = {QStringLiteral("Vehicle"),     QStringLiteral("Registration"), QStringLiteral("Type"),
                     QStringLiteral("Service due"), QStringLiteral("Or at mileage"), QStringLiteral("Status")};
    for (const Vehicle *v : dated)
        first.rows.append({vehicleName(*v), registrationCell(*v), textCell(v->vehicleType), dateCell(*v->serviceDue),
                           v->serviceDueMileage ? distanceCell(*v->serviceDueMileage, unit) : kDash,
                           statusCell(*v->serviceDue, context.today)});
    first.emptyText = QStringLiteral("No vehicles have a service due date recorded.");
    addSection(report, std::move(first));

    if (!byMileage.empty()) {
        ReportSection second;
        second.heading = QStringLiteral("Service due by mileage (no service date recorded)");
        second.columns = {QStringLiteral("Vehicle"), QStringLiteral("Registration"), QStringLiteral("Type"),
                          QStringLiteral("Service due at")};
        for (const Vehicle *v : byMileage)
            second.rows.append({vehicleName(*v), registrationCell(*v), textCell(v->vehicleType),
                                distanceCell(*v->serviceDueMileage, unit)});
        second.emptyText = QStringLiteral("Nothing to show.");
        addSection(report, std::move(second));
    }

    if (neither > 0)
        report.notes = {QStringLiteral("%1 vehicle%2 neither a service date nor a service mileage recorded.")
                            .arg(neither)
                            .arg(neither == 1 ? QStringLiteral(" has") : QStringLiteral("s have"))};
    return report;
}

ReportData serviceHistory(const Context &context)
{
    const ReportOptions &options = context.options;
    const auto recordsByVehicle =
        groupByVehicle(options.services, [](const ServiceRecord &s) { return !s.deletedAt; });

    ReportData report = context.start();
    for (const Vehicle *v : context.vehicles) {
        std::vector<const ServiceRecord *> records = recordsByVehicle.value(v->id);
        if (records.empty())
            continue;
        std::ranges::stable_sort(records, std::greater<>(), &ServiceRecord::date);

        ReportSection section;
        section.heading = vehicleHeading(*v);
        section.columns = {QStringLiteral("Date"), QStringLiteral("Mileage"), QStringLiteral("Garage"),
                           QStringLiteral("Work done / notes")};
        QList<int> flex{2, 2, 3, 6};
        if (options.includeCosts) {
            section.columns.append(QStringLiteral("Cost"));
            flex.append(2);
        }
        for (const ServiceRecord *s : records) {
            QStringList row{dateCell(s->date), s->mileage ? distanceCell(*s->mileage, options.unit) : kDash,
                            s->garage ? textCell(s->garage->trimmed()) : kDash,
                            s->notes ? textCell(s->notes->trimmed()) : kDash};
            if (options.includeCosts)
                row.append(s->costPence ? context.money(*s->costPence) : kDash);
            section.rows.append(std::move(row));
        }
        section.emptyText = QStringLiteral("Nothing to show.");
        section.flex = std::move(flex);
        section.grid = true;
        addSection(report, std::move(section));
    }
    if (report.sections.isEmpty())
        addSection(report, emptySection({QStringLiteral("Date"), QStringLiteral("Mileage"), QStringLiteral("Garage"),
                                         QStringLiteral("Work done / notes")},
                                        QStringLiteral("No service records for the selected vehicles.")));
    report.notes = {QStringLiteral("Newest first. Vehicles with no service records are not listed.")};
    return report;
}

ReportData events(const Context &context)
{
    struct Event {
        QDateTime date;
        QString label;
        const Vehicle *vehicle;
    };
    // From today to the same day next year, both included; built by hand because
    // QDate::addYears moves 29 February to 28 February, and a year on it is 1 March.
    const QDate startDay = context.today;
    QDate endDay(startDay.year() + 1, startDay.month(), startDay.day());
    if (!endDay.isValid())
        endDay = QDate(startDay.year() + 1, 3, 1);

    std::vector<Event> found;
    qsizetype earlier = 0;
    for (const Vehicle *v : context.vehicles) {
        const std::pair<const std::optional<QDateTime> &, QString> offered[] = {
            {v->motDue, QStringLiteral("MOT due")},
            {v->taxDue, QStringLiteral("Tax due")},
            {v->insuranceDue, QStringLiteral("Insurance renewal")},
            {v->serviceDue, QStringLiteral("Service due")},
        };
        for (const auto &[date, label] : offered) {
            if (!date)
                continue;
            const QDate day = calendarDayOf(*date);
            if (day < startDay)
                ++earlier;
            else if (day <= endDay)
                found.push_back({date->toUTC(), label, v});
        }
    }
    sortByKeyThenName(
        found, [](const Event &e) { return e.date; }, [](const Event &e) -> const Vehicle & { return *e.vehicle; });

    ReportSection section;
    section.heading = formatDate(startDay) + QStringLiteral(" to ") + formatDate(endDay);
    section.columns = {QStringLiteral("Date"), QStringLiteral("Event"),        QStringLiteral("Vehicle"),
                       QStringLiteral("Registration"), QStringLiteral("Type"), QStringLiteral("Status")};
    for (const Event &e : found)
        section.rows.append({dateCell(e.date), e.label, vehicleName(*e.vehicle), registrationCell(*e.vehicle),
                             textCell(e.vehicle->vehicleType), statusCell(e.date, context.today)});
    section.emptyText = QStringLiteral("No events in the next 12 months.");

    ReportData report = context.start();
    addSection(report, std::move(section));
    if (earlier > 0)
        report.notes.append(
            QStringLiteral("%1 earlier item%2 already overdue and not listed here - see the individual reports.")
                .arg(earlier)
                .arg(earlier == 1 ? QStringLiteral(" is") : QStringLiteral("s are")));
    report.notes.append(
        QStringLiteral("Mileage-based service reminders are not dated, so they appear only in the Service report."));
    return report;
}

} // namespace peld::report
