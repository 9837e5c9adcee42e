// The summary, running-cost and location reports, as whole tables.

#include "reports/report_builder.h"
#include "support/sample_records.h"
#include "support/fixed_clock.h"
#include "support/zone_main.h"

#include <QTest>

using namespace peld;
using namespace peld::test;

namespace {

// Fixed instant that every report is built against. 14 Dec 2026 is "today" for the SORN checks.
// The policy starting 5 Dec has ten days inside the period up to it. The generated line reads
// 09:05.
const QDateTime kNow(QDate(2026, 12, 14), QTime(9, 5), Qt::UTC);

using Rows = QList<QStringList>;

// Expected first note of every running-cost report. From runningCostsOfOneVehicle: a 36,500p
// policy covering 10 days of the period gives 36,500 x 10 / 365 = 1,000p.
const QString kInsuranceNote = QStringLiteral(
    "Insurance is each policy's latest annual cost shared over the days it covers within the period (annual cost x "
    "days / 365): an estimate, and only for policies with a cost recorded.");
// Expected second note when distances are in miles; runningCostsInKilometres checks the kilometre
// wording that replaces it.
const QString kMilesNote = QStringLiteral(
    "Miles is the highest minus the lowest odometer reading entered in the period (fuel, charge and service "
    "entries), so they need at least two readings. Cost per mile uses the total including insurance.");
// Always the last running-cost note: when entries lack a cost, the count note is placed just
// before it.
const QString kPurchaseNote = QStringLiteral(
    "Purchase price, tax, MOT fees, tyres and other costs are not recorded in PELD, so are not included.");

// Takes the first cell of each row, the label column of a summary table, so a test can check which
// rows appear without pinning their values.
QStringList labelsOf(const ReportSection &section)
{
    QStringList labels;
    for (const QStringList &row : section.rows)
        labels << row.front();
    return labels;
}

} // namespace

// Qt Test runs the slots in declaration order and they all share clock_, so any slot that moves
// the clock must set it back to kNow before returning.
class TestVehicleReports : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void summaryOfOneVehicle();
    void summaryRowsComeAndGo();
    void summariesStartNewPagesFromTheSecond();
    void sornReadsTodayAsSorn();

    void runningCostsOfOneVehicle();
    void runningCostsOfTwoVehiclesAddATotal();
    void runningCostsInKilometres();
    void runningCostsInEuros();
    void runningCostsCountUncostedEntries();

    void byLocationGroupsAndOrders();
    void byLocationWithoutVehicles();

private:
    ReportData build(ReportKind kind, const std::vector<Vehicle> &vehicles, ReportOptions options = {});

    // Starts at kNow; runningCostsOfTwoVehiclesAddATotal moves it into 2027 and then restores it.
    FixedClock clock_{kNow};
};

// Builds through buildReport with the shared clock and checks that every section is well formed
// before returning, so each test gets that check without asking.
ReportData TestVehicleReports::build(ReportKind kind, const std::vector<Vehicle> &vehicles, ReportOptions options)
{
    ReportData report = buildReport(kind, vehicles, false, std::nullopt, clock_, options);
    // On failure QVERIFY returns from the enclosing function, which only compiles in a void
    // function. The immediately called lambda gives it one, so a malformed section is recorded as
    // a failure while the loop goes on and the report is still returned.
    for (const ReportSection &s : report.sections)
        [&] { QVERIFY(s.isWellFormed()); }();
    return report;
}

