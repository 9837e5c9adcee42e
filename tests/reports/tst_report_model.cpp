// The report model and the due-date reports, as whole tables.

#include "reports/report_builder.h"
#include "support/sample_records.h"
#include "support/fixed_clock.h"
#include "support/zone_main.h"

#include <QTest>

using namespace peld;
using namespace peld::test;

// Registers ReportKind with the meta-type system so it can serve as a QTest data column and be
// read back with QFETCH.
Q_DECLARE_METATYPE(ReportKind)

namespace {

// 09:05 on 14 Dec 2026; the tests run in UTC, so that is also the local time.
const QDateTime kNow(QDate(2026, 12, 14), QTime(9, 5), Qt::UTC);
// Expected generated line for kNow: day, short month name, year and 24-hour time, with no seconds.
const QString kGenerated = QStringLiteral("Generated 14 Dec 2026 09:05");

using Rows = QList<QStringList>;

// Test vehicle with an optional registration; left empty, the reports below show it as "No reg.".
Vehicle vehicle(const QString &id, const QString &make, const QString &model, const QString &registration = {})
{
    Vehicle v = costVehicle(id, make, model);
    v.registration = registration;
    return v;
}

// Returns a message naming the first section that fails isWellFormed, using "-" for a section
// without a heading, or an empty string when every section passes.
QString sectionShapeProblem(const ReportData &report)
{
    for (const ReportSection &s : report.sections)
        if (!s.isWellFormed())
            return QStringLiteral("section %1 of \"%2\" is not well formed").arg(s.heading.value_or("-"), report.title);
    return {};
}

} // namespace

class TestReportModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void kindsInMenuOrder();
    void filterLine_data();
    void filterLine();
    void selectionAndOrder();
    void noVehicleSelected_data();
    void noVehicleSelected();

    void singleDateListsUndatedLast();
    void singleDateStatuses();
    void insuranceDetailsTable();
    void insuranceCurrentOnly();
    void serviceDueTwoSections();
    void serviceHistoryTable();
    void serviceHistoryWithoutCosts();
    void eventsWindowIsOneYearInclusive();
    void eventsWindowFrom29February();

private:
    // Defaults: no options, owned vehicles only, no single vehicle chosen.
    ReportData build(ReportKind kind, const std::vector<Vehicle> &vehicles, ReportOptions options = {},
                     bool ownedOnly = true, const std::optional<QString> &vehicleId = std::nullopt);

    // Shared clock handed to every buildReport call.
    FixedClock clock_{kNow};
};

// QTest calls init before every test function, so a clock moved in one test, as the leap-day test
// does, cannot leak into the next.
void TestReportModel::init() { clock_.set(kNow); }

ReportData TestReportModel::build(ReportKind kind, const std::vector<Vehicle> &vehicles, ReportOptions options,
                                  bool ownedOnly, const std::optional<QString> &vehicleId)
{
    // Every test builds through here, so each report is also checked for well-formed sections and
    // for coming out equal when rebuilt from the same inputs and clock.
    ReportData report = buildReport(kind, vehicles, ownedOnly, vehicleId, clock_, options);
    const QString problem = sectionShapeProblem(report);
    // QVERIFY2 and QCOMPARE end with a bare return on failure, which cannot compile in a function
    // returning ReportData; the immediately called lambdas give them a void function to return
    // from, and the failure is still recorded against the running test.
    [&] { QVERIFY2(problem.isEmpty(), qPrintable(problem)); }();
    // Built anew from the same input, the report is the same value.
    [&] { QCOMPARE(buildReport(kind, vehicles, ownedOnly, vehicleId, clock_, options), report); }();
    return report;
}

