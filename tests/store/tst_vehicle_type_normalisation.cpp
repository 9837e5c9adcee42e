/*
 * Checks that normaliseVehicleTypes rewrites a live vehicle's stored type to a built-in type's
 * canonical spelling when the two differ only in case or surrounding spaces. It also checks that
 * rewritten rows get the clock's time as updatedAt, and that the call returns how many rows it
 * rewrote. Types already canonical, types of the owner's own, and deleted vehicles are left as
 * stored. Each test starts from a fresh sample database in its own temporary folder.
 */
#include "store/app_database.h"
#include "store/vehicle_type_normalisation.h"
#include "support/await.h"
#include "support/fixed_clock.h"
#include "support/sample_records.h"

#include <QTemporaryDir>
#include <QTest>

using namespace peld;
using peld::test::await;

namespace {

// The records' own timestamp. It differs from kNow, so a rewritten row shows up by its updatedAt.
const QDateTime kStored(QDate(2023, 1, 2), QTime(3, 4, 5), Qt::UTC);
const QDateTime kNow(QDate(2026, 3, 14), QTime(12, 0, 0), Qt::UTC);

} // namespace

class TestVehicleTypeNormalisation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void rewritesBuiltInTypesOnly_data();
    void rewritesBuiltInTypesOnly();
    void noLiveVehicleGivesZero();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<AppDatabase> db_;
};

void TestVehicleTypeNormalisation::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    db_ = AppDatabase::sampleAt(dir_->filePath(QStringLiteral("tessaly.sqlite")), SystemClock::instance());
}

void TestVehicleTypeNormalisation::cleanup()
{
    // The database is closed and released before the folder holding its file is removed.
    await(db_->close());
    db_.reset();
    dir_.reset();
}

void TestVehicleTypeNormalisation::rewritesBuiltInTypesOnly_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<QString>("expected"); // empty: left as stored
    QTest::newRow("truck") << "truck" << false << "HGV / Truck";
    QTest::newRow("TRUCK") << "TRUCK" << false << "HGV / Truck";
    QTest::newRow("tRuCk") << "tRuCk" << false << "HGV / Truck";
    QTest::newRow("van") << "van" << false << "Van / LGV / Pickup";
    QTest::newRow("car with spaces") << "  car " << false << "Car";
    QTest::newRow("built-in name in other case") << "campervan" << false << "Campervan";
    QTest::newRow("already canonical") << "Motorhome" << false << "";
    QTest::newRow("owner's own type, spaces kept") << " Quad bike " << false << "";
    // A deleted vehicle keeps even a type that would be rewritten.
    QTest::newRow("deleted vehicle") << "truck" << true << "";
}

void TestVehicleTypeNormalisation::rewritesBuiltInTypesOnly()
{
    QFETCH(QString, stored);
    QFETCH(bool, deleted);
    QFETCH(QString, expected);
    // Beside the vehicle under test, one that always needs rewriting and one that never does.
    Vehicle vehicle = test::sampleVehicle(QStringLiteral("v1"), kStored);
    vehicle.vehicleType = stored;
    if (deleted)
        vehicle.deletedAt = kStored;
    // v2's "bus" is rewritten on every row and v3 keeps its sample type, so v1 decides whether the
    // count is 1 or 2.
    Vehicle other = test::sampleVehicle(QStringLiteral("v2"), kStored);
    other.vehicleType = QStringLiteral("bus");
    Vehicle settled = test::sampleVehicle(QStringLiteral("v3"), kStored);
    for (const Vehicle &v : {vehicle, other, settled})
        await(db_->insert(db_->vehicles(), v));

    test::FixedClock clock(kNow);
    // For the "truck" row, v1 and v2 are rewritten, giving 2; for "Motorhome" only v2 is, giving
    // 1.
    QCOMPARE(await(normaliseVehicleTypes(*db_, clock)), expected.isEmpty() ? 1 : 2);

    auto read = [this](const QString &id) {
        // This reads the one row with that id; at(0) relies on the row existing.
        return await(db_->select(db_->vehicles(), equals(&Vehicle::id, id))).at(0);
    };
    Vehicle want = vehicle;
    if (!expected.isEmpty()) {
        want.vehicleType = expected;
        want.updatedAt = kNow;
    }
    QCOMPARE(read(QStringLiteral("v1")), want);
    Vehicle otherWant = other;
    otherWant.vehicleType = QStringLiteral("Bus");
    otherWant.updatedAt = kNow;
    QCOMPARE(read(QStringLiteral("v2")), otherWant);
    QCOMPARE(read(QStringLiteral("v3")), settled);

    // A second run finds nothing left to rewrite.
    clock.advanceMs(60'000);
    QCOMPARE(await(normaliseVehicleTypes(*db_, clock)), 0);
    // The clock moved on by a minute, yet updatedAt is still kNow, so the second run wrote
    // nothing.
    QCOMPARE(read(QStringLiteral("v1")), want);
    QCOMPARE(read(QStringLiteral("v2")), otherWant);
}

void TestVehicleTypeNormalisation::noLiveVehicleGivesZero()
{
    Vehicle gone = test::sampleVehicle(QStringLiteral("v1"), kStored);
    gone.vehicleType = QStringLiteral("van");
    gone.deletedAt = kStored;
    await(db_->insert(db_->vehicles(), gone));
    test::FixedClock clock(kNow);
    QCOMPARE(await(normaliseVehicleTypes(*db_, clock)), 0);
    // The deleted row comes back exactly as inserted, deletedAt and type included.
    QCOMPARE(await(db_->select(db_->vehicles())).at(0), gone);
}

QTEST_GUILESS_MAIN(TestVehicleTypeNormalisation)
#include "tst_vehicle_type_normalisation.moc"
