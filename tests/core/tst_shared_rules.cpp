#include "core/app_paths.h"
#include "core/app_version.h"
#include "core/clock.h"
#include "core/cost_period.h"
#include "core/reminder_type.h"
#include "core/rounding.h"
#include "core/vehicle_type_names.h"

#include <QTest>
#include <QTimeZone>

using namespace peld;

class TestSharedRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void canonicalVehicleType_data();
    void canonicalVehicleType();
    void reminderTypesAndPeriods();
    void roundHalfAway_data();
    void roundHalfAway();
    void formatFixed_data();
    void formatFixed();
    void wholeSecondsTruncateTowardZero_data();
    void wholeSecondsTruncateTowardZero();
    void pathsUnderOneFolder();
    void version();
};

void TestSharedRules::canonicalVehicleType_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("canonical");
    QTest::newRow("exact") << "Car" << "Car";
    QTest::newRow("lower") << "car" << "Car";
    QTest::newRow("spaces and case") << "  moTORcycle " << "Motorcycle";
    QTest::newRow("truck alias") << "Truck" << "HGV / Truck";
    QTest::newRow("van alias") << " VAN" << "Van / LGV / Pickup";
    QTest::newRow("full van name") << "van / lgv / pickup" << "Van / LGV / Pickup";
    QTest::newRow("hgv") << "hgv / truck" << "HGV / Truck";
    QTest::newRow("campervan") << "CAMPERVAN" << "Campervan";
    QTest::newRow("unknown kept untrimmed") << "  Quad bike " << "  Quad bike ";
    QTest::newRow("partial is not a match") << "Cars" << "Cars";
    QTest::newRow("empty") << "" << "";
}

void TestSharedRules::canonicalVehicleType()
{
    QFETCH(QString, typed);
    QFETCH(QString, canonical);
    QCOMPARE(VehicleTypeNames::canonical(typed), canonical);
}

void TestSharedRules::reminderTypesAndPeriods()
{
    QStringList names, labels;
    for (ReminderType t : allReminderTypes) {
        names << reminderTypeName(t);
        labels << reminderTypeLabel(t);
        QCOMPARE(reminderTypeFromName(reminderTypeName(t)), std::optional<ReminderType>(t));
    }
    QCOMPARE(names, QStringList({"mot", "tax", "insurance", "service"}));
    QCOMPARE(labels, QStringList({"MOT", "Tax", "Insurance renewal", "Service"}));
    QVERIFY(!reminderTypeFromName(QStringLiteral("MOT")));

    names.clear();
    labels.clear();
    for (CostPeriod p : allCostPeriods) {
        names << costPeriodName(p);
        labels << costPeriodLabel(p);
        QCOMPARE(costPeriodFromName(costPeriodName(p)), std::optional<CostPeriod>(p));
    }
    QCOMPARE(names, QStringList({"last12Months", "thisYear", "allTime"}));
    QCOMPARE(labels, QStringList({"Last 12 months", "This calendar year", "All time"}));
    QVERIFY(!costPeriodFromName(QString()));
}

void TestSharedRules::roundHalfAway_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("rounded");
    QTest::newRow("half up") << 2.5 << qint64(3);
    QTest::newRow("half down negative") << -2.5 << qint64(-3);
    QTest::newRow("below half") << 2.49 << qint64(2);
    QTest::newRow("100 km in miles") << 100 / 1.609344 << qint64(62);
    QTest::newRow("62 miles in km") << 62 * 1.609344 << qint64(100);
    QTest::newRow("huge saturates") << 1e300 << std::numeric_limits<qint64>::max();
    QTest::newRow("nan") << std::nan("") << qint64(0);
}

void TestSharedRules::roundHalfAway()
{
    QFETCH(double, value);
    QFETCH(qint64, rounded);
    QCOMPARE(peld::roundHalfAway(value), rounded);
}

void TestSharedRules::formatFixed_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::newRow("binary near-half") << 1.005 << 2 << "1.01";
    QTest::newRow("half") << 0.125 << 2 << "0.13";
    QTest::newRow("negative half") << -0.125 << 2 << "-0.13";
    QTest::newRow("tiny negative is zero") << -0.001 << 2 << "0.00";
    QTest::newRow("whole") << 12.0 << 1 << "12.0";
}

void TestSharedRules::formatFixed()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(peld::formatFixed(value, decimals), text);
}

void TestSharedRules::wholeSecondsTruncateTowardZero_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<qint64>("secs");
    QTest::newRow("after epoch") << qint64(1999) << qint64(1);
    QTest::newRow("before epoch") << qint64(-1999) << qint64(-1);
    QTest::newRow("exact") << qint64(-3000) << qint64(-3);
}

void TestSharedRules::wholeSecondsTruncateTowardZero()
{
    QFETCH(qint64, ms);
    QFETCH(qint64, secs);
    const QDateTime t = toWholeSecondsUtc(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC));
    QCOMPARE(t.toSecsSinceEpoch(), secs);
    QCOMPARE(t.timeSpec(), Qt::UTC);
}

void TestSharedRules::pathsUnderOneFolder()
{
    const AppPaths p = AppPaths::under(QStringLiteral("/tmp/peld-home"));
    for (const QString &folder : {p.documents(), p.appSupport(), p.cache(), p.temp(), p.settingsFile()})
        QVERIFY2(folder.startsWith(QStringLiteral("/tmp/peld-home/")), qPrintable(folder));
    QVERIFY(p.documents() != p.appSupport());

    qputenv("PELD_HOME", "/tmp/other-home");
    QCOMPARE(AppPaths::fromEnvironment().documents(), AppPaths::under(QStringLiteral("/tmp/other-home")).documents());
    qunsetenv("PELD_HOME");
}

void TestSharedRules::version() { QCOMPARE(appVersion(), QStringLiteral("0.46.0")); }

QTEST_GUILESS_MAIN(TestSharedRules)
#include "tst_shared_rules.moc"