void TestReportModel::kindsInMenuOrder()
{
    QStringList titles;
    QStringList landscape;
    // Every kind is built from an empty vehicle list, so titles and the generated line must not
    // depend on there being data.
    for (ReportKind kind : allReportKinds) {
        titles << reportKindTitle(kind);
        const ReportData report = build(kind, {});
        QCOMPARE(report.title, reportKindTitle(kind));
        QCOMPARE(report.generated, kGenerated);
        if (report.landscape)
            landscape << report.title;
    }
    QCOMPARE(titles, QStringList({"MOT due by vehicle", "Tax due by vehicle", "Insurance renewal by vehicle",
                                  "Insurance details by vehicle", "Service due by vehicle",
                                  "Service history by vehicle", "All events - next 12 months", "Vehicle summary",
                                  "Running costs by vehicle", "Vehicles by location"}));
    // Only these two of the ten kinds are laid out landscape.
    QCOMPARE(landscape, QStringList({"Insurance details by vehicle", "Running costs by vehicle"}));
}

void TestReportModel::filterLine_data()
{
    QTest::addColumn<ReportKind>("kind");
    QTest::addColumn<bool>("ownedOnly");
    QTest::addColumn<QString>("typeFilter");
    QTest::addColumn<QString>("line");
    // Prefix expected when no type filter is set.
    const QString all = QStringLiteral("Vehicle type: All types  |  ");
    QTest::newRow("mot, owned") << ReportKind::mot << true << QString() << all + "Currently owned vehicles only";
    // The MOT report calls itself owned-only even when ownedOnly is false, matching
    // selectionAndOrder where it drops the sold vehicle anyway; events reads the same.
    QTest::newRow("mot always says owned")
        << ReportKind::mot << false << QString() << all + "Currently owned vehicles only";
    QTest::newRow("events with a type") << ReportKind::events << false << QStringLiteral("Van / LGV / Pickup")
                                        << "Vehicle type: Van / LGV / Pickup  |  Currently owned vehicles only";
    // Summary and running costs follow the ownedOnly flag in their wording.
    QTest::newRow("summary, all") << ReportKind::summary << false << QString()
                                  << all + "Owned and previously owned vehicles";
    QTest::newRow("insurance details")
        << ReportKind::insuranceDetails << true << QString() << all + "Currently owned vehicles only  |  Policies: All";
    QTest::newRow("running costs")
        << ReportKind::runningCosts << false << QStringLiteral("Car")
        << "Vehicle type: Car  |  Owned and previously owned vehicles  |  Period: Last 12 months";
    QTest::newRow("service history")
        << ReportKind::serviceHistory << true << QString() << all + "Currently owned vehicles only  |  Costs: Included";
}

void TestReportModel::filterLine()
{
    QFETCH(ReportKind, kind);
    QFETCH(bool, ownedOnly);
    QFETCH(QString, typeFilter);
    QFETCH(QString, line);
    ReportOptions options;
    // An empty column value leaves typeFilter unset, which gives "All types".
    if (!typeFilter.isEmpty())
        options.typeFilter = typeFilter;
    QCOMPARE(build(kind, {}, options, ownedOnly).subtitle, line);

    // The tails follow their options.
    options.currentOnly = true;
    options.period = CostPeriod::allTime;
    options.includeCosts = false;
    const QString changed = build(kind, {}, options, ownedOnly).subtitle;
    // All three extra options were changed at once; each kind must pick up only the one that
    // belongs to it, and every other kind's subtitle must stay exactly as before.
    if (kind == ReportKind::insuranceDetails)
        QVERIFY(changed.endsWith(QStringLiteral("  |  Policies: Current only")));
    else if (kind == ReportKind::runningCosts)
        QVERIFY(changed.endsWith(QStringLiteral("  |  Period: All time")));
    else if (kind == ReportKind::serviceHistory)
        QVERIFY(changed.endsWith(QStringLiteral("  |  Costs: Not included")));
    else
        QCOMPARE(changed, line);
}