// Every field is filled in, so every summary row shows; the fields not set here take what
// costVehicle gives them.
void TestVehicleReports::summaryOfOneVehicle()
{
    Vehicle v = costVehicle("v", "Ford", "Focus");
    // Leading and trailing spaces are trimmed in the report: the variant row reads "ST-Line".
    v.variant = QStringLiteral("  ST-Line ");
    v.engineCapacityCc = 1596;
    v.doors = 5;
    v.vin = QStringLiteral("WF0XXXGCDX1234567");
    v.tyreSizeFront = QStringLiteral("205/55 R16");
    // The front pressure has no unit set and is shown as PSI; the rear uses its own unit, Bar.
    v.tyrePressureFront = 32.5;
    v.tyrePressureRear = 2.4;
    v.tyrePressureRearUnit = QStringLiteral("Bar");
    // Prices are in pence: 1,250,000 reads £12,500.00 and 600,050 reads £6,000.50, with thousands
    // separators.
    v.purchasePricePence = 1'250'000;
    v.salePricePence = 600'050;
    v.purchaseDate = day(2020, 5, 3);
    v.owned = false;
    v.soldDate = day(2026, 11, 1);
    // The SORN date falls before kNow, so the SORN row reads Yes.
    v.sornDate = day(2026, 11, 2);
    const ReportData report = build(ReportKind::summary, {v});
    QCOMPARE(report.title, QStringLiteral("Vehicle summary"));
    QCOMPARE(report.sections.size(), 1);
    const ReportSection &s = report.sections.front();
    // Heading is make and model, then two spaces, a dash and two spaces, then the registration.
    QCOMPARE(s.heading, std::optional<QString>("Ford Focus  -  AB12 CDE"));
    QCOMPARE(s.columns, QStringList({"Detail", "Value"}));
    QCOMPARE(s.flex, std::optional(QList<int>{1, 2}));
    QVERIFY(!s.grid);
    QVERIFY(!s.newPage);
    QCOMPARE(s.rows, Rows({
                         {"Type", "Car"},
                         {"Make", "Ford"},
                         {"Model", "Focus"},
                         {"Gen/Variant/Trim/Edition/Engine", "ST-Line"},
                         {"Registration", "AB12 CDE"},
                         {"Fuel type", "Petrol"},
                         {"Engine capacity", "1,596 cc"},
                         {"Gearbox", "Manual"},
                         {"Drive", "FWD"},
                         {"Doors", "5"},
                         {"Year manufactured", "2019"},
                         {"VIN", "WF0XXXGCDX1234567"},
                         {"Colour", "Blue"},
                         {"Tyre size front", "205/55 R16"},
                         {"Tyre size rear", "-"},
                         {"Tyre pressure front", "32.5 PSI"},
                         {"Tyre pressure rear", "2.4 Bar"},
                         {"Purchase price", "£12,500.00"},
                         {"Sale price", "£6,000.50"},
                         {"Purchase date", "3 May 2020"},
                         {"Currently owned", "No"},
                         {"Sold date", "1 Nov 2026"},
                         {"SORN", "Yes"},
                         {"SORN date", "2 Nov 2026"},
                     }));
    QCOMPARE(report.notes, QStringList({"Vehicle characteristics only. MOT, tax, insurance and service dates are in "
                                        "the other reports."}));
}

// Optional rows behave in two ways. A blank variant and an unset purchase price, sale price and
// purchase date drop their rows entirely. Blank or unset characteristics keep their row and show a
// placeholder.
void TestVehicleReports::summaryRowsComeAndGo()
{
    Vehicle bare = costVehicle("b", "Kia", "Rio");
    bare.variant = QStringLiteral("   ");
    bare.vin = QStringLiteral(" ");
    bare.yearManufactured = 0; // never entered
    bare.gearbox = QString();
    const ReportData report = build(ReportKind::summary, {bare});
    const ReportSection &s = report.sections.front();
    // Expected: no Gen/Variant row and no purchase rows, though every characteristic row stays.
    QCOMPARE(labelsOf(s), QStringList({"Type", "Make", "Model", "Registration", "Fuel type", "Engine capacity",
                                       "Gearbox", "Drive", "Doors", "Year manufactured", "VIN", "Colour",
                                       "Tyre size front", "Tyre size rear", "Tyre pressure front",
                                       "Tyre pressure rear", "Currently owned", "Sold date", "SORN", "SORN date"}));
    QStringList values;
    for (const QStringList &row : s.rows)
        values << row.at(1);
    // A whitespace-only VIN, a zero year, an empty gearbox and the unset engine capacity and tyre
    // fields all read "-". Unset doors read "Not recorded" instead.
    QCOMPARE(values, QStringList({"Car", "Kia", "Rio", "AB12 CDE", "Petrol", "-", "-", "FWD", "Not recorded", "-",
                                  "-", "Blue", "-", "-", "-", "-", "Yes", "-", "No", "-"}));
}

