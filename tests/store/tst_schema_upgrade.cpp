#include "store/app_database.h"
#include "support/await.h"
#include "support/fixed_clock.h"
#include "support/old_database_file.h"
#include "support/sample_records.h"
#include "support/schema_text.h"
#include "support/test_files.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <SQLiteCpp/SQLiteCpp.h>

using namespace peld;
using peld::test::await;
using peld::test::failureOf;
using peld::test::OldDatabaseFile;
using peld::test::OldLayout;
using peld::test::readFile;

Q_DECLARE_METATYPE(peld::test::OldLayout)

namespace {

const qint64 kStamp = 1'600'000'000; // the old rows' created_at and updated_at
const QDateTime kUpgradeTime(QDate(2025, 6, 1), QTime(8, 30, 0), Qt::UTC);

// Version-5 ids of "peld-garage:" and the lower-cased name, in the URL namespace.
const QString kNorthRoadId = QStringLiteral("b7ea2841-95a3-584f-a6bf-b5da45d50a89");
const QString kElmId = QStringLiteral("75b29448-1b1e-54ac-8d4a-b781578877d3");
const QString kAcmeId = QStringLiteral("cc7283fe-ee4e-52f1-99c5-5fe1fc64706e");

qint64 userVersionOf(const QString &path)
{
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    return qint64(quint32(db.execAndGet("PRAGMA user_version").getInt()));
}

OldDatabaseFile &insertServiceRecord(OldDatabaseFile &file, const QString &id, const SqlValue &garage, qint64 updatedAt,
                                     const SqlValue &deletedAt = {})
{
    return file.insert(QStringLiteral("service_records"), {
                                                              {QStringLiteral("id"), id},
                                                              {QStringLiteral("vehicle_id"), QStringLiteral("v1")},
                                                              {QStringLiteral("date"), kStamp},
                                                              {QStringLiteral("garage"), garage},
                                                              {QStringLiteral("created_at"), kStamp},
                                                              {QStringLiteral("updated_at"), updatedAt},
                                                              {QStringLiteral("deleted_at"), deletedAt},
                                                          });
}

} // namespace

class TestSchemaUpgrade : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void upgradesToTheCurrentSchema_data();
    void upgradesToTheCurrentSchema();
    void newerDatabaseIsLeftUntouched_data();
    void newerDatabaseIsLeftUntouched();
    void garageNamesBecomeGarages();
    void storedGarageOfTheSameNameIsUpdated();
    void failedStepLeavesTheFileAsItWas();

private:
    QString path() const { return dir_->filePath(QStringLiteral("tessaly.sqlite")); }

    std::unique_ptr<QTemporaryDir> dir_;
    QString freshSchema_;
};

void TestSchemaUpgrade::initTestCase()
{
    QTemporaryDir fresh;
    const QString file = fresh.filePath(QStringLiteral("fresh.sqlite"));
    {
        auto db = AppDatabase::sampleAt(file, SystemClock::instance());
        await(db->rawSelect(QStringLiteral("SELECT 1")));
        await(db->close());
    }
    freshSchema_ = test::schemaText(file);
    QVERIFY(freshSchema_.contains(QStringLiteral("CREATE TABLE \"storage_locations\"")));
}

void TestSchemaUpgrade::init() { dir_ = std::make_unique<QTemporaryDir>(); }

void TestSchemaUpgrade::upgradesToTheCurrentSchema_data()
{
    const auto vehicles = QStringLiteral("vehicles");
    const auto policies = QStringLiteral("insurance_policy_records");
    QTest::addColumn<OldLayout>("layout");
    for (const int version : {1, 2, 4, 5, 8, 9, 10, 11, 12, 13, 14})
        QTest::addRow("%d", version) << OldLayout{version, {}, {}, {}};
    QTest::newRow("4 with owned already present") << OldLayout{4, {}, {{vehicles, QStringLiteral("owned")}}, {}};
    QTest::newRow("9 with garages and garage_id already present")
        << OldLayout{9, {QStringLiteral("garages")}, {{QStringLiteral("service_records"), QStringLiteral("garage_id")}}, {}};
    QTest::newRow("11 with the policies' table but not its later columns")
        << OldLayout{11,
                     {policies},
                     {},
                     {{policies, QStringLiteral("claims_website")},
                      {policies, QStringLiteral("annual_cost_pence")},
                      {policies, QStringLiteral("notes")}}};
}