void TestReportModel::selectionAndOrder()
{
    Vehicle sold = vehicle("sold", "Audi", "A1");
    sold.owned = false;
    Vehicle capitals = vehicle("cap", "BMW", "X1");
    Vehicle small = vehicle("small", "alfa", "Giulia");
    Vehicle van = vehicle("van", "Citroen", "Berlingo");
    van.vehicleType = QStringLiteral("Van / LGV / Pickup");
    const std::vector<Vehicle> vehicles{capitals, sold, van, small};
    // First cell of each row in the first section, which is the vehicle name.
    const auto namesIn = [](const ReportData &r) {
        QStringList names;
        for (const QStringList &row : r.sections.front().rows)
            names << row.front();
        return names;
    };

    // Name order ignores letter case; a kind that is not vehicle by vehicle keeps owned
    // vehicles only and ignores the chosen vehicle.
    QCOMPARE(namesIn(build(ReportKind::mot, vehicles, {}, false, QStringLiteral("sold"))),
             QStringList({"alfa Giulia", "BMW X1", "Citroen Berlingo"}));
    // Running costs appends an "All vehicles" total row and, with ownedOnly false, includes the
    // sold Audi.
    QCOMPARE(namesIn(build(ReportKind::runningCosts, vehicles, {}, false)),
             QStringList({"alfa Giulia", "Audi A1", "BMW X1", "Citroen Berlingo", "All vehicles"}));
    QCOMPARE(namesIn(build(ReportKind::runningCosts, vehicles, {}, true)),
             QStringList({"alfa Giulia", "BMW X1", "Citroen Berlingo", "All vehicles"}));
    // Choosing a vehicle selects it even though it is sold, and no total row follows it.
    QCOMPARE(namesIn(build(ReportKind::runningCosts, vehicles, {}, false, QStringLiteral("sold"))),
             QStringList({"Audi A1"}));

    ReportOptions vans;
    vans.typeFilter = QStringLiteral("Van / LGV / Pickup");
    QCOMPARE(namesIn(build(ReportKind::tax, vehicles, vans)), QStringList({"Citroen Berlingo"}));
    // The type filter compares case-sensitively: the lowercase form matches no vehicle.
    vans.typeFilter = QStringLiteral("van / lgv / pickup");
    QCOMPARE(namesIn(build(ReportKind::tax, vehicles, vans)), QStringList());
}

void TestReportModel::noVehicleSelected_data()
{
    QTest::addColumn<ReportKind>("kind");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QString>("emptyText");
    QTest::addColumn<QString>("heading");
    const QStringList single{"Vehicle", "Registration", "Type", "MOT due", "Status"};
    QTest::newRow("mot") << ReportKind::mot << single << "No vehicles match." << QString();
    // With nothing selected the insurance details section carries only the Insurer column.
    QTest::newRow("insurance details") << ReportKind::insuranceDetails << QStringList{"Insurer"}
                                       << "No vehicles match." << QString();
    QTest::newRow("service") << ReportKind::service
                             << QStringList{"Vehicle", "Registration", "Type", "Service due", "Or at mileage", "Status"}
                             << "No vehicles have a service due date recorded." << QString();
    QTest::newRow("service history") << ReportKind::serviceHistory
                                     << QStringList{"Date", "Mileage", "Garage", "Work done / notes"}
                                     << "No service records for the selected vehicles." << QString();
    // The events heading shows the window from kNow's date to the same date a year on, and is kept
    // even with no rows.
    QTest::newRow("events") << ReportKind::events
                            << QStringList{"Date", "Event", "Vehicle", "Registration", "Type", "Status"}
                            << "No events in the next 12 months." << "14 Dec 2026 to 14 Dec 2027";
    QTest::newRow("summary") << ReportKind::summary << QStringList{"Detail", "Value"} << "No vehicles match."
                             << QString();
    QTest::newRow("running costs") << ReportKind::runningCosts
                                   << QStringList{"Vehicle", "Reg", "Fuel", "Charging", "Service",
                                                  "Insurance (est.)", "Total", "Miles", "Per mile"}
                                   << "No vehicles match." << QString();
}

