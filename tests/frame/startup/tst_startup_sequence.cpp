#include "core/app_paths.h"
#include "frame/startup/app_record_database.h"
#include "frame/startup/startup_sequence.h"
#include "store/db_safety.h"
#include "support/await.h"
#include "support/fake_root_services.h"
#include "support/fixed_clock.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace peld;
using peld::test::await;


class TestStartupSequence : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void goodStartRunsEveryStepInOrder();
    void probeFailureStopsForTheUpgradeScreen_data();
    void probeFailureStopsForTheUpgradeScreen();
    void ignoredFailuresDoNotStopStartUp_data();
    void ignoredFailuresDoNotStopStartUp();
    void otherFailuresStopWithTheStepNamed_data();
    void otherFailuresStopWithTheStepNamed();
    void stepsNotInThisBuildArePassedOver();
    void recordsFoundMissingStopBeforeTheOpenAsDamaged();
    void anUnfinishedEraseIsFinishedFirstAndTakesNoCopy();
    void anEraseThatCannotBeFinishedStopsStartUp();
    void anUnfinishedEraseFinishesOverADamagedRecordsFile_data();
    void anUnfinishedEraseFinishesOverADamagedRecordsFile();
    void aRecordsFileThatCannotBeReplacedStopsTheErase();

private:
    StartupSequence::Steps<test::FakeRecordDatabase> steps();
    QString live() const { return QDir(AppPaths::under(home->path()).documents()).filePath("tessaly.sqlite"); }

    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<DbSafety> safety;
    QStringList log;
    test::FakeRecordDatabase *database = nullptr;
    test::FixedClock clock;
    bool failProbe = false, failRefresh = false, failNormalise = false, failClose = false;
    bool probeFindsDamage = false;
    bool eraseUnfinished = false;
    QString failingStep;
};

void TestStartupSequence::init()
{
    home = std::make_unique<QTemporaryDir>();
    safety = std::make_unique<DbSafety>(AppPaths::under(home->path()));
    log.clear();
    database = nullptr;
    failProbe = failRefresh = failNormalise = failClose = probeFindsDamage = false;
    eraseUnfinished = false;
    failingStep.clear();
}

StartupSequence::Steps<test::FakeRecordDatabase> TestStartupSequence::steps()
{
    auto async = [this](const QString &name) {
        return [this, name]() -> QCoro::Task<void> {
            log << name;
            if (failingStep == name)
                throw UserError(QStringLiteral("The folder is read-only."));
            co_return;
        };
    };
    auto sync = [this](const QString &name) {
        return [this, name]() {
            log << name;
            if (failingStep == name)
                throw UserError(QStringLiteral("The folder is read-only."));
        };
    };
    StartupSequence::Steps<test::FakeRecordDatabase> s;
    s.eraseUnfinished = [this] { return eraseUnfinished; };
    s.finishErase = [this]() -> QCoro::Task<QString> {
        log << "finishErase";
        if (failingStep == "finishErase")
            throw UserError(QStringLiteral("The secret store could not be written: No space left on device."));
        co_return QStringLiteral("PELD finished deleting all data.");
    };
    s.deleteSampleLeftovers = [this] {
        log << "deleteSampleLeftovers";
        return failingStep == "deleteSampleLeftovers" ? test::failedFuture("busy") : test::doneFuture();
    };
    s.backupBeforeUpgrade = [this] {
        log << "backupBeforeUpgrade";
        return safety->backupBeforeUpgrade(clock);
    };
    s.openDatabase = [this]() -> std::unique_ptr<test::FakeRecordDatabase> {
        log << "openDatabase";
        auto made = std::make_unique<test::FakeRecordDatabase>(log);
        made->failProbe = failProbe;
        made->probeFindsDamage = probeFindsDamage;
        made->failRefresh = failRefresh;
        made->failNormalise = failNormalise;
        made->failClose = failClose;
        database = made.get();
        return made;
    };
    s.rememberDatabasePath = async("rememberDatabasePath");
    s.createRepository = [this](test::FakeRecordDatabase &db) {
        QCOMPARE(&db, database);
        log << "createRepository";
    };
    s.createPhotoService = async("createPhotoService");
    s.createDocumentService = async("createDocumentService");
    s.createNotificationService = async("createNotificationService");
    s.createVehicleTypeService = async("createVehicleTypeService");
    s.createLocationTypeService = async("createLocationTypeService");
    s.createVehicleMakeService = async("createVehicleMakeService");
    s.createLookupService = async("createLookupService");
    s.loadPreferences = sync("loadPreferences");
    s.createSyncService = [this](test::FakeRecordDatabase &) {
        log << "createSyncService";
        if (failingStep == "createSyncService")
            throw UserError(QStringLiteral("The folder is read-only."));
    };
    s.initCloudServices = sync("initCloudServices");
    return s;
}

