#include "reports/report_builder.h"

#include "core/bidi_text.h"
#include "reminders/reminder.h"
#include "reports/report_cells.h"
#include "frame/format/date_format.h"
#include "frame/format/distance_format.h"
#include "frame/format/registration_format.h"

#include <algorithm>

namespace peld {

namespace report {

ReportData Context::start() const
{
    ReportData report;
    report.title = reportKindTitle(kind);
    report.subtitle = subtitle;
    report.generated = generated;
    report.landscape = isLandscape(kind);
    return report;
}

// Make and model each on one line and isolated: an override or a right-to-left name in one
// cannot turn the other or the words after, also past a line break of its own.
QString vehicleName(const Vehicle &v)
{
    return leftToRightStart(isolatedLine(v.make) + QLatin1Char(' ') + isolatedLine(v.model));
}

QString nameKey(const Vehicle &v) { return (v.make + QLatin1Char(' ') + v.model).toLower(); }

QString registrationCell(const Vehicle &v) { return regOrNoReg(v.registration); }

QString vehicleHeading(const Vehicle &v)
{
    return vehicleName(v) + QStringLiteral("  -  ") + isolatedLine(registrationCell(v));
}

QString textCell(const QString &text) { return text.trimmed().isEmpty() ? QStringLiteral("-") : text; }

QString optionalTextCell(const std::optional<QString> &text) { return textCell(text.value_or(QString())); }

QString dateCell(const QDateTime &date) { return formatDate(date); }

QString statusCell(const QDateTime &date, QDate today)
{
    QString text = whenTextForDays(daysUntilDate(date, today));
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

QString distanceCell(qint64 miles, DistanceUnit unit) { return formatDistance(miles, unit); }

QString Context::money(qint64 pence) const { return formatMoneyIn(currency, pence); }

void addSection(ReportData &report, ReportSection section)
{
    Q_ASSERT_X(section.isWellFormed(), "addSection", "a row or the widths do not match the columns");
    report.sections.append(std::move(section));
}

} // namespace report

namespace {

QString filterLine(ReportKind kind, bool ownedOnly, const ReportOptions &options)
{
    QString line = QStringLiteral("Vehicle type: ") + options.typeFilter.value_or(QStringLiteral("All types"))
                   + QStringLiteral("  |  ");
    line += !isVehicleByVehicle(kind) || ownedOnly ? QStringLiteral("Currently owned vehicles only")
                                                   : QStringLiteral("Owned and previously owned vehicles");
    switch (kind) {
    case ReportKind::insuranceDetails:
        line += QStringLiteral("  |  Policies: ")
                + (options.currentOnly ? QStringLiteral("Current only") : QStringLiteral("All"));
        break;
    case ReportKind::runningCosts:
        line += QStringLiteral("  |  Period: ") + costPeriodLabel(options.period);
        break;
    case ReportKind::serviceHistory:
        line += QStringLiteral("  |  Costs: ")
                + (options.includeCosts ? QStringLiteral("Included") : QStringLiteral("Not included"));
        break;
    default:
        break;
    }
    return line;
}

std::vector<const Vehicle *> selectVehicles(ReportKind kind, std::span<const Vehicle> vehicles, bool ownedOnly,
                                            const std::optional<QString> &vehicleId, const ReportOptions &options)
{
    const bool byVehicle = isVehicleByVehicle(kind);
    struct Keyed {
        QString key;
        const Vehicle *vehicle;
    };
    std::vector<Keyed> selected;
    for (const Vehicle &v : vehicles) {
        if (!v.owned && (!byVehicle || ownedOnly))
            continue;
        if (options.typeFilter && v.vehicleType != *options.typeFilter)
            continue;
        if (byVehicle && vehicleId && v.id != *vehicleId)
            continue;
        selected.push_back({report::nameKey(v), &v});
    }
    std::ranges::stable_sort(selected, std::less<>(), &Keyed::key);
    std::vector<const Vehicle *> sorted;
    sorted.reserve(selected.size());
    for (const Keyed &k : selected)
        sorted.push_back(k.vehicle);
    return sorted;
}

} // namespace

ReportData buildReport(ReportKind kind, std::span<const Vehicle> vehicles, bool ownedOnly,
                       const std::optional<QString> &vehicleId, const Clock &clock, const ReportOptions &options)
{
    const QDate today = clock.localToday();
    const QDateTime localNow = clock.nowUtc().toLocalTime();
    const report::Context context{
        kind,
        selectVehicles(kind, vehicles, ownedOnly, vehicleId, options),
        filterLine(kind, ownedOnly, options),
        QStringLiteral("Generated ") + formatDate(localNow.date()) + QLatin1Char(' ')
            + localNow.time().toString(QStringLiteral("HH:mm")),
        today,
        options,
        options.currency,
    };
    switch (kind) {
    case ReportKind::mot:
    case ReportKind::tax:
    case ReportKind::insurance: return report::single(context);
    case ReportKind::insuranceDetails: return report::insuranceDetails(context);
    case ReportKind::service: return report::serviceDue(context);
    case ReportKind::serviceHistory: return report::serviceHistory(context);
    case ReportKind::events: return report::events(context);
    case ReportKind::summary: return report::summary(context);
    case ReportKind::runningCosts: return report::runningCosts(context);
    case ReportKind::byLocation: return report::byLocation(context);
    }
    Q_UNREACHABLE();
    return {};
}

} // namespace peld