void TestReportModel::noVehicleSelected()
{
    QFETCH(ReportKind, kind);
    QFETCH(QStringList, columns);
    QFETCH(QString, emptyText);
    QFETCH(QString, heading);
    Vehicle sold = vehicle("sold", "Audi", "A1");
    sold.owned = false;
    // This date would be listed if the vehicle were selected, so empty rows show the filters at
    // work rather than missing data.
    sold.motDue = day(2027, 1, 1);
    // Selected by nothing: no longer owned, and of another type.
    ReportOptions options;
    options.typeFilter = QStringLiteral("Motorcycle");
    const ReportData report = build(kind, {sold}, options, true);
    // Even with nothing selected, each kind yields exactly one section that keeps its columns and
    // explains the emptiness in emptyText.
    QCOMPARE(report.sections.size(), 1);
    const ReportSection &s = report.sections.front();
    QCOMPARE(s.columns, columns);
    QVERIFY(s.rows.isEmpty());
    QCOMPARE(s.emptyText, emptyText);
    QCOMPARE(s.heading.value_or(QString()), heading);
    // Among these kinds only running costs keeps its grid and column flex when empty; the others
    // drop both.
    const bool keepsItsGrid = kind == ReportKind::runningCosts;
    QCOMPARE(s.grid, keepsItsGrid);
    QCOMPARE(s.flex.has_value(), keepsItsGrid);
    QVERIFY(!s.newPage);
}

void TestReportModel::singleDateListsUndatedLast()
{
    Vehicle aardvark = vehicle("a", "Aardvark", "One");           // no date: last although first by name
    Vehicle zed = vehicle("z", "Zed", "Two", "  ZZ99 ZZZ ");
    zed.motDue = day(2027, 1, 1);
    Vehicle capital = vehicle("c", "CITROEN", "C1", "C1 ABC");   // same date as "bmw": sorts by its letters
    capital.motDue = day(2026, 12, 20);
    Vehicle bmw = vehicle("b", "bmw", "X1", "B1 ABC");
    bmw.motDue = day(2026, 12, 20);
    Vehicle blankType = vehicle("t", "Mini", "Cooper");
    blankType.vehicleType = QStringLiteral(" ");
    // Given in an order that matches neither date order nor name order, so the expected rows prove
    // both sorts.
    const ReportData report = build(ReportKind::mot, {aardvark, zed, capital, bmw, blankType});

    QCOMPARE(report.subtitle, QStringLiteral("Vehicle type: All types  |  Currently owned vehicles only"));
    QCOMPARE(report.sections.size(), 1);
    const ReportSection &s = report.sections.front();
    QCOMPARE(s.heading, std::nullopt);
    // Traced from 14 Dec: 20 Dec is 6 days ahead and 1 Jan is 17 + 1 = 18; bmw precedes CITROEN on
    // the shared date because names compare without case. Registrations are trimmed, a blank type
    // shows "-", an empty registration shows "No reg.", and undated rows come last with "-" as
    // status.
    QCOMPARE(s.rows, Rows({
                         {"bmw X1", "B1 ABC", "Car", "20 Dec 2026", "Due in 6 days"},
                         {"CITROEN C1", "C1 ABC", "Car", "20 Dec 2026", "Due in 6 days"},
                         {"Zed Two", "ZZ99 ZZZ", "Car", "1 Jan 2027", "Due in 18 days"},
                         {"Aardvark One", "No reg.", "Car", "Not recorded", "-"},
                         {"Mini Cooper", "No reg.", "-", "Not recorded", "-"},
                     }));
    QCOMPARE(report.notes, QStringList({"Soonest first. Vehicles with no date recorded are listed last."}));
    QVERIFY(!report.landscape);
}

void TestReportModel::singleDateStatuses()
{
    Vehicle yesterday = vehicle("y", "A", "Yesterday");
    yesterday.taxDue = yesterday.insuranceDue = day(2026, 12, 13);
    Vehicle today = vehicle("t", "B", "Today");
    today.taxDue = today.insuranceDue = day(2026, 12, 14);
    Vehicle tomorrow = vehicle("m", "C", "Tomorrow");
    tomorrow.taxDue = tomorrow.insuranceDue = day(2026, 12, 15);
    Vehicle longAgo = vehicle("l", "D", "Long ago");
    longAgo.taxDue = day(2026, 12, 11);
    // Input order is scrambled; the tax report sorts by date, so the statuses read from the most
    // overdue down.
    const std::vector<Vehicle> vehicles{today, tomorrow, yesterday, longAgo};

    const ReportSection tax = build(ReportKind::tax, vehicles).sections.front();
    QCOMPARE(tax.columns.at(3), QStringLiteral("Tax due"));
    QStringList statuses;
    for (const QStringList &row : tax.rows)
        statuses << row.at(4);
    // 11 Dec against today 14 Dec is 3 days overdue; "day" is singular only for exactly one.
    QCOMPARE(statuses, QStringList({"Overdue by 3 days", "Overdue by 1 day", "Due today", "Due tomorrow"}));

    const ReportSection insurance = build(ReportKind::insurance, vehicles).sections.front();
    QCOMPARE(insurance.columns.at(3), QStringLiteral("Insurance renewal"));
    // longAgo has no insurance date, so in the insurance report it falls to the end as not
    // recorded.
    QCOMPARE(insurance.rows.last(), QStringList({"D Long ago", "No reg.", "Car", "Not recorded", "-"}));
}

