/*
 * Checks the running-cost calculations. periodRange turns a CostPeriod and today's date into a day
 * range that includes both ends. insuranceShare prorates a policy's annual cost over the days the
 * policy overlaps that range. costsFor sums one vehicle's fuel, charging, service and insurance
 * costs inside the range. Records come from the shared sample builders and are matched to a
 * vehicle by id, with kV1 as the vehicle under test.
 */
#include "costs/running_costs.h"
#include "support/sample_records.h"

#include <QTest>

#include <limits>

using namespace peld;
using namespace peld::test;

// QTest columns and QFETCH hold their values in QVariant, so each column type that Qt does not
// already know must be registered as a metatype first.
Q_DECLARE_METATYPE(CostPeriod)
Q_DECLARE_METATYPE(std::optional<QDate>)
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// Id of the vehicle whose costs are requested; records under any other id must be left out of its
// totals.
const QString kV1 = QStringLiteral("v1");

} // namespace

class TestRunningCosts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void periodRange_data();
    void periodRange();
    void insuranceShare_data();
    void insuranceShare();
    void absurdPoliciesDoNotOverflow();

    void recordsCountOnBothEndsOfThePeriod();
    void costsGoByKindAndVehicle();
    void distanceNeedsTwoReadings_data();
    void distanceNeedsTwoReadings();
    void policiesAddTheirShareWhateverTheirStatus();
};

// The last-12-months window starts the day after the same date a year earlier, so it holds 365 or
// 366 days depending on whether a leap day falls inside. A leap-day today starts where the
// following day does, which leaves 365 days. This year starts on its first day, so the count
// equals the day of the year, 348 for the December row. All time has no start, and its day count
// is unused.
void TestRunningCosts::periodRange_data()
{
    QTest::addColumn<CostPeriod>("period");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<std::optional<QDate>>("start");
    QTest::addColumn<int>("days");
    const auto from = [](int y, int m, int d) { return std::optional<QDate>(QDate(y, m, d)); };
    QTest::newRow("last 12 months on 14 Dec")
        << CostPeriod::last12Months << QDate(2026, 12, 14) << from(2025, 12, 15) << 365;
    QTest::newRow("last 12 months on 1 Jan")
        << CostPeriod::last12Months << QDate(2026, 1, 1) << from(2025, 1, 2) << 365;
    QTest::newRow("last 12 months on 29 Feb")
        << CostPeriod::last12Months << QDate(2028, 2, 29) << from(2027, 3, 2) << 365;
    QTest::newRow("last 12 months on 1 Mar of a leap year")
        << CostPeriod::last12Months << QDate(2028, 3, 1) << from(2027, 3, 2) << 366;
    QTest::newRow("last 12 months on 28 Feb after a leap year")
        << CostPeriod::last12Months << QDate(2029, 2, 28) << from(2028, 2, 29) << 366;
    QTest::newRow("this year on 14 Dec") << CostPeriod::thisYear << QDate(2026, 12, 14) << from(2026, 1, 1) << 348;
    QTest::newRow("this year on 1 Jan is that one day")
        << CostPeriod::thisYear << QDate(2026, 1, 1) << from(2026, 1, 1) << 1;
    QTest::newRow("this year on 29 Feb") << CostPeriod::thisYear << QDate(2028, 2, 29) << from(2028, 1, 1) << 60;
    QTest::newRow("all time") << CostPeriod::allTime << QDate(2026, 12, 14) << std::optional<QDate>() << 0;
}

void TestRunningCosts::periodRange()
{
    QFETCH(CostPeriod, period);
    QFETCH(QDate, today);
    QFETCH(std::optional<QDate>, start);
    QFETCH(int, days);
    const CostRange range = peld::periodRange(period, today);
    QCOMPARE(range.endDay, today);
    QCOMPARE(range.startDay, start);
    // Only bounded periods have a length; the +1 counts both end days, so a start equal to today
    // gives one day.
    if (start)
        QCOMPARE(start->daysTo(today) + 1, qint64(days));
}