// Three vehicles give three sections, ordered by make and model whatever the input order; only the
// first has newPage false.
void TestVehicleReports::summariesStartNewPagesFromTheSecond()
{
    Vehicle priced = costVehicle("p", "Audi", "A1");
    priced.purchasePricePence = 100;
    const ReportData report =
        build(ReportKind::summary, {costVehicle("c", "Citroen", "C1"), costVehicle("b", "BMW", "X1"), priced});
    QList<bool> newPages;
    QStringList headings;
    for (const ReportSection &s : report.sections) {
        newPages << s.newPage;
        headings << s.heading.value_or(QString());
    }
    QCOMPARE(newPages, QList<bool>({false, true, true}));
    QCOMPARE(headings, QStringList({"Audi A1  -  AB12 CDE", "BMW X1  -  AB12 CDE", "Citroen C1  -  AB12 CDE"}));
    // Audi A1 sorts first and is the only one with a purchase price, so its section has exactly
    // one more row than the BMW's. The price row appears only when set.
    QCOMPARE(report.sections.at(0).rows.size(), report.sections.at(1).rows.size() + 1);
}

// SORN counts from its date onwards: a date on or before kNow's day reads Yes, and a date the day
// after reads No.
void TestVehicleReports::sornReadsTodayAsSorn()
{
    const auto sornOn = [&](const QDateTime &date) {
        Vehicle v = costVehicle("v", "Ford", "Ka");
        v.sornDate = date;
        const ReportSection s = build(ReportKind::summary, {v}).sections.front();
        // SORN is the last row but one, just before SORN date.
        return s.rows.at(s.rows.size() - 2).at(1);
    };
    QCOMPARE(sornOn(day(2026, 12, 13)), QStringLiteral("Yes"));
    QCOMPARE(sornOn(day(2026, 12, 14)), QStringLiteral("Yes"));
    QCOMPARE(sornOn(day(2026, 12, 15)), QStringLiteral("No"));
}

// One vehicle gives one row and no total row. costFuel takes vehicle id, date, cost in pence,
// odometer and optionally the entry kind, and a "Charge" entry lands in the Charging column rather
// than Fuel.
void TestVehicleReports::runningCostsOfOneVehicle()
{
    const Vehicle v = costVehicle("v", "Ford", "Focus");
    const std::vector<FuelRecord> fuel{costFuel("v", day(2026, 6, 1), 400, 10000),
                                       costFuel("v", day(2026, 7, 1), 300, 10100,
                                                QStringLiteral("Charge"))};
    const std::vector<ServiceRecord> services{costService("v", day(2026, 8, 1), 200)};
    const std::vector<InsurancePolicyRecord> policies{
        costPolicy("v", day(2026, 12, 5), day(2027, 12, 4), 36500)}; // 10 days so far: 1,000p
    ReportOptions options;
    options.fuel = fuel;
    options.services = services;
    options.policies = policies;
    const ReportData report = build(ReportKind::runningCosts, {v}, options);
    QCOMPARE(report.title, QStringLiteral("Running costs by vehicle"));
    QVERIFY(report.landscape);
    QCOMPARE(report.sections.size(), 1);
    const ReportSection &s = report.sections.front();
    // No heading: all vehicles share one table.
    QCOMPARE(s.heading, std::nullopt);
    QCOMPARE(s.columns, QStringList({"Vehicle", "Reg", "Fuel", "Charging", "Service", "Insurance (est.)", "Total",
                                     "Miles", "Per mile"}));
    // 1,000p + 400 + 300 + 200 = 1,900p over 100 miles.
    QCOMPARE(s.rows,
             Rows({{"Ford Focus", "AB12 CDE", "£4.00", "£3.00", "£2.00", "£10.00", "£19.00", "100", "19.0p"}}));
    QCOMPARE(s.flex, std::optional(QList<int>{3, 2, 2, 2, 2, 2, 2, 2, 2}));
    QVERIFY(s.grid);
    QCOMPARE(report.notes, QStringList({kInsuranceNote, kMilesNote, kPurchaseNote}));
}