void TestSchemaUpgrade::upgradesToTheCurrentSchema()
{
    QFETCH(OldLayout, layout);
    bool hadOwned = false;
    {
        OldDatabaseFile file(path(), layout);
        file.insertVehicle(QStringLiteral("v1"), kStamp);
        hadOwned = layout.version >= 5 || !layout.extraColumns.isEmpty();
        if (hadOwned)
            file.db().exec(R"(UPDATE "vehicles" SET "owned" = 0)");
        insertServiceRecord(file, QStringLiteral("s1"), QStringLiteral("Acme"), kStamp + 1);
    }
    const QString before = test::schemaText(path());
    QVERIFY(before != freshSchema_);

    test::FixedClock clock(kUpgradeTime);
    {
        auto db = AppDatabase::sampleAt(path(), SchemaMigration::standard(clock));
        const std::vector<Vehicle> vehicles = await(db->select(db->vehicles()));
        QCOMPARE(vehicles.size(), size_t(1));
        QCOMPARE(vehicles[0].registration, QStringLiteral("AB12 CDE"));
        QCOMPARE(vehicles[0].owned, !hadOwned); // a new column reads as owned; a stored 0 stays
        QCOMPARE(vehicles[0].updatedAt.toSecsSinceEpoch(), kStamp);

        // Only an upgrade from before 10 turns garage texts into garages.
        const bool linked = layout.version < 10;
        const std::vector<ServiceRecord> records = await(db->select(db->serviceRecords()));
        QCOMPARE(records.size(), size_t(1));
        QCOMPARE(records[0].garageId, linked ? std::optional(kAcmeId) : std::nullopt);
        QCOMPARE(records[0].updatedAt.toSecsSinceEpoch(), kStamp + 1);
        const std::vector<Garage> garages = await(db->select(db->garages()));
        QCOMPARE(garages.size(), size_t(linked ? 1 : 0));
        await(db->close());
    }
    QCOMPARE(test::schemaText(path()), freshSchema_);
    QCOMPARE(userVersionOf(path()), qint64(15));
}

void TestSchemaUpgrade::newerDatabaseIsLeftUntouched_data()
{
    QTest::addColumn<qint64>("stored");
    QTest::newRow("16") << qint64(16);
    QTest::newRow("99") << qint64(99);
    QTest::newRow("top bit set") << qint64(2147483649LL);
}

void TestSchemaUpgrade::newerDatabaseIsLeftUntouched()
{
    QFETCH(qint64, stored);
    {
        OldDatabaseFile file(path(), OldLayout{15, {}, {}, {}});
        file.insertVehicle(QStringLiteral("v1"), kStamp);
        file.setUserVersion(stored);
    }
    const QByteArray before = readFile(path());
    const QString sentence = QStringLiteral("This database was made by a newer version of PELD (schema version %1). "
                                            "Install that version to open it.")
                                 .arg(stored);
    bool stepRan = false;
    {
        auto db = AppDatabase::sampleAt(
            path(), SchemaMigration{[&](Session &) { stepRan = true; }, [&](Session &, int, int) { stepRan = true; }});
        try {
            await(db->rawSelect(QStringLiteral("SELECT 1")));
            QFAIL("a newer database must not open");
        } catch (const UserError &e) {
            QCOMPARE(e.message(), sentence);
        }
        QCOMPARE(failureOf(db->select(db->vehicles())), sentence);
        await(db->close());
    }
    QVERIFY(!stepRan);
    QCOMPARE(readFile(path()), before);
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList{QStringLiteral("tessaly.sqlite")});
}

void TestSchemaUpgrade::garageNamesBecomeGarages()
{
    {
        OldDatabaseFile file(path(), OldLayout{9, {}, {}, {}});
        file.insertVehicle(QStringLiteral("v1"), kStamp);
        insertServiceRecord(file, QStringLiteral("s1"), QStringLiteral(" North Road Motors "), kStamp + 1);
        insertServiceRecord(file, QStringLiteral("s2"), QStringLiteral("north road motors"), kStamp + 2);
        insertServiceRecord(file, QStringLiteral("s3"), QString(), kStamp + 3);
        insertServiceRecord(file, QStringLiteral("s4"), QStringLiteral("   "), kStamp + 4);
        insertServiceRecord(file, QStringLiteral("s5"), SqlValue{}, kStamp + 5);
        insertServiceRecord(file, QStringLiteral("s6"), QStringLiteral("Elm Garage"), kStamp + 6, kStamp + 7);
    }
    test::FixedClock clock(kUpgradeTime);
    auto db = AppDatabase::sampleAt(path(), SchemaMigration::standard(clock));

    std::vector<Garage> garages = await(db->select(db->garages(), Query<Garage>().orderBy(&Garage::name)));
    QCOMPARE(garages.size(), size_t(2));
    Garage elm = test::sampleGarage(kElmId, QStringLiteral("Elm Garage"), kUpgradeTime); // deleted records count too
    Garage northRoad = test::sampleGarage(kNorthRoadId, QStringLiteral("North Road Motors"), kUpgradeTime);
    QCOMPARE(garages[0], elm);
    QCOMPARE(garages[1], northRoad);

    const std::vector<ServiceRecord> records =
        await(db->select(db->serviceRecords(), Query<ServiceRecord>().orderBy(&ServiceRecord::id)));
    const QList<std::optional<QString>> garageIds{kNorthRoadId, kNorthRoadId, std::nullopt, std::nullopt, std::nullopt, kElmId};
    const QList<std::optional<QString>> texts{QStringLiteral(" North Road Motors "), QStringLiteral("north road motors"),
                                              QString(), QStringLiteral("   "), std::nullopt, QStringLiteral("Elm Garage")};
    QCOMPARE(records.size(), size_t(6));
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(records[size_t(i)].garageId, garageIds[i]);
        QCOMPARE(records[size_t(i)].garage, texts[i]);
        QCOMPARE(records[size_t(i)].updatedAt.toSecsSinceEpoch(), kStamp + 1 + i);
    }
    await(db->close());
}