// The share is annualCost × overlapDays / 365, rounded half away from zero, where the overlap
// counts both end days and never goes past today. At 36500 a year that is 100 a day, so 181 days
// give 18100, and a 366-day leap year gives 36600 because the divisor stays 365. One day of 100 is
// 0.27 and rounds to 0; two days are 0.548 and round to 1. Inverted, future, expired or zero-cost
// policies give 0, while a missing cost gives no value.
void TestRunningCosts::insuranceShare_data()
{
    QTest::addColumn<QDateTime>("policyStart");
    QTest::addColumn<QDateTime>("policyEnd");
    QTest::addColumn<std::optional<qint64>>("annualCost");
    QTest::addColumn<CostPeriod>("period");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<std::optional<qint64>>("share");
    const QDateTime jan1 = day(2026, 1, 1);
    const QDateTime dec31 = day(2026, 12, 31);
    const std::optional<qint64> cost = 36500;
    QTest::newRow("a whole year, all time, after its end")
        << jan1 << dec31 << cost << CostPeriod::allTime << QDate(2027, 2, 1) << std::optional<qint64>(36500);
    QTest::newRow("last 12 months ending 30 June: 181 days")
        << jan1 << dec31 << cost << CostPeriod::last12Months << QDate(2026, 6, 30) << std::optional<qint64>(18100);
    QTest::newRow("the period starts inside the policy")
        << day(2025, 7, 1) << day(2026, 6, 30) << cost << CostPeriod::thisYear << QDate(2026, 12, 1)
        << std::optional<qint64>(18100);
    QTest::newRow("a year over 29 February")
        << day(2028, 1, 1) << day(2028, 12, 31) << cost << CostPeriod::allTime << QDate(2029, 1, 5)
        << std::optional<qint64>(36600);
    QTest::newRow("one day, halves away from zero: 100 / 365")
        << jan1 << jan1 << std::optional<qint64>(100) << CostPeriod::allTime << QDate(2026, 6, 1)
        << std::optional<qint64>(0);
    QTest::newRow("two days of 100: 0.548 rounds up")
        << jan1 << day(2026, 1, 2) << std::optional<qint64>(100) << CostPeriod::allTime << QDate(2026, 6, 1)
        << std::optional<qint64>(1);
    QTest::newRow("end before start") << dec31 << jan1 << cost << CostPeriod::allTime << QDate(2027, 2, 1)
                                      << std::optional<qint64>(0);
    QTest::newRow("starts after today") << day(2026, 7, 1) << day(2027, 6, 30) << cost << CostPeriod::allTime
                                        << QDate(2026, 6, 30) << std::optional<qint64>(0);
    QTest::newRow("starts today counts one day")
        << day(2026, 7, 1) << day(2027, 6, 30) << cost << CostPeriod::allTime << QDate(2026, 7, 1)
        << std::optional<qint64>(100);
    QTest::newRow("ended before the period") << day(2024, 1, 1) << day(2024, 12, 31) << cost
                                             << CostPeriod::thisYear << QDate(2026, 3, 1) << std::optional<qint64>(0);
    QTest::newRow("no annual cost") << jan1 << dec31 << std::optional<qint64>() << CostPeriod::allTime
                                    << QDate(2027, 2, 1) << std::optional<qint64>();
    QTest::newRow("zero annual cost") << jan1 << dec31 << std::optional<qint64>(0) << CostPeriod::allTime
                                      << QDate(2027, 2, 1) << std::optional<qint64>(0);
}

// The range is built with periodRange rather than written out, so these rows also rest on the
// period rules checked above.
void TestRunningCosts::insuranceShare()
{
    QFETCH(QDateTime, policyStart);
    QFETCH(QDateTime, policyEnd);
    QFETCH(std::optional<qint64>, annualCost);
    QFETCH(CostPeriod, period);
    QFETCH(QDate, today);
    QFETCH(std::optional<qint64>, share);
    const CostRange range = peld::periodRange(period, today);
    const InsurancePolicyRecord policy = costPolicy(kV1, policyStart, policyEnd, annualCost);
    QCOMPARE(peld::insuranceShare(policy, range.startDay, range.endDay), share);
}