void TestReportModel::insuranceDetailsTable()
{
    const Vehicle ford = vehicle("f", "Ford", "Focus", "F1 RD");
    const Vehicle none = vehicle("n", "Nissan", "Leaf");
    // Amounts are whole pence: 45000 prints as £450.00, and a missing cost as "-".
    InsurancePolicyRecord ended = costPolicy("f", day(2025, 12, 14), day(2026, 12, 13), 45000);
    // The claims phone is printed as given, spaces included, unlike the registration, which is
    // trimmed.
    ended.claimsPhone = QStringLiteral(" 0800 123 ");
    ended.claimsEmail = QString();
    ended.notes = QStringLiteral("Named driver");
    InsurancePolicyRecord endsToday = costPolicy("f", day(2025, 12, 15), day(2026, 12, 14), std::nullopt);
    endsToday.company = QStringLiteral("Beta");
    InsurancePolicyRecord startsTomorrow = costPolicy("f", day(2026, 12, 15), day(2027, 12, 14), 51000);
    startsTomorrow.company = QStringLiteral("Gamma");
    startsTomorrow.claimsWebsite = QStringLiteral("https://gamma.example");
    InsurancePolicyRecord deleted = costPolicy("f", day(2026, 12, 1), day(2027, 11, 30), 1);
    // A policy with deletedAt set is left out of the table and of the count.
    deleted.deletedAt = kNow;
    // Belongs to a vehicle not in the list, so it appears nowhere.
    const InsurancePolicyRecord otherVehicle = costPolicy("x", day(2026, 1, 1), day(2026, 12, 31), 1);
    const std::vector<InsurancePolicyRecord> policies{ended, endsToday, startsTomorrow, deleted, otherVehicle};

    ReportOptions options;
    options.policies = policies;
    // Vehicles are passed Nissan first; sections come out in name order, Ford first.
    const ReportData report = build(ReportKind::insuranceDetails, {none, ford}, options);
    QCOMPARE(report.sections.size(), 2);
    const ReportSection &f = report.sections.at(0);
    QCOMPARE(f.heading, std::optional<QString>("Ford Focus  -  F1 RD"));
    QCOMPARE(f.columns, QStringList({"Insurer", "Policy number", "Type", "Start", "End", "Status", "Annual cost",
                                     "Claims phone", "Claims email", "Claims website", "Notes"}));
    // Rows run newest start date first. Status against 14 Dec 2026: ending 13 Dec is Expired,
    // ending today is Current because the end day counts, and starting 15 Dec is Not yet started.
    QCOMPARE(f.rows, Rows({
                         {"Gamma", "P-1", "Comprehensive", "15 Dec 2026", "14 Dec 2027", "Not yet started",
                          "£510.00", "-", "-", "https://gamma.example", "-"},
                         {"Beta", "P-1", "Comprehensive", "15 Dec 2025", "14 Dec 2026", "Current", "-", "-", "-",
                          "-", "-"},
                         {"Acme Insurance", "P-1", "Comprehensive", "14 Dec 2025", "13 Dec 2026", "Expired",
                          "£450.00", " 0800 123 ", "-", "-", "Named driver"},
                     }));
    // One flex weight per column, eleven in all.
    QCOMPARE(f.flex, std::optional(QList<int>{3, 3, 3, 2, 2, 2, 2, 3, 4, 4, 5}));
    QVERIFY(f.grid);
    QVERIFY(!f.newPage);
    const ReportSection &n = report.sections.at(1);
    QCOMPARE(n.heading, std::optional<QString>("Nissan Leaf  -  No reg."));
    QVERIFY(n.rows.isEmpty());
    // A vehicle with no policies still gets its own section with this empty text.
    QCOMPARE(n.emptyText, QStringLiteral("No policies recorded."));
    // Three policies are counted; the deleted one and the other vehicle's are not.
    QCOMPARE(report.notes,
             QStringList({"A policy is current when today falls between its start and end dates, including both days.",
                          "3 policies shown."}));
    QVERIFY(report.landscape);
}