const QStringList everyStep{
    "deleteSampleLeftovers",     "backupBeforeUpgrade",      "openDatabase",
    "db.probe",                  "rememberDatabasePath",     "db.refresh",
    "createRepository",          "createPhotoService",       "createDocumentService",
    "createNotificationService", "createVehicleTypeService", "createLocationTypeService",
    "createVehicleMakeService",  "db.normalise",             "createLookupService",
    "loadPreferences",           "createSyncService",        "initCloudServices",
};

void TestStartupSequence::goodStartRunsEveryStepInOrder()
{
    StartupSequence::Outcome<test::FakeRecordDatabase> outcome = await(StartupSequence::run(steps(), clock));
    QCOMPARE(outcome.kind, StartupSequence::Kind::ready);
    QCOMPARE(log, everyStep);
    QCOMPARE(outcome.database.get(), database);
    QVERIFY(!outcome.backup); // first start: nothing to copy
    QCOMPARE(database->count("close"), 0);
    // The insurance refresh and the type rewrite are dated by the clock start-up was given.
    const Clock *given = &clock;
    QCOMPARE(database->clocks, (QList<const Clock *>{given, given}));
}

void TestStartupSequence::probeFailureStopsForTheUpgradeScreen_data()
{
    QTest::addColumn<int>("storedVersion");
    QTest::addColumn<bool>("copied");
    QTest::addColumn<bool>("closeFails");
    QTest::addColumn<bool>("damaged");
    QTest::newRow("version 15: no safety copy") << 15 << false << false << false;
    QTest::newRow("version 15, damaged") << 15 << false << false << true;
    QTest::newRow("version 14: safety copy") << 14 << true << false << false;
    QTest::newRow("version 1: safety copy") << 1 << true << false << false;
    QTest::newRow("version 9, closing fails too") << 9 << true << true << false;
}

void TestStartupSequence::probeFailureStopsForTheUpgradeScreen()
{
    QFETCH(int, storedVersion);
    QFETCH(bool, copied);
    QFETCH(bool, closeFails);
    QFETCH(bool, damaged);
    test::writeDatabaseFile(live(), quint32(storedVersion), QStringLiteral("rest of the file"));
    failProbe = true;
    failClose = closeFails;
    probeFindsDamage = damaged;
    StartupSequence::Outcome<test::FakeRecordDatabase> outcome = await(StartupSequence::run(steps(), clock));
    QCOMPARE(outcome.kind, StartupSequence::Kind::upgradeFailed);
    QCOMPARE(outcome.error, QStringLiteral("probe failed"));
    QCOMPARE(log, (QStringList{"deleteSampleLeftovers", "backupBeforeUpgrade", "openDatabase", "db.probe", "db.close"}));
    QVERIFY(!outcome.database);
    QCOMPARE(outcome.damaged, damaged);
    QCOMPARE(outcome.backup.has_value(), copied);
    if (copied) {
        QVERIFY(QFileInfo(*outcome.backup).isFile());
        QVERIFY(QFileInfo(*outcome.backup).fileName().startsWith(
            QStringLiteral("before-upgrade-v%1-to-v15-").arg(storedVersion)));
    }
}

void TestStartupSequence::ignoredFailuresDoNotStopStartUp_data()
{
    QTest::addColumn<QString>("failing");
    QTest::newRow("sample leftovers") << "deleteSampleLeftovers";
    QTest::newRow("insurance refresh") << "refresh";
    QTest::newRow("type normalisation") << "normalise";
}

void TestStartupSequence::ignoredFailuresDoNotStopStartUp()
{
    QFETCH(QString, failing);
    failingStep = failing;
    failRefresh = failing == "refresh";
    failNormalise = failing == "normalise";
    StartupSequence::Outcome<test::FakeRecordDatabase> outcome = await(StartupSequence::run(steps(), clock));
    QCOMPARE(outcome.kind, StartupSequence::Kind::ready);
    QCOMPARE(log, everyStep);
}

