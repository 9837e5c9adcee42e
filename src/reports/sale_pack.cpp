#include "reports/sale_pack.h"

#include "core/bidi_text.h"
#include "reports/report_builder.h"
#include "reports/report_cells.h"
#include "frame/format/date_format.h"
#include "frame/format/distance_format.h"
#include "frame/format/registration_format.h"

#include <algorithm>
#include <vector>

namespace peld {

namespace {

QString dash(const std::optional<QString> &text)
{
    const QString t = text.value_or(QString()).trimmed();
    return t.isEmpty() ? QStringLiteral("-") : t;
}

QList<ReportSection> detailSections(const Vehicle &vehicle, const Currency &currency, const Clock &clock)
{
    ReportOptions options;
    options.currency = currency;
    const std::vector<Vehicle> one{vehicle};
    const ReportData summary = buildReport(ReportKind::summary, one, false, vehicle.id, clock, options);
    QList<ReportSection> out;
    for (const ReportSection &s : summary.sections) {
        ReportSection d;
        d.heading = QStringLiteral("Vehicle details");
        d.columns = s.columns;
        for (const QStringList &row : s.rows) {
            const QString item = row.value(0);
            if (item != QStringLiteral("Purchase price") && item != QStringLiteral("Sale price") &&
                item != QStringLiteral("Purchase date"))
                d.rows.append(row);
        }
        d.emptyText = QStringLiteral("Nothing to show.");
        d.flex = s.flex;
        out.append(d);
    }
    return out;
}

ReportSection keyDates(const Vehicle &v, DistanceUnit unit)
{
    ReportSection s;
    s.heading = QStringLiteral("Key dates");
    s.columns = {QStringLiteral("Item"), QStringLiteral("Date")};
    s.flex = QList<int>{1, 2};
    s.emptyText = QStringLiteral("No dates recorded.");
    QStringList service;
    if (v.serviceDue)
        service.append(formatDate(*v.serviceDue));
    if (v.serviceDueMileage)
        service.append(QStringLiteral("at ") + formatDistance(*v.serviceDueMileage, unit));
    if (v.motDue)
        s.rows.append({QStringLiteral("MOT due"), formatDate(*v.motDue)});
    if (v.taxDue)
        s.rows.append({QStringLiteral("Tax due"), formatDate(*v.taxDue)});
    if (!service.isEmpty())
        s.rows.append({QStringLiteral("Service due"), service.join(QStringLiteral(" or "))});
    if (v.insuranceDue)
        s.rows.append({QStringLiteral("Insurance renewal"), formatDate(*v.insuranceDue)});
    return s;
}

ReportSection serviceHistory(std::span<const ServiceRecord> records, bool includeCosts, DistanceUnit unit,
                             const Currency &currency)
{
    std::vector<const ServiceRecord *> live;
    for (const ServiceRecord &r : records)
        if (!r.deletedAt)
            live.push_back(&r);
    std::stable_sort(live.begin(), live.end(), [](const ServiceRecord *a, const ServiceRecord *b) { return a->date > b->date; });

    ReportSection s;
    s.heading = QStringLiteral("Service history");
    s.columns = {QStringLiteral("Date"), QStringLiteral("Mileage"), QStringLiteral("Garage"), QStringLiteral("Notes")};
    QList<int> flex{2, 2, 3, 5};
    if (includeCosts) {
        s.columns.append(QStringLiteral("Cost"));
        flex.append(2);
    }
    s.flex = flex;
    s.emptyText = QStringLiteral("No service records.");
    qint64 total = 0;
    bool anyCost = false;
    for (const ServiceRecord *r : live) {
        QStringList row{formatDate(r->date),
                        r->mileage ? formatDistance(*r->mileage, unit) : QStringLiteral("-"), dash(r->garage),
                        dash(r->notes)};
        if (includeCosts) {
            row.append(r->costPence ? formatMoneyIn(currency, *r->costPence) : QStringLiteral("-"));
            anyCost = anyCost || r->costPence.has_value();
            total += r->costPence.value_or(0);
        }
        s.rows.append(row);
    }
    if (includeCosts && anyCost)
        s.rows.append({QStringLiteral("Total"), QString(), QString(), QString(), formatMoneyIn(currency, total)});
    return s;
}

ReportSection documentsOnFile(std::span<const VehicleDocument> documents)
{
    std::vector<const VehicleDocument *> live;
    for (const VehicleDocument &d : documents)
        if (!d.deletedAt)
            live.push_back(&d);
    std::stable_sort(live.begin(), live.end(),
                     [](const VehicleDocument *a, const VehicleDocument *b) { return a->createdAt > b->createdAt; });
    ReportSection s;
    s.heading = QStringLiteral("Receipts and documents on file");
    s.columns = {QStringLiteral("Title"), QStringLiteral("Category"), QStringLiteral("Added")};
    s.flex = QList<int>{5, 3, 2};
    s.emptyText = QStringLiteral("No documents recorded.");
    for (const VehicleDocument *d : live)
        s.rows.append({d->title.trimmed().isEmpty() ? d->originalName : d->title, d->category,
                       formatDate(d->createdAt)});
    return s;
}

} // namespace

ReportData buildSalePack(const Vehicle &vehicle, std::span<const ServiceRecord> services,
                         std::span<const VehicleDocument> documents, bool includeCosts, DistanceUnit unit,
                         const Currency &currency, const Clock &clock)
{
    // One local day for both the "Prepared" line and the closing line.
    const QString today = formatDate(clock.localToday());

    ReportData pack;
    pack.title = QStringLiteral("Sale pack - ") + report::vehicleName(vehicle);
    pack.subtitle = isolatedLine(regOrNoReg(vehicle.registration)) + QStringLiteral("  |  Prepared ") + today;
    pack.sections = detailSections(vehicle, currency, clock);
    pack.sections.append(keyDates(vehicle, unit));
    pack.sections.append(serviceHistory(services, includeCosts, unit, currency));
    pack.sections.append(documentsOnFile(documents));
    pack.generated = QStringLiteral("Prepared by the owner from PELD records, ") + today;
    pack.notes.append(QStringLiteral("Prepared by the owner from PELD records. Information is as recorded by the owner "
                                     "and has not been independently checked. Please inspect the vehicle and its "
                                     "paperwork before buying."));
    if (!hasRegistration(vehicle.registration))
        pack.notes.append(QStringLiteral("Registration unknown: the registration has not been recorded for this vehicle."));
    pack.landscape = false;
    return pack;
}

} // namespace peld