// Rows are ordered by vehicle name whatever the input order. With more than one vehicle, an "All
// vehicles" row adds up each money column and leaves registration, miles and per mile empty.
void TestVehicleReports::runningCostsOfTwoVehiclesAddATotal()
{
    const std::vector<FuelRecord> fuel{
        costFuel("a", day(2026, 6, 1), 1000, 5000),
        costFuel("a", day(2026, 6, 2), 0, 5000), // equal readings: 0 miles, no cost per mile
        costFuel("b", day(2026, 6, 1), 1'234'567, 5000),
        costFuel("b", day(2026, 6, 9), 0, 6500),
    };
    ReportOptions options;
    options.fuel = fuel;
    const ReportData report = build(ReportKind::runningCosts,
                                    {costVehicle("b", "BMW", "X1"), costVehicle("a", "Audi", "A1"),
                                     costVehicle("n", "Nissan", "Leaf")},
                                    options);
    // BMW: 1,234,567p over 6,500 - 5,000 = 1,500 miles is 823.04p, shown as 823.0p. The Nissan has
    // no entries and so no readings, giving "-" for miles. Total: 1,000 + 1,234,567 = 1,235,567p,
    // shown as £12,355.67.
    QCOMPARE(report.sections.front().rows,
             Rows({
                 {"Audi A1", "AB12 CDE", "£10.00", "£0.00", "£0.00", "£0.00", "£10.00", "0", "-"},
                 {"BMW X1", "AB12 CDE", "£12,345.67", "£0.00", "£0.00", "£0.00", "£12,345.67", "1,500", "823.0p"},
                 {"Nissan Leaf", "AB12 CDE", "£0.00", "£0.00", "£0.00", "£0.00", "£0.00", "-", "-"},
                 {"All vehicles", "", "£12,355.67", "£0.00", "£0.00", "£0.00", "£12,355.67", "", ""},
             }));

    // Two vehicles: their rows and the total.
    const ReportSection two =
        build(ReportKind::runningCosts, {costVehicle("a", "Audi", "A1"), costVehicle("n", "Nissan", "Leaf")}, options)
            .sections.front();
    // Two vehicles already get the total row: two vehicle rows plus one.
    QCOMPARE(two.rows.size(), 3);
    QCOMPARE(two.rows.last().mid(0, 3), QStringList({"All vehicles", "", "£10.00"}));

    // A record outside the period is left out.
    options.period = CostPeriod::thisYear;
    clock_.set(QDateTime(QDate(2027, 1, 5), QTime(12, 0), Qt::UTC));
    QCOMPARE(build(ReportKind::runningCosts, {costVehicle("a", "Audi", "A1")}, options).sections.front().rows,
             Rows({{"Audi A1", "AB12 CDE", "£0.00", "£0.00", "£0.00", "£0.00", "£0.00", "-", "-"}}));
    // Put back for the slots that follow.
    clock_.set(kNow);
}