void TestReportModel::insuranceCurrentOnly()
{
    const Vehicle ford = vehicle("f", "Ford", "Focus");
    const Vehicle kia = vehicle("k", "Kia", "Ceed");
    const std::vector<InsurancePolicyRecord> policies{
        costPolicy("f", day(2024, 1, 1), day(2024, 12, 31), 100), // expired
        costPolicy("k", day(2024, 1, 1), day(2024, 12, 31), 100), // expired
        costPolicy("k", day(2026, 1, 1), day(2026, 12, 14), 100), // current, ends today
    };
    ReportOptions options;
    options.policies = policies;
    options.currentOnly = true;
    // Ford's only policy expired, so its section stays with "No current policy."; Kia's expired
    // policy is filtered out and the one ending today remains.
    const ReportData report = build(ReportKind::insuranceDetails, {ford, kia}, options);
    QCOMPARE(report.sections.size(), 2);
    QVERIFY(report.sections.at(0).rows.isEmpty());
    QCOMPARE(report.sections.at(0).emptyText, QStringLiteral("No current policy."));
    QCOMPARE(report.sections.at(1).rows.size(), 1);
    QCOMPARE(report.sections.at(1).rows.front().at(5), QStringLiteral("Current"));
    // Singular for one policy; zero takes the plural form, as the next check shows.
    QCOMPARE(report.notes.last(), QStringLiteral("1 policy shown."));

    const ReportData none = build(ReportKind::insuranceDetails, {ford}, options);
    QCOMPARE(none.notes.last(), QStringLiteral("0 policies shown."));
}

void TestReportModel::serviceDueTwoSections()
{
    Vehicle both = vehicle("b", "Ford", "Focus");
    both.serviceDue = day(2027, 2, 1);
    both.serviceDueMileage = 30000;
    Vehicle dateOnly = vehicle("d", "Audi", "A3");
    dateOnly.serviceDue = day(2026, 12, 1);
    Vehicle far = vehicle("f", "Kia", "Rio");
    far.serviceDueMileage = 50000;
    Vehicle near = vehicle("n", "Mazda", "2");
    near.serviceDueMileage = 20000;
    Vehicle neither = vehicle("x", "Seat", "Ibiza");
    ReportOptions options;
    const std::vector<Vehicle> vehicles{both, dateOnly, far, near, neither};
    // Vehicles with a service date go in the first section sorted by date, those with only a
    // mileage in the second, and those with neither are counted in a note.
    ReportData report = build(ReportKind::service, vehicles, options);
    QCOMPARE(report.sections.size(), 2);
    // Traced from 14 Dec 2026: 1 Dec is 13 days overdue, 1 Feb 2027 is 17 + 31 + 1 = 49 days
    // ahead, and Ford's mileage shows alongside its date.
    QCOMPARE(report.sections.at(0).rows,
             Rows({{"Audi A3", "No reg.", "Car", "1 Dec 2026", "-", "Overdue by 13 days"},
                   {"Ford Focus", "No reg.", "Car", "1 Feb 2027", "30,000 miles", "Due in 49 days"}}));
    const ReportSection &second = report.sections.at(1);
    QCOMPARE(second.heading, std::optional<QString>("Service due by mileage (no service date recorded)"));
    QCOMPARE(second.columns, QStringList({"Vehicle", "Registration", "Type", "Service due at"}));
    // The mileage section sorts by mileage, not name: Mazda at 20,000 precedes Kia at 50,000.
    QCOMPARE(second.rows,
             Rows({{"Mazda 2", "No reg.", "Car", "20,000 miles"}, {"Kia Rio", "No reg.", "Car", "50,000 miles"}}));
    QCOMPARE(report.notes, QStringList({"1 vehicle has neither a service date nor a service mileage recorded."}));

    // Stays set for both remaining builds.
    options.unit = DistanceUnit::km;
    report = build(ReportKind::service, {near, neither, vehicle("y", "Skoda", "Fabia")}, options);
    // The date section is kept even when it has no rows.
    QCOMPARE(report.sections.at(0).rows, Rows());
    // 20,000 miles × 1.609344 = 32,186.88 km, shown rounded as 32,187 with a grouping comma.
    QCOMPARE(report.sections.at(1).rows, Rows({{"Mazda 2", "No reg.", "Car", "32,187 km"}}));
    // Neither the Seat nor the Skoda has a date or a mileage, giving the plural note.
    QCOMPARE(report.notes, QStringList({"2 vehicles have neither a service date nor a service mileage recorded."}));

    report = build(ReportKind::service, {dateOnly}, options);
    // With no mileage-only vehicle the second section is left out, and with no vehicle lacking
    // both there is no note.
    QCOMPARE(report.sections.size(), 1);
    QVERIFY(report.notes.isEmpty());
}