void TestStartupSequence::otherFailuresStopWithTheStepNamed_data()
{
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QString>("error");
    QTest::newRow("photo folder") << "createPhotoService"
                                  << "Could not prepare the photo folder: The folder is read-only.";
    QTest::newRow("settings") << "loadPreferences" << "Could not load the settings: The folder is read-only.";
    QTest::newRow("sync") << "createSyncService" << "Could not prepare sync: The folder is read-only.";
}

void TestStartupSequence::otherFailuresStopWithTheStepNamed()
{
    QFETCH(QString, failing);
    QFETCH(QString, error);
    failingStep = failing;
    StartupSequence::Outcome<test::FakeRecordDatabase> outcome = await(StartupSequence::run(steps(), clock));
    QCOMPARE(outcome.kind, StartupSequence::Kind::failed);
    QCOMPARE(outcome.error, error);
    QCOMPARE(log, everyStep.mid(0, everyStep.indexOf(failing) + 1));
    QVERIFY(outcome.database); // handed back so the caller can close it
}

void TestStartupSequence::stepsNotInThisBuildArePassedOver()
{
    StartupSequence::Steps<test::FakeRecordDatabase> s;
    s.loadPreferences = [this] { log << "loadPreferences"; };
    StartupSequence::Outcome<test::FakeRecordDatabase> outcome = await(StartupSequence::run(s, clock));
    QCOMPARE(outcome.kind, StartupSequence::Kind::ready);
    QCOMPARE(log, QStringList{"loadPreferences"});
    QVERIFY(!outcome.database);
}

void TestStartupSequence::recordsFoundMissingStopBeforeTheOpenAsDamaged()
{
    StartupSequence::Steps<test::FakeRecordDatabase> s = steps();
    s.recordsMissing = [this]() -> QCoro::Task<std::optional<QString>> {
        log << "recordsMissing";
        co_return QStringLiteral("The records file is empty.");
    };
    StartupSequence::Outcome<test::FakeRecordDatabase> outcome = await(StartupSequence::run(s, clock));
    QCOMPARE(outcome.kind, StartupSequence::Kind::upgradeFailed);
    QCOMPARE(outcome.error, QStringLiteral("The records file is empty."));
    QVERIFY(outcome.damaged);
    QVERIFY(!log.contains(QStringLiteral("openDatabase")));
}

void TestStartupSequence::anUnfinishedEraseIsFinishedFirstAndTakesNoCopy()
{
    // An upgrade is due, but the owner asked for every record to go: no copy of them is made.
    test::writeDatabaseFile(live(), 9, QStringLiteral("records to erase"));
    eraseUnfinished = true;
    StartupSequence::Outcome<test::FakeRecordDatabase> outcome = await(StartupSequence::run(steps(), clock));
    QCOMPARE(outcome.kind, StartupSequence::Kind::ready);
    // Once the photo and document folders are known, before anything that reads records,
    // lists, settings or secrets (and so before the lock).
    QStringList expected = everyStep;
    expected.removeAll(QStringLiteral("backupBeforeUpgrade"));
    expected.insert(expected.indexOf(QStringLiteral("createNotificationService")), QStringLiteral("finishErase"));
    // The records file goes whole before anything reads it.
    expected.insert(expected.indexOf(QStringLiteral("db.probe")), QStringLiteral("db.replaceWithEmpty"));
    QCOMPARE(log, expected);
    QVERIFY(!outcome.backup);
    QVERIFY(!QFileInfo::exists(DbSafety::backupsFolder(AppPaths::under(home->path()))));
    QCOMPARE(outcome.eraseFinished, std::optional<QString>(QStringLiteral("PELD finished deleting all data.")));

    // With nothing unfinished there is nothing to finish or to say.
    init();
    StartupSequence::Outcome<test::FakeRecordDatabase> plain = await(StartupSequence::run(steps(), clock));
    QCOMPARE(log, everyStep);
    QCOMPARE(plain.eraseFinished, std::optional<QString>());
}

void TestStartupSequence::anEraseThatCannotBeFinishedStopsStartUp()
{
    eraseUnfinished = true;
    failingStep = QStringLiteral("finishErase");
    StartupSequence::Outcome<test::FakeRecordDatabase> outcome = await(StartupSequence::run(steps(), clock));
    QCOMPARE(outcome.kind, StartupSequence::Kind::failed);
    QCOMPARE(outcome.error, QStringLiteral("Could not finish deleting all data: The secret store could not be "
                                           "written: No space left on device."));
    QCOMPARE(log.last(), QStringLiteral("finishErase"));
    QVERIFY(!log.contains(QStringLiteral("createNotificationService")));
}