// The second entry has no cost but still gives an odometer reading: 1,000p over 10,100 - 10,000 =
// 100 miles is 10.0p a mile.
void TestVehicleReports::runningCostsInKilometres()
{
    const std::vector<FuelRecord> fuel{costFuel("v", day(2026, 6, 1), 1000, 10000),
                                       costFuel("v", day(2026, 6, 9), std::nullopt, 10100)};
    ReportOptions options;
    options.fuel = fuel;
    const Vehicle v = costVehicle("v", "Ford", "Focus");
    QCOMPARE(build(ReportKind::runningCosts, {v}, options).sections.front().rows.front().mid(7),
             QStringList({"100", "10.0p"}));

    options.unit = DistanceUnit::km;
    const ReportData report = build(ReportKind::runningCosts, {v}, options);
    const ReportSection &s = report.sections.front();
    QCOMPARE(s.columns.mid(7), QStringList({"Km", "Per km"}));
    // 100 miles is about 160.9 km, shown rounded as 161; 1,000p over 160.9 km is about 6.2p.
    QCOMPARE(s.rows.front().mid(7), QStringList({"161", "6.2p"}));
    QCOMPARE(report.notes.at(1),
             QStringLiteral("Distance is the highest minus the lowest odometer reading entered in the period (fuel, "
                            "charge and service entries), so they need at least two readings. Cost per km uses the "
                            "total including insurance."));
}

void TestVehicleReports::runningCostsInEuros()
{
    const std::vector<FuelRecord> fuel{costFuel("v", day(2026, 6, 1), 1000, 10000),
                                       costFuel("v", day(2026, 6, 9), 234, 10100)};
    ReportOptions options;
    options.fuel = fuel;
    options.currency = currencyFromCode(QStringLiteral("EUR"));
    const QStringList row =
        build(ReportKind::runningCosts, {costVehicle("v", "Ford", "Focus")}, options).sections.front().rows.front();
    // 1,000 + 234 = 1,234 minor units read €12.34, and 1,234 over 100 miles is 12.34, shown as
    // 12.3c. The symbol and the minor-unit suffix follow the currency.
    QCOMPARE(row.at(6), QStringLiteral("€12.34"));
    QCOMPARE(row.at(8), QStringLiteral("12.3c"));
}

// A single entry has no cost. It is still counted, and its note goes third, before the purchase
// note.
void TestVehicleReports::runningCostsCountUncostedEntries()
{
    std::vector<FuelRecord> fuel{costFuel("v", day(2026, 6, 1), std::nullopt, 10000)};
    std::vector<ServiceRecord> services;
    ReportOptions options;
    options.fuel = fuel;
    options.services = services;
    const Vehicle v = costVehicle("v", "Ford", "Focus");
    ReportData report = build(ReportKind::runningCosts, {v}, options);
    QCOMPARE(report.notes, QStringList({kInsuranceNote, kMilesNote,
                                        "1 entry has no cost recorded and count as zero.", kPurchaseNote}));

    // Two more uncosted services, one for the second listed vehicle, make three uncosted entries
    // across all listed vehicles.
    services.push_back(costService("v", day(2026, 7, 1), std::nullopt));
    services.push_back(costService("w", day(2026, 7, 1), std::nullopt));
    options.services = services;
    report = build(ReportKind::runningCosts, {v, costVehicle("w", "Kia", "Rio")}, options);
    QCOMPARE(report.notes.at(2), QStringLiteral("3 entries have no cost recorded and count as zero."));
}