void TestReportModel::serviceHistoryTable()
{
    const Vehicle ford = vehicle("f", "Ford", "Focus", "F1");
    const Vehicle unrecorded = vehicle("a", "Audi", "A3");
    // Third argument is the cost in pence and fourth the mileage, as the expected row shows:
    // £150.00 and 20,000 miles.
    ServiceRecord first = costService("f", day(2025, 3, 1), 15000, 20000);
    first.garage = QStringLiteral("  Kwik Fit ");
    first.notes = QStringLiteral(" Oil and filter ");
    ServiceRecord second = costService("f", day(2026, 3, 1), std::nullopt);
    // Whitespace-only garage and notes show as "-", while padded text is trimmed.
    second.garage = QStringLiteral("   ");
    second.notes = QStringLiteral("   ");
    ServiceRecord removed = costService("f", day(2026, 6, 1), 100);
    removed.deletedAt = kNow;
    // The deleted record and the one for vehicle "x" are left out.
    const std::vector<ServiceRecord> services{first, second, removed, costService("x", day(2026, 1, 1), 1)};
    ReportOptions options;
    options.services = services;
    // The Audi has no records, so it gets no section at all, unlike a vehicle without policies in
    // insurance details.
    const ReportData report = build(ReportKind::serviceHistory, {ford, unrecorded}, options);
    QCOMPARE(report.sections.size(), 1);
    const ReportSection &s = report.sections.front();
    QCOMPARE(s.heading, std::optional<QString>("Ford Focus  -  F1"));
    QCOMPARE(s.columns, QStringList({"Date", "Mileage", "Garage", "Work done / notes", "Cost"}));
    // Newest first: March 2026 before March 2025.
    QCOMPARE(s.rows, Rows({{"1 Mar 2026", "-", "-", "-", "-"},
                           {"1 Mar 2025", "20,000 miles", "Kwik Fit", "Oil and filter", "£150.00"}}));
    QCOMPARE(s.flex, std::optional(QList<int>{2, 2, 3, 6, 2}));
    QVERIFY(s.grid);
    QCOMPARE(s.emptyText, QStringLiteral("Nothing to show."));
    QCOMPARE(report.notes, QStringList({"Newest first. Vehicles with no service records are not listed."}));
}