void TestRunningCosts::absurdPoliciesDoNotOverflow()
{
    // A start year typed as 0202 for 2026: 666,567 days of a 10,000.00 policy, all time.
    InsurancePolicyRecord early = costPolicy(kV1, day(202, 1, 1), day(2026, 12, 31), 1'000'000);
    const QDate today(2026, 12, 31);
    // The expected share is well beyond 32 bits, so the day count times the cost must be worked
    // out in 64 bits or wider.
    QCOMPARE(peld::insuranceShare(early, std::nullopt, today), std::optional<qint64>(1'826'213'699));

    // Costs no form accepts, from a damaged record: past 64 bits the product is worked
    // out wider, and a share beyond the range saturates instead of wrapping.
    InsurancePolicyRecord wide = costPolicy(kV1, day(2020, 1, 1), day(2022, 9, 26), 10'000'000'000'000'000);
    // Counting both end days, this policy lasts 1000 days. 1000 × 1e16 is 1e19, above the qint64
    // limit of about 9.22e18, yet the share after dividing by 365 fits.
    QCOMPARE(peld::insuranceShare(wide, std::nullopt, today), std::optional<qint64>(27'397'260'273'972'603));
    early.annualCostPence = std::numeric_limits<qint64>::max() / 2;
    // Half the qint64 maximum times hundreds of thousands of days stays far out of range even
    // after dividing by 365, so the result must clamp to the maximum rather than wrap negative.
    QCOMPARE(peld::insuranceShare(early, std::nullopt, today), std::optional(std::numeric_limits<qint64>::max()));
}

void TestRunningCosts::recordsCountOnBothEndsOfThePeriod()
{
    const Vehicle v = costVehicle(kV1, QStringLiteral("Ford"), QStringLiteral("Focus"));
    const QDate today(2026, 12, 14); // the last 12 months start on 15 Dec 2025
    const std::vector<FuelRecord> fuel{
        costFuel(kV1, day(2025, 12, 14), 1),   // the day before the start
        costFuel(kV1, day(2025, 12, 15), 10),  // the start day
        costFuel(kV1, day(2026, 12, 14), 100), // today
        costFuel(kV1, day(2026, 12, 15), 1000),
        // Late on the start day in UTC: still that day.
        costFuel(kV1, QDateTime(QDate(2025, 12, 15), QTime(23, 30), Qt::UTC), 10000),
    };
    const std::vector<ServiceRecord> services{costService(kV1, day(2025, 12, 14), 2),
                                              costService(kV1, day(2025, 12, 15), 20)};
    const VehicleCosts c = costsFor(v, fuel, today, CostPeriod::last12Months, {}, services);
    // 10 + 100 + 10000: both ends of the range count, while the day before the start and the day
    // after today do not.
    QCOMPARE(c.fuelPence, qint64(10110));
    QCOMPARE(c.servicePence, qint64(20));
    QCOMPARE(c.vehicle, v);

    // All time drops the lower bound but keeps today as the upper one, so only the 1 joins (10111)
    // and the record after today still stays out; services become 2 + 20.
    const VehicleCosts all = costsFor(v, fuel, today, CostPeriod::allTime, {}, services);
    QCOMPARE(all.fuelPence, qint64(10111));
    QCOMPARE(all.servicePence, qint64(22));
}

// The kind text picks charging only on an exact, case-sensitive match. Records with no cost raise
// uncostedCount instead of adding to a total. Everything under the other vehicle id is ignored,
// including its insurance policy.
void TestRunningCosts::costsGoByKindAndVehicle()
{
    const Vehicle v = costVehicle(kV1, QStringLiteral("Ford"), QStringLiteral("Focus"));
    const QDate today(2026, 6, 1);
    const QDateTime d = day(2026, 5, 1);
    const std::vector<FuelRecord> fuel{
        costFuel(kV1, d, 500),
        costFuel(kV1, d, 700, std::nullopt, QStringLiteral("Charge")),
        costFuel(kV1, d, 900, std::nullopt, QStringLiteral("charge")), // not exactly "Charge": fuel
        costFuel(kV1, d, std::nullopt, 12000),
        costFuel(QStringLiteral("v2"), d, 100000, 1),
    };
    const std::vector<ServiceRecord> services{costService(kV1, d, 2500, 12500), costService(kV1, d, std::nullopt),
                                              costService(QStringLiteral("v2"), d, 100000, 99999)};
    const std::vector<InsurancePolicyRecord> policies{
        costPolicy(QStringLiteral("v2"), day(2026, 1, 1), day(2026, 12, 31), 36500)};
    const VehicleCosts c = costsFor(v, fuel, today, CostPeriod::thisYear, policies, services);
    // 500 + 900: the lower-case kind falls back to fuel.
    QCOMPARE(c.fuelPence, qint64(1400));
    QCOMPARE(c.chargingPence, qint64(700));
    QCOMPARE(c.servicePence, qint64(2500));
    QCOMPARE(c.insurancePence, qint64(0));
    QCOMPARE(c.uncostedCount, qint64(2));
    // The uncosted fuel record's mileage still counts as a reading.
    QCOMPARE(c.distanceMiles, std::optional<qint64>(500));
    // Fuel 1400 + charging 700 + service 2500 + insurance 0; uncosted records add nothing.
    QCOMPARE(c.totalPence(), qint64(4600));
}

// Distance is the highest mileage reading in the period minus the lowest, taken across fuel and
// service records together. Order therefore does not matter, and a falling pair still gives 500.
// Fewer than two readings give no value, and two equal readings give 0.
void TestRunningCosts::distanceNeedsTwoReadings_data()
{
    QTest::addColumn<QList<qint64>>("fuelReadings");
    QTest::addColumn<QList<qint64>>("serviceReadings");
    QTest::addColumn<std::optional<qint64>>("distance");
    QTest::newRow("none") << QList<qint64>{} << QList<qint64>{} << std::optional<qint64>();
    QTest::newRow("one") << QList<qint64>{12000} << QList<qint64>{} << std::optional<qint64>();
    QTest::newRow("rising") << QList<qint64>{12000, 12500} << QList<qint64>{} << std::optional<qint64>(500);
    QTest::newRow("falling") << QList<qint64>{12500, 12000} << QList<qint64>{} << std::optional<qint64>(500);
    QTest::newRow("equal") << QList<qint64>{12000, 12000} << QList<qint64>{} << std::optional<qint64>(0);
    // Readings 12000, 12200 and 12900 from both sources give 12900 − 12000 = 900.
    QTest::newRow("fuel and service together")
        << QList<qint64>{12200} << QList<qint64>{12000, 12900} << std::optional<qint64>(900);
}

void TestRunningCosts::distanceNeedsTwoReadings()
{
    QFETCH(QList<qint64>, fuelReadings);
    QFETCH(QList<qint64>, serviceReadings);
    QFETCH(std::optional<qint64>, distance);
    const Vehicle v = costVehicle(kV1, QStringLiteral("Ford"), QStringLiteral("Focus"));
    std::vector<FuelRecord> fuel;
    for (qsizetype i = 0; i < fuelReadings.size(); ++i)
        fuel.push_back(costFuel(kV1, day(2026, 5, 1 + int(i)), 100, fuelReadings.at(i)));
    fuel.push_back(costFuel(kV1, day(2026, 5, 20), 100)); // no mileage: no reading
    std::vector<ServiceRecord> services;
    for (qsizetype i = 0; i < serviceReadings.size(); ++i)
        services.push_back(costService(kV1, day(2026, 4, 1 + int(i)), 100, serviceReadings.at(i)));
    // A reading outside the period does not count.
    services.push_back(costService(kV1, day(2024, 1, 1), 100, 1));
    // The old service reading of 1 lies before this year's start; were it counted, the one-reading
    // row would return a distance instead of none.
    QCOMPARE(costsFor(v, fuel, QDate(2026, 6, 1), CostPeriod::thisYear, {}, services).distanceMiles, distance);
}

// Status such as expired or current plays no part; each policy adds its prorated share for the
// days it overlaps the period up to today. The second policy costs 73000 a year, which is 200 a
// day, so 14 days give 2800. The third starts after today and has no cost, and it neither adds to
// the total nor raises uncostedCount.
void TestRunningCosts::policiesAddTheirShareWhateverTheirStatus()
{
    const Vehicle v = costVehicle(kV1, QStringLiteral("Ford"), QStringLiteral("Focus"));
    const std::vector<InsurancePolicyRecord> policies{
        costPolicy(kV1, day(2025, 7, 1), day(2026, 6, 30), 36500), // expired by today
        costPolicy(kV1, day(2026, 7, 1), day(2027, 6, 30), 73000), // current
        costPolicy(kV1, day(2026, 8, 1), day(2027, 7, 31), std::nullopt),
    };
    // 1 Jan to 30 Jun of the first (181 days), 1 Jul to 14 Jul of the second (14 days).
    const VehicleCosts c = costsFor(v, {}, QDate(2026, 7, 14), CostPeriod::thisYear, policies, {});
    QCOMPARE(c.insurancePence, qint64(18100 + 2800));
    QCOMPARE(c.uncostedCount, qint64(0));
}

// Creates only a QCoreApplication, since none of these tests need widgets.
QTEST_GUILESS_MAIN(TestRunningCosts)
#include "tst_running_costs.moc"