// Sections are locations ordered by name without regard to case, followed by a final "No location"
// section. Within each section, vehicles are ordered by name and filtered by typeFilter.
void TestVehicleReports::byLocationGroupsAndOrders()
{
    StorageLocation barn = costLocation("barn", "barn", "Farm");
    // The road name is trimmed and joined with the postcode after the name and type: "barn (Farm)
    // - Mill Lane, AB1 2CD".
    barn.roadName = QStringLiteral(" Mill Lane ");
    barn.postcode = QStringLiteral("AB1 2CD");
    const StorageLocation bigBarn = costLocation("BARN", "Barn", "Unit"); // differs only in case
    const StorageLocation garage = costLocation("g", "Garage");
    const StorageLocation empty = costLocation("e", "Empty lock-up");
    // Only the van is here and the Car filter removes it, so Depot gets no section, just like the
    // empty lock-up.
    const StorageLocation vansOnly = costLocation("vans", "Depot");
    const std::vector<StorageLocation> locations{garage, vansOnly, bigBarn, empty, barn};

    // A null location leaves whatever location costVehicle gave; the Dacia is expected under "No
    // location".
    const auto at = [](Vehicle v, const char *location) {
        if (location)
            v.locationId = QString::fromUtf8(location);
        return v;
    };
    Vehicle van = at(costVehicle("van", "Ford", "Transit"), "vans");
    van.vehicleType = QStringLiteral("Van / LGV / Pickup");
    // The Seat points at a location id that is not in the list, so it joins the Dacia under "No
    // location", ordered by name.
    const std::vector<Vehicle> vehicles{
        at(costVehicle("1", "Ford", "Focus"), "g"),   at(costVehicle("2", "Audi", "A1"), "g"),
        at(costVehicle("3", "Kia", "Rio"), "barn"),   at(costVehicle("4", "Mini", "One"), "BARN"),
        at(costVehicle("5", "Seat", "Leon"), "gone"), at(costVehicle("6", "Dacia", "Duster"), nullptr),
        van,
    };
    ReportOptions options;
    options.locations = locations;
    options.typeFilter = QStringLiteral("Car");
    const ReportData report = build(ReportKind::byLocation, vehicles, options);
    QCOMPARE(report.title, QStringLiteral("Vehicles by location"));
    QStringList headings;
    for (const ReportSection &s : report.sections) {
        headings << s.heading.value_or(QString());
        QCOMPARE(s.columns, QStringList({"Vehicle", "Registration", "Type"}));
        QCOMPARE(s.flex, std::optional(QList<int>{4, 2, 2}));
        QVERIFY(!s.grid);
        QVERIFY(!s.newPage);
    }
    // "barn" and "Barn" have the same lower-case name: they keep the list's order.
    QCOMPARE(headings, QStringList({"Barn (Unit)", "barn (Farm) - Mill Lane, AB1 2CD", "Garage (Garage)",
                                    "No location"}));
    QCOMPARE(report.sections.at(0).rows, Rows({{"Mini One", "AB12 CDE", "Car"}}));
    QCOMPARE(report.sections.at(2).rows, Rows({{"Audi A1", "AB12 CDE", "Car"}, {"Ford Focus", "AB12 CDE", "Car"}}));
    QCOMPARE(report.sections.at(3).rows, Rows({{"Dacia Duster", "AB12 CDE", "Car"}, {"Seat Leon", "AB12 CDE", "Car"}}));
    QCOMPARE(report.notes,
             QStringList({"Locations are listed A-Z. Locations with no vehicles in them are not shown."}));
}

// No vehicles give no sections at all, but the one note still comes, and the generated and
// subtitle lines are filled from the clock and the default options.
void TestVehicleReports::byLocationWithoutVehicles()
{
    const std::vector<StorageLocation> locations{costLocation("g", "Garage")};
    ReportOptions options;
    options.locations = locations;
    const ReportData report = build(ReportKind::byLocation, {}, options);
    QVERIFY(report.sections.isEmpty());
    QCOMPARE(report.notes.size(), 1);
    QCOMPARE(report.generated, QStringLiteral("Generated 14 Dec 2026 09:05"));
    // Default options: every type, and only currently owned vehicles.
    QCOMPARE(report.subtitle, QStringLiteral("Vehicle type: All types  |  Currently owned vehicles only"));
}

// The expected dates, and the 09:05 in the generated line, are written for UTC, the zone passed
// here.
int main(int argc, char **argv)
{
    TestVehicleReports test;
    return runInZone(argc, argv, "UTC0", test);
}

#include "tst_vehicle_reports.moc"