void TestReportModel::serviceHistoryWithoutCosts()
{
    const std::vector<ServiceRecord> services{costService("f", day(2025, 3, 1), 15000, 20000)};
    ReportOptions options;
    options.services = services;
    // Dropping costs removes the Cost column and its flex weight.
    options.includeCosts = false;
    options.unit = DistanceUnit::km;
    const ReportData report = build(ReportKind::serviceHistory, {vehicle("f", "Ford", "Focus")}, options);
    const ReportSection &s = report.sections.front();
    QCOMPARE(s.columns, QStringList({"Date", "Mileage", "Garage", "Work done / notes"}));
    // Same miles-to-km conversion as the service report.
    QCOMPARE(s.rows, Rows({{"1 Mar 2025", "32,187 km", "-", "-"}}));
    QCOMPARE(s.flex, std::optional(QList<int>{2, 2, 3, 6}));
}

void TestReportModel::eventsWindowIsOneYearInclusive()
{
    Vehicle ford = vehicle("f", "Ford", "Focus", "F1");
    ford.motDue = day(2027, 12, 14);       // exactly a year on: listed
    ford.taxDue = day(2027, 12, 15);       // a day later: dropped, not counted
    ford.insuranceDue = day(2026, 12, 13); // yesterday: counted as overdue
    ford.serviceDue = day(2026, 12, 14);   // today
    Vehicle audi = vehicle("a", "audi", "A1");
    audi.serviceDue = day(2027, 12, 14);
    audi.serviceDueMileage = 100;
    Vehicle sold = vehicle("s", "Seat", "Leon");
    sold.owned = false;
    sold.motDue = day(2027, 1, 1);
    // The sold Seat is left out, since this kind keeps owned vehicles only.
    const ReportData report = build(ReportKind::events, {ford, audi, sold});
    QCOMPARE(report.sections.size(), 1);
    const ReportSection &s = report.sections.front();
    QCOMPARE(s.heading, std::optional<QString>("14 Dec 2026 to 14 Dec 2027"));
    // The window runs from today to the same date a year on, both ends included: 365 days, as no
    // 29 February falls inside. On the shared last day audi precedes Ford, so ties go by name
    // without case rather than by event type.
    QCOMPARE(s.rows, Rows({
                         {"14 Dec 2026", "Service due", "Ford Focus", "F1", "Car", "Due today"},
                         {"14 Dec 2027", "Service due", "audi A1", "No reg.", "Car", "Due in 365 days"},
                         {"14 Dec 2027", "MOT due", "Ford Focus", "F1", "Car", "Due in 365 days"},
                     }));
    // The second note comes from Audi's service mileage, even though its dated service is listed.
    QCOMPARE(report.notes,
             QStringList({"1 earlier item is already overdue and not listed here - see the individual reports.",
                          "Mileage-based service reminders are not dated, so they appear only in the Service "
                          "report."}));

    // A second past date raises the overdue count to two and switches to the plural wording.
    ford.taxDue = day(2020, 1, 1);
    QCOMPARE(build(ReportKind::events, {ford}).notes.front(),
             QStringLiteral("2 earlier items are already overdue and not listed here - see the individual reports."));
}

void TestReportModel::eventsWindowFrom29February()
{
    // Moves the clock to the leap day; init restores it for the other tests.
    clock_.set(QDateTime(QDate(2028, 2, 29), QTime(23, 0), Qt::UTC));
    Vehicle ford = vehicle("f", "Ford", "Focus");
    ford.motDue = day(2029, 3, 1);
    ford.taxDue = day(2029, 3, 2);
    const ReportData report = build(ReportKind::events, {ford});
    QCOMPARE(report.generated, QStringLiteral("Generated 29 Feb 2028 23:00"));
    // 29 Feb 2029 does not exist, so the window ends on 1 March 2029: the MOT that day is listed
    // and the tax a day later is not.
    QCOMPARE(report.sections.front().heading, std::optional<QString>("29 Feb 2028 to 1 Mar 2029"));
    QCOMPARE(report.sections.front().rows.size(), 1);
    QCOMPARE(report.sections.front().rows.front().at(1), QStringLiteral("MOT due"));
    QCOMPARE(report.notes.size(), 1);
}

int main(int argc, char **argv)
{
    TestReportModel test;
    // Runs under the zone string UTC0, so local time equals the UTC kNow and the expected dates
    // and times hold.
    return runInZone(argc, argv, "UTC0", test);
}

#include "tst_report_model.moc"