void TestSchemaUpgrade::storedGarageOfTheSameNameIsUpdated()
{
    {
        OldDatabaseFile file(path(), OldLayout{9, {QStringLiteral("garages")}, {}, {}});
        file.insertVehicle(QStringLiteral("v1"), kStamp);
        file.insert(QStringLiteral("garages"), {
                                                   {QStringLiteral("id"), kNorthRoadId},
                                                   {QStringLiteral("name"), QStringLiteral("NRM")},
                                                   {QStringLiteral("phone"), QStringLiteral("01632 960001")},
                                                   {QStringLiteral("created_at"), kStamp},
                                                   {QStringLiteral("updated_at"), kStamp},
                                                   {QStringLiteral("deleted_at"), kStamp + 9},
                                               });
        insertServiceRecord(file, QStringLiteral("s1"), QStringLiteral("NORTH ROAD MOTORS"), kStamp);
    }
    test::FixedClock clock(kUpgradeTime);
    auto db = AppDatabase::sampleAt(path(), SchemaMigration::standard(clock));
    const std::vector<Garage> garages = await(db->select(db->garages()));
    QCOMPARE(garages.size(), size_t(1));
    Garage expected = test::sampleGarage(kNorthRoadId, QStringLiteral("NORTH ROAD MOTORS"), kUpgradeTime);
    expected.phone = QStringLiteral("01632 960001");
    expected.deletedAt = QDateTime::fromSecsSinceEpoch(kStamp + 9, Qt::UTC);
    QCOMPARE(garages[0], expected);
    await(db->close());
}

void TestSchemaUpgrade::failedStepLeavesTheFileAsItWas()
{
    {
        OldDatabaseFile file(path(), OldLayout{9, {}, {}, {}});
        file.insertVehicle(QStringLiteral("v1"), kStamp);
        insertServiceRecord(file, QStringLiteral("s1"), QStringLiteral("Acme"), kStamp);
    }
    const QString before = test::schemaText(path());
    test::FixedClock clock(kUpgradeTime);
    QList<int> stepsRun;
    SchemaMigration failing = SchemaMigration::standard(clock);
    failing.onUpgrade = [&](Session &session, int from, int to) {
        upgradeSchema(session, from, to, clock, [&](int step) {
            stepsRun << step;
            if (step == 12)
                throw std::runtime_error("disk I/O error");
        });
    };
    {
        auto db = AppDatabase::sampleAt(path(), failing);
        QCOMPARE(failureOf(db->rawSelect(QStringLiteral("SELECT 1"))), QStringLiteral("disk I/O error"));
        await(db->close());
    }
    QCOMPARE(stepsRun, (QList<int>{10, 12}));
    // Neither the garage step nor the tables of step 12 stayed, and the version is the old one.
    QCOMPARE(test::schemaText(path()), before);
    QCOMPARE(userVersionOf(path()), qint64(9));

    clock.advanceMs(3'600'000);
    {
        auto db = AppDatabase::sampleAt(path(), SchemaMigration::standard(clock));
        const std::vector<Garage> garages = await(db->select(db->garages()));
        QCOMPARE(garages.size(), size_t(1));
        QCOMPARE(garages[0], test::sampleGarage(kAcmeId, QStringLiteral("Acme"), clock.nowUtc()));
        QCOMPARE(await(db->select(db->serviceRecords())).at(0).garageId, std::optional(kAcmeId));
        await(db->close());
    }
    QCOMPARE(test::schemaText(path()), freshSchema_);
    QCOMPARE(userVersionOf(path()), qint64(15));
}

QTEST_GUILESS_MAIN(TestSchemaUpgrade)
#include "tst_schema_upgrade.moc"