void TestStartupSequence::anUnfinishedEraseFinishesOverADamagedRecordsFile_data()
{
    QTest::addColumn<bool>("eraseMark");
    QTest::newRow("with the erase mark") << true;
    QTest::newRow("without it") << false;
}

// The owner asked for everything to go: a records file too damaged to open is no reason
// to keep it, or the password and the photos with it. Without that request the same file
// stops start-up for the upgrade-failed window, untouched.
void TestStartupSequence::anUnfinishedEraseFinishesOverADamagedRecordsFile()
{
    QFETCH(bool, eraseMark);
    const AppPaths paths = AppPaths::under(home->path());
    QVERIFY(QDir().mkpath(paths.documents()));
    {
        SQLite::Database db(live().toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("PRAGMA page_size = 4096");
        db.exec("CREATE TABLE old_vehicles (registration TEXT)");
        db.exec("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 2000) "
                "INSERT INTO old_vehicles SELECT printf('%050d', n) FROM c");
        db.exec("PRAGMA user_version = 15");
    }
    {
        QFile f(live());
        QVERIFY(f.open(QIODevice::ReadWrite) && f.seek(4 * 4096));
        f.write(QByteArray(4096, '\x5a'));
    }
    const QByteArray damaged = test::readFile(live());

    StartupSequence::Steps<AppRecordDatabase> s;
    s.eraseUnfinished = [eraseMark] { return eraseMark; };
    s.finishErase = [this]() -> QCoro::Task<QString> {
        log << "finishErase";
        co_return QStringLiteral("PELD finished deleting all data.");
    };
    s.backupBeforeUpgrade = [this] { return safety->backupBeforeUpgrade(clock); };
    s.openDatabase = [&paths, this] { return AppRecordDatabase::openLive(paths, clock); };
    StartupSequence::Outcome<AppRecordDatabase> outcome = await(StartupSequence::run(s, clock));
    if (!eraseMark) {
        QCOMPARE(outcome.kind, StartupSequence::Kind::upgradeFailed);
        QVERIFY(outcome.damaged);
        QCOMPARE(test::readFile(live()), damaged);
        return;
    }
    QCOMPARE(outcome.kind, StartupSequence::Kind::ready);
    QCOMPARE(log, QStringList{QStringLiteral("finishErase")});
    QCOMPARE(outcome.eraseFinished, std::optional<QString>(QStringLiteral("PELD finished deleting all data.")));
    await(outcome.database->close());
    // A new store of the nine tables, none of the old pages.
    SQLite::Database db(live().toStdString(), SQLite::OPEN_READONLY);
    QCOMPARE(db.execAndGet("PRAGMA quick_check").getString(), std::string("ok"));
    QCOMPARE(db.execAndGet("PRAGMA user_version").getInt(), 15);
    QCOMPARE(db.execAndGet("SELECT count(*) FROM sqlite_master WHERE type = 'table'").getInt(), 9);
    QCOMPARE(db.execAndGet("SELECT count(*) FROM vehicles").getInt(), 0);
    QVERIFY(!test::readFile(live()).contains(QByteArray(4096, '\x5a')));
}

void TestStartupSequence::aRecordsFileThatCannotBeReplacedStopsTheErase()
{
    eraseUnfinished = true;
    StartupSequence::Steps<test::FakeRecordDatabase> s = steps();
    s.openDatabase = [this]() -> std::unique_ptr<test::FakeRecordDatabase> {
        log << "openDatabase";
        auto made = std::make_unique<test::FakeRecordDatabase>(log);
        made->failReplace = true;
        database = made.get();
        return made;
    };
    StartupSequence::Outcome<test::FakeRecordDatabase> outcome = await(StartupSequence::run(s, clock));
    QCOMPARE(outcome.kind, StartupSequence::Kind::failed);
    QCOMPARE(outcome.error, QStringLiteral("Could not finish deleting all data: replaceWithEmpty failed"));
    // Nothing reads the file, and the database is handed back to be closed.
    QCOMPARE(log.last(), QStringLiteral("db.replaceWithEmpty"));
    QVERIFY(outcome.database);
}

QTEST_GUILESS_MAIN(TestStartupSequence)
#include "tst_startup_sequence.moc"
