#include "sync/device_erase_service.h"

#include "core/settings_store.h"
#include "frame/preferences/app_preferences.h"
#include "frame/preferences/sync_preferences.h"
#include "frame/startup/app_record_database.h"
#include "frame/startup/startup_sequence.h"
#include "platform/file_secret_store.h"
#include "store/app_database.h"
#include "store/db_safety.h"
#include "support/await.h"
#include "support/fake_network_connection.h"
#include "support/fake_root_services.h"
#include "support/fixed_clock.h"
#include "sync/auto_sync.h"
#include "support/memory_secret_store.h"
#include "support/full_disk.h"
#include "support/sample_records.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <cstring>

using namespace peld;
using peld::test::await;

namespace {

void writeFile(const QString &path, const QByteArray &data = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

// Where the application keeps its files under `paths`.
DeviceEraseService::Folders foldersOf(const AppPaths &paths)
{
    const QDir docs(paths.documents());
    return {docs.filePath(QStringLiteral("tessaly_photos")), docs.filePath(QStringLiteral("tessaly_documents")),
            DbSafety::backupsFolder(paths), paths.eraseMarkFile()};
}

qint64 rowCount(AppDatabase &db)
{
    qint64 rows = 0;
    for (const TableBase *table : db.allSchemaEntities()) {
        const QString count = QStringLiteral("SELECT COUNT(*) AS n FROM \"%1\"").arg(table->entityName());
        const auto found = await(db.rawSelect(count));
        rows += std::get<qint64>(*found.first().value(u"n"));
    }
    return rows;
}

// A device in use: records (a deleted one too), photos, documents, safety copies,
// settings and the lock's secrets, all where the application keeps them.
void fillDevice(const AppPaths &paths)
{
    {
        AppDatabase db(paths, SystemClock::instance());
        const QDateTime at(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC);
        Vehicle deleted = test::sampleVehicle(QStringLiteral("v2"), at);
        deleted.deletedAt = at;
        await(db.insert(db.vehicles(), test::sampleVehicle(QStringLiteral("v1"), at)));
        await(db.insert(db.vehicles(), deleted));
        await(db.insert(db.fuelRecords(), test::sampleFuelRecord(QStringLiteral("f1"), at, at)));
        await(db.insert(db.garages(), test::sampleGarage(QStringLiteral("g1"), QStringLiteral("Hillside"), at)));
        await(db.close());
    }
    const DeviceEraseService::Folders folders = foldersOf(paths);
    writeFile(QDir(folders.photos).filePath(QStringLiteral("a.jpg")));
    writeFile(QDir(folders.photos).filePath(QStringLiteral("sub/b.jpg")));
    writeFile(QDir(folders.documents).filePath(QStringLiteral("inner/c.pdf")));
    writeFile(QDir(folders.backups).filePath(QStringLiteral("before-upgrade-v9-to-v15-20260101-000000.sqlite")));
    writeFile(QDir(folders.backups).filePath(QStringLiteral("before-import-20260101-1200.json")));
    SettingsStore settings(paths.settingsFile());
    QVERIFY(settings.setText(QStringLiteral("custom_vehicle_types_v2"), QStringLiteral("[\"Tractor\"]")));
    QVERIFY(settings.setText(QStringLiteral("pref.currency"), QStringLiteral("EUR")));
    FileSecretStore secrets(paths.secretsFile());
    await(secrets.write(QStringLiteral("auth.hash"), QStringLiteral("pbkdf2$hash")));
    await(secrets.write(QStringLiteral("gdrive_refresh_token"), QStringLiteral("token")));
}

// A device's own stores under `paths` (settings and secrets in their files) and the erase
// over them and `db`, as the application makes them.
struct DeviceOnDisk {
    DeviceOnDisk(AppDatabase &db, const AppPaths &paths, const DeviceEraseService::Folders &folders)
        : settings(paths.settingsFile()), secrets(paths.secretsFile()),
          erase(db, folders, settings, preferences, secrets, nullptr)
    {
        preferences.useStore(&settings);
    }

    // Erases everything; what the owner is told went wrong, if anything did.
    std::optional<QString> eraseFailure()
    {
        try {
            await(erase.eraseEverything());
        } catch (const UserError &e) {
            return e.message();
        }
        return std::nullopt;
    }

    SettingsStore settings;
    AppPreferences preferences;
    FileSecretStore secrets;
    DeviceEraseService erase;
};

// The exit status of an erase stopped by its step hook.
constexpr int stoppedExit = 75;

// This program started again (see main) to erase the device under `home` as the
// application does, stopping the process dead once step `step` is done, as a crash or a
// power cut would.
int eraseAndStop(const QString &home, int step)
{
    const AppPaths paths = AppPaths::under(home);
    AppDatabase db(paths, SystemClock::instance());
    SettingsStore settings(paths.settingsFile());
    AppPreferences preferences;
    preferences.useStore(&settings);
    preferences.loadAll();
    FileSecretStore secrets(paths.secretsFile());
    DeviceEraseService erase(db, foldersOf(paths), settings, preferences, secrets, nullptr);
    erase.setStepHook([step](DeviceEraseService::Step done) {
        if (int(done) == step)
            std::_Exit(stoppedExit);
    });
    try {
        await(erase.eraseEverything());
    } catch (const std::exception &) {
        return 1;
    }
    await(db.close());
    return 0;
}

} // namespace

class TestDeviceEraseService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void erasesEverythingOnTheDevice();
    void emptyingAFolderNeverFollowsLinks();
    void anEntryThatStaysIsNamedAndTheRestIsErased_data();
    void anEntryThatStaysIsNamedAndTheRestIsErased();
    void whatStaysIsNamedInOneSentence_data();
    void whatStaysIsNamedInOneSentence();
    void aMissingFolderIsLeftAlone();
    void aFailingSecretStoreLeavesTheEraseToTheNextStart();
    void noEraseBeginsWithoutItsMark();
    void aMarkThatCannotBeRemovedLeavesTheEraseUnfinished();
    void anEraseOnAFullDiskFinishesInOneRun();
    void anEraseWithAFewKilobytesFreeFinishesInOneRun();
    void anEraseThatFindsNoRoomForANewRecordsFileSaysHowMuchToFree();
    void anEraseThatFindsNoRoomForItsMarkSaysHowMuchToFree();
    void aSettingsStepThatFailsSaysWhy();
    void aStoppedEraseIsFinishedAtTheNextStart_data();
    void aStoppedEraseIsFinishedAtTheNextStart();

private:
    std::unique_ptr<QTemporaryDir> home_;
    AppPaths paths_ = AppPaths::under(QString());
    std::unique_ptr<AppDatabase> db_;
    std::unique_ptr<SettingsStore> settings_;
    std::unique_ptr<AppPreferences> preferences_;
    test::MemorySecretStore secrets_;
    DeviceEraseService::Folders folders_;

    DeviceEraseService makeService(AutoSync *autoSync = nullptr)
    {
        return DeviceEraseService(*db_, folders_, *settings_, *preferences_, secrets_, nullptr, autoSync);
    }
};

void TestDeviceEraseService::init()
{
    home_ = std::make_unique<QTemporaryDir>();
    paths_ = AppPaths::under(home_->path());
    db_ = std::make_unique<AppDatabase>(paths_, SystemClock::instance());
    settings_ = std::make_unique<SettingsStore>(paths_.settingsFile());
    preferences_ = std::make_unique<AppPreferences>();
    preferences_->useStore(settings_.get());
    folders_ = foldersOf(paths_);
    secrets_.values.clear();
}

void TestDeviceEraseService::cleanup()
{
    await(db_->close());
}

void TestDeviceEraseService::erasesEverythingOnTheDevice()
{
    const QDateTime at(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC);
    Vehicle deleted = test::sampleVehicle(QStringLiteral("v2"), at);
    deleted.deletedAt = at;
    await(db_->insert(db_->vehicles(), test::sampleVehicle(QStringLiteral("v1"), at)));
    await(db_->insert(db_->vehicles(), deleted));
    await(db_->insert(db_->fuelRecords(), test::sampleFuelRecord(QStringLiteral("f1"), at, at)));
    await(db_->insert(db_->garages(), test::sampleGarage(QStringLiteral("g1"), QStringLiteral("Hillside"), at)));

    writeFile(QDir(folders_.photos).filePath(QStringLiteral("a.jpg")));
    writeFile(QDir(folders_.documents).filePath(QStringLiteral("inner/b.pdf")));
    writeFile(QDir(folders_.backups).filePath(QStringLiteral("before-import-1.json")));
    settings_->setText(QStringLiteral("custom_vehicle_types_v2"), QStringLiteral("[]"));
    preferences_->distance.set(DistanceUnit::km);
    secrets_.values.insert(QStringLiteral("auth.hash"), QStringLiteral("h"));
    secrets_.values.insert(QStringLiteral("gdrive_refresh_token"), QStringLiteral("t"));

    // An automatic sync with a status to forget.
    SyncPreferences autoSyncOn;
    autoSyncOn.setAuto(true);
    test::FakeNetworkConnection network;
    test::FixedClock clock;
    AutoSync autoSync(AutoSync::Parts{{}, autoSyncOn, network, clock});
    await(autoSync.attempt());
    QVERIFY(autoSync.statusText());
    DeviceEraseService erase = makeService(&autoSync);
    QCOMPARE(await(erase.eraseEverything()).leftBehind, QStringList());

    for (const TableBase *table : db_->allSchemaEntities()) {
        const auto rows = await(db_->rawSelect(QStringLiteral("SELECT COUNT(*) AS n FROM \"%1\"").arg(table->entityName())));
        QCOMPARE(std::get<qint64>(*rows.first().value(u"n")), qint64(0));
    }
    for (const QString &folder : {folders_.photos, folders_.documents, folders_.backups}) {
        QVERIFY2(QFileInfo(folder).isDir(), qPrintable(folder));
        QVERIFY2(entries(folder).isEmpty(), qPrintable(folder));
    }
    QVERIFY(settings_->keys().isEmpty());
    QVERIFY(SettingsStore(paths_.settingsFile()).keys().isEmpty());
    QCOMPARE(preferences_->distance.unit(), DistanceUnit::miles);
    QVERIFY(secrets_.values.isEmpty());
    QCOMPARE(autoSync.statusText(), std::nullopt);
    QVERIFY(!QFileInfo::exists(folders_.mark));

    // The database stays open and usable.
    await(db_->insert(db_->vehicles(), test::sampleVehicle(QStringLiteral("v3"), at)));
    QCOMPARE(await(db_->select(db_->vehicles())).size(), size_t(1));
}

void TestDeviceEraseService::emptyingAFolderNeverFollowsLinks()
{
    QTemporaryDir outside;
    const QString keptFile = outside.filePath(QStringLiteral("keep.txt"));
    const QString keptDir = outside.filePath(QStringLiteral("dir"));
    writeFile(keptFile);
    writeFile(QDir(keptDir).filePath(QStringLiteral("inside.txt")));

    const QDir photos(folders_.photos);
    writeFile(photos.filePath(QStringLiteral("real.jpg")));
    QVERIFY(QFile::link(keptFile, photos.filePath(QStringLiteral("file-link"))));
    QVERIFY(QFile::link(keptDir, photos.filePath(QStringLiteral("dir-link"))));
    writeFile(photos.filePath(QStringLiteral("sub/deeper/x.png")));
    QVERIFY(QFile::link(keptDir, photos.filePath(QStringLiteral("sub/link-inside"))));

    QCOMPARE(await(DeviceEraseService::emptyFolder(folders_.photos)), QStringList());
    QVERIFY(entries(folders_.photos).isEmpty());
    QVERIFY(QFileInfo::exists(keptFile));
    QVERIFY(QFileInfo::exists(QDir(keptDir).filePath(QStringLiteral("inside.txt"))));

    // A folder that is itself a link (moved to another disk) is emptied where it points,
    // while the links inside it are still only removed.
    QTemporaryDir otherDisk;
    const QString movedPhotos = otherDisk.filePath(QStringLiteral("photos"));
    writeFile(QDir(movedPhotos).filePath(QStringLiteral("a.jpg")));
    writeFile(QDir(movedPhotos).filePath(QStringLiteral("b.jpg")));
    QVERIFY(QFile::link(keptDir, QDir(movedPhotos).filePath(QStringLiteral("dir-link"))));
    const QString linkedFolder = QDir(paths_.documents()).filePath(QStringLiteral("linked"));
    QVERIFY(QFile::link(movedPhotos, linkedFolder));
    QCOMPARE(await(DeviceEraseService::emptyFolder(linkedFolder)), QStringList());
    QVERIFY(entries(movedPhotos).isEmpty());
    QVERIFY(QFileInfo(linkedFolder).isSymLink());
    QVERIFY(QFileInfo::exists(QDir(keptDir).filePath(QStringLiteral("inside.txt"))));
}

void TestDeviceEraseService::anEntryThatStaysIsNamedAndTheRestIsErased_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("a photo") << "photos";
    QTest::newRow("a document") << "documents";
    QTest::newRow("a safety copy") << "backups";
}

void TestDeviceEraseService::anEntryThatStaysIsNamedAndTheRestIsErased()
{
    QFETCH(QString, folder);
    const QString where = folder == u"photos" ? folders_.photos : folder == u"documents" ? folders_.documents
                                                                                          : folders_.backups;
    const QString stuck = QDir(where).filePath(QStringLiteral("sub/stuck.jpg"));
    writeFile(stuck);
    writeFile(QDir(where).filePath(QStringLiteral("sub/other.jpg")));
    writeFile(QDir(folders_.photos).filePath(QStringLiteral("a.jpg")));
    writeFile(QDir(folders_.documents).filePath(QStringLiteral("b.pdf")));
    writeFile(QDir(folders_.backups).filePath(QStringLiteral("before-import-1.json")));
    const QDateTime at(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC);
    await(db_->insert(db_->vehicles(), test::sampleVehicle(QStringLiteral("v1"), at)));
    settings_->setText(QStringLiteral("pref.x"), QStringLiteral("1"));
    secrets_.values.insert(QStringLiteral("auth.hash"), QStringLiteral("h"));
    secrets_.values.insert(QStringLiteral("auth.rhash"), QStringLiteral("r"));

    // A file the system will not let go (immutable, or open elsewhere), whoever runs this.
    DeviceEraseService erase = makeService();
    QStringList tried;
    erase.setRemover([&tried](const QString &path) -> std::optional<QString> {
        tried << path;
        if (path.endsWith(QLatin1String("stuck.jpg")))
            return QStringLiteral("Operation not permitted");
        return DeviceEraseService::removeOne(path);
    });
    const EraseOutcome outcome = await(erase.eraseEverything());

    const QString stuckPath = QDir::toNativeSeparators(QFileInfo(stuck).canonicalFilePath());
    QCOMPARE(outcome.leftBehind, QStringList{stuckPath});
    QCOMPARE(EraseService::leftBehindText(outcome.leftBehind),
             QStringLiteral("PELD could not delete 1 file: ") + stuckPath);
    QVERIFY(tried.contains(stuckPath));
    // Only the file and the folder holding it stay; everything else went, the password too.
    QCOMPARE(entries(where), QStringList{QStringLiteral("sub")});
    QCOMPARE(entries(QDir(where).filePath(QStringLiteral("sub"))), QStringList{QStringLiteral("stuck.jpg")});
    for (const QString &other : {folders_.photos, folders_.documents, folders_.backups}) {
        if (other != where)
            QVERIFY2(entries(other).isEmpty(), qPrintable(other));
    }
    QVERIFY(secrets_.values.isEmpty());
    QVERIFY(settings_->keys().isEmpty());
    QCOMPARE(rowCount(*db_), qint64(0));
    // The device is as new: the next start has nothing to finish.
    QVERIFY(!QFileInfo::exists(folders_.mark));
}

void TestDeviceEraseService::whatStaysIsNamedInOneSentence_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QString>("sentence");
    QTest::newRow("nothing") << QStringList{} << QString();
    QTest::newRow("one") << QStringList{"/p/a.jpg"} << "PELD could not delete 1 file: /p/a.jpg";
    QTest::newRow("two") << QStringList{"/p/a.jpg", "/d/b.pdf"} << "PELD could not delete 2 files: /p/a.jpg, /d/b.pdf";
    QTest::newRow("three") << QStringList{"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"}
                           << "PELD could not delete 3 files: /p/a.jpg, /p/b.jpg, /p/c.jpg";
    QTest::newRow("many") << QStringList{"/p/a.jpg", "/p/b.jpg", "/p/c.jpg", "/p/d.jpg", "/p/e.jpg", "/p/f.jpg"}
                          << "PELD could not delete 6 files: /p/a.jpg, /p/b.jpg, /p/c.jpg and 3 more";
    QTest::newRow("a name with a per cent sign") << QStringList{"/p/100%1.jpg", "/p/%2.jpg"}
                                                  << "PELD could not delete 2 files: /p/100%1.jpg, /p/%2.jpg";
}

void TestDeviceEraseService::whatStaysIsNamedInOneSentence()
{
    QFETCH(QStringList, paths);
    QFETCH(QString, sentence);
    QCOMPARE(EraseService::leftBehindText(paths), sentence);
}

void TestDeviceEraseService::aMissingFolderIsLeftAlone()
{
    const QString missing = QDir(paths_.documents()).filePath(QStringLiteral("PELD/backups"));
    await(DeviceEraseService::emptyFolder(missing));
    QVERIFY(!QFileInfo::exists(missing));
}

void TestDeviceEraseService::aFailingSecretStoreLeavesTheEraseToTheNextStart()
{
    writeFile(QDir(folders_.photos).filePath(QStringLiteral("a.jpg")));
    const QDateTime at(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC);
    await(db_->insert(db_->vehicles(), test::sampleVehicle(QStringLiteral("v1"), at)));
    settings_->setText(QStringLiteral("pref.x"), QStringLiteral("1"));
    secrets_.values.insert(QStringLiteral("auth.hash"), QStringLiteral("h"));
    secrets_.failNext = 1;
    DeviceEraseService erase = makeService();
    try {
        await(erase.eraseEverything());
        QFAIL("The erase reported success with the password left");
    } catch (const UserError &e) {
        QVERIFY2(e.message().endsWith(QLatin1String(" PELD finishes deleting all data the next time it starts.")),
                 qPrintable(e.message()));
    }
    // Every other step still ran: no records behind a password that stays.
    QCOMPARE(rowCount(*db_), qint64(0));
    QVERIFY(entries(folders_.photos).isEmpty());
    QVERIFY(settings_->keys().isEmpty());
    QCOMPARE(secrets_.values.value(QStringLiteral("auth.hash")), QStringLiteral("h"));
    QVERIFY(DeviceEraseService::isUnfinished(folders_.mark));

    // The next attempt (the next start) carries it through.
    QCOMPARE(await(erase.eraseEverything()).leftBehind, QStringList());
    QVERIFY(secrets_.values.isEmpty());
    QVERIFY(!DeviceEraseService::isUnfinished(folders_.mark));
}

void TestDeviceEraseService::noEraseBeginsWithoutItsMark()
{
    // The support folder cannot be made: a file stands in its way.
    const QString blocker = home_->filePath(QStringLiteral("blocker"));
    writeFile(blocker);
    folders_.mark = QDir(blocker).filePath(QStringLiteral("erase-in-progress"));
    writeFile(QDir(folders_.photos).filePath(QStringLiteral("a.jpg")));
    settings_->setText(QStringLiteral("pref.x"), QStringLiteral("1"));
    secrets_.values.insert(QStringLiteral("auth.hash"), QStringLiteral("h"));
    DeviceEraseService erase = makeService();
    try {
        await(erase.eraseEverything());
        QFAIL("The erase began without its mark");
    } catch (const UserError &e) {
        QVERIFY2(e.message().startsWith(QLatin1String("Could not begin deleting all data: ")), qPrintable(e.message()));
    }
    QCOMPARE(entries(folders_.photos), QStringList{QStringLiteral("a.jpg")});
    QCOMPARE(settings_->text(QStringLiteral("pref.x")), std::optional<QString>(QStringLiteral("1")));
    QCOMPARE(secrets_.values.value(QStringLiteral("auth.hash")), QStringLiteral("h"));
}

void TestDeviceEraseService::aMarkThatCannotBeRemovedLeavesTheEraseUnfinished()
{
    writeFile(QDir(folders_.photos).filePath(QStringLiteral("a.jpg")));
    const QDateTime at(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC);
    await(db_->insert(db_->vehicles(), test::sampleVehicle(QStringLiteral("v1"), at)));
    secrets_.values.insert(QStringLiteral("auth.hash"), QStringLiteral("h"));
    // The mark is made immutable once written.
    bool stuck = true;
    const DeviceEraseService::Remover refuseTheMark = [this, &stuck](const QString &path) -> std::optional<QString> {
        if (stuck && QFileInfo(path) == QFileInfo(folders_.mark))
            return QStringLiteral("Operation not permitted");
        return DeviceEraseService::removeOne(path);
    };
    const QString expected = QStringLiteral("The file %1, which marks deleting all data as unfinished, could not be "
                                            "removed: Operation not permitted. Remove that file, then start PELD "
                                            "again.")
                                 .arg(QDir::toNativeSeparators(folders_.mark));
    DeviceEraseService erase = makeService();
    erase.setRemover(refuseTheMark);
    try {
        await(erase.eraseEverything());
        QFAIL("The erase reported success with its mark left");
    } catch (const EraseUnfinished &e) {
        QCOMPARE(e.message(), expected);
    }
    QVERIFY(DeviceEraseService::isUnfinished(folders_.mark));
    QVERIFY(secrets_.values.isEmpty());
    QCOMPARE(rowCount(*db_), qint64(0));

    // A start while it stands finishes the erase again and stops there: no password can
    // be set and no record entered that a later start would erase.
    const auto startOnce = [&]() {
        StartupSequence::Steps<AppRecordDatabase> steps;
        steps.eraseUnfinished = [this] { return DeviceEraseService::isUnfinished(folders_.mark); };
        steps.finishErase = [&]() -> QCoro::Task<QString> {
            DeviceEraseService again = makeService();
            again.setRemover(refuseTheMark);
            co_return DeviceEraseService::finishedText(co_await again.eraseEverything());
        };
        return await(StartupSequence::run(std::move(steps), SystemClock::instance()));
    };
    const StartupSequence::Outcome<AppRecordDatabase> blocked = startOnce();
    QCOMPARE(blocked.kind, StartupSequence::Kind::failed);
    QCOMPARE(blocked.error, QStringLiteral("Could not finish deleting all data: ") + expected);

    // Once the file can go, the next start finishes and says so.
    stuck = false;
    const StartupSequence::Outcome<AppRecordDatabase> finished = startOnce();
    QCOMPARE(finished.kind, StartupSequence::Kind::ready);
    QVERIFY(finished.eraseFinished);
    QVERIFY(!DeviceEraseService::isUnfinished(folders_.mark));
}

void TestDeviceEraseService::anEraseOnAFullDiskFinishesInOneRun()
{
    // The support folder (secrets, settings, the mark) on a disk with no room left.
    QTemporaryDir device;
    const AppPaths paths = AppPaths::under(device.path());
    test::FullDisk disk(test::FullDisk::Kind::fullFileSystem, paths.appSupport());
    if (const std::optional<QString> why = disk.unavailable())
        QSKIP(qPrintable(*why));
    fillDevice(paths);
    if (QTest::currentTestFailed())
        return;
    AppDatabase db(paths, SystemClock::instance());
    DeviceOnDisk onDisk(db, paths, foldersOf(paths));
    disk.fill();
    const std::optional<QString> failed = onDisk.eraseFailure();
    disk.release();
    await(db.close());
    QCOMPARE(failed, std::optional<QString>());
    QVERIFY(!QFileInfo::exists(paths.secretsFile()));
    QVERIFY(SettingsStore(paths.settingsFile()).keys().isEmpty());
    QVERIFY(!DeviceEraseService::isUnfinished(paths.eraseMarkFile()));
}

// The records and the photos share a disk with a few kilobytes left: the photos go first,
// and the records file goes whole rather than row by row.
void TestDeviceEraseService::anEraseWithAFewKilobytesFreeFinishesInOneRun()
{
    QTemporaryDir device;
    const AppPaths paths = AppPaths::under(device.path());
    test::FullDisk disk(test::FullDisk::Kind::fullFileSystem, paths.documents(), 4 * 1024 * 1024);
    if (const std::optional<QString> why = disk.unavailable())
        QSKIP(qPrintable(*why));
    fillDevice(paths);
    if (QTest::currentTestFailed())
        return;
    const DeviceEraseService::Folders folders = foldersOf(paths);
    for (int i = 0; i < 20; ++i)
        writeFile(QDir(folders.photos).filePath(QStringLiteral("p%1.jpg").arg(i)), QByteArray(50 * 1024, 'p'));
    AppDatabase db(paths, SystemClock::instance());
    // Enough rows that deleting them one by one needs a journal of many pages.
    QCOMPARE(await(db.execute(QStringLiteral("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < ?) "
                                             "INSERT INTO garages (id, name, created_at, updated_at) "
                                             "SELECT 'g-' || n, printf('%0200d', n), 0, 0 FROM c"),
                              {SqlValue(qint64(4000))}, {QStringLiteral("garages")})),
             4000);
    DeviceOnDisk onDisk(db, paths, folders);
    disk.fill(4096);
    const std::optional<QString> failed = onDisk.eraseFailure();
    disk.release();
    QCOMPARE(failed, std::optional<QString>());
    QCOMPARE(rowCount(db), qint64(0));
    QVERIFY(entries(folders.photos).isEmpty());
    QVERIFY(!QFileInfo::exists(paths.secretsFile()));
    QVERIFY(!DeviceEraseService::isUnfinished(paths.eraseMarkFile()));
    // The store goes on as new.
    await(db.insert(db.vehicles(), test::sampleVehicle(QStringLiteral("after"), QDateTime::currentDateTimeUtc())));
    QCOMPARE(rowCount(db), qint64(1));
    await(db.close());
}

// Nothing but the records file to free on a disk with no room at all: the new empty file
// does not fit where the old one was, and the owner is told how much to free.
void TestDeviceEraseService::anEraseThatFindsNoRoomForANewRecordsFileSaysHowMuchToFree()
{
    QTemporaryDir device;
    const AppPaths paths = AppPaths::under(device.path());
    test::FullDisk disk(test::FullDisk::Kind::fullFileSystem, paths.documents(), 1024 * 1024);
    if (const std::optional<QString> why = disk.unavailable())
        QSKIP(qPrintable(*why));
    AppDatabase db(paths, SystemClock::instance());
    await(db.rawSelect(QStringLiteral("SELECT 1")));
    DeviceOnDisk onDisk(db, paths, foldersOf(paths));
    disk.fill();
    const std::optional<QString> failed = onDisk.eraseFailure();
    disk.release();
    QVERIFY(failed);
    QVERIFY2(failed->startsWith(QStringLiteral("The disk that holds %1 is full: free at least ")
                                    .arg(QDir::toNativeSeparators(paths.documents()))),
             qPrintable(*failed));
    QVERIFY2(failed->contains(QStringLiteral(" KB on it.")), qPrintable(*failed));
    QVERIFY(DeviceEraseService::isUnfinished(paths.eraseMarkFile()));
    await(db.close());
}

// A few kilobytes left where the mark goes, and no room for another file's name: nothing
// is touched, and the owner is told how much to free rather than only why it failed.
void TestDeviceEraseService::anEraseThatFindsNoRoomForItsMarkSaysHowMuchToFree()
{
    const QString support = home_->filePath(QStringLiteral("support"));
    test::FullDisk disk(test::FullDisk::Kind::fullFileSystem, support, 256 * 1024, 16);
    if (const std::optional<QString> why = disk.unavailable())
        QSKIP(qPrintable(*why));
    folders_.mark = QDir(support).filePath(QStringLiteral("erase-in-progress"));
    writeFile(QDir(folders_.photos).filePath(QStringLiteral("a.jpg")));
    secrets_.values.insert(QStringLiteral("auth.hash"), QStringLiteral("h"));
    DeviceEraseService erase = makeService();
    disk.fill(4096);
    std::optional<QString> refused;
    try {
        await(erase.eraseEverything());
    } catch (const UserError &e) {
        refused = e.message();
    }
    disk.release();
    QVERIFY2(refused, "The erase began without its mark");
    QVERIFY2(refused->startsWith(QStringLiteral("Could not begin deleting all data: The disk that holds %1 is full: "
                                                "free at least ")
                                     .arg(QDir::toNativeSeparators(support))),
             qPrintable(*refused));
    QVERIFY2(refused->endsWith(QStringLiteral(" KB on it.")), qPrintable(*refused));
    QCOMPARE(entries(folders_.photos), QStringList{QStringLiteral("a.jpg")});
    QCOMPARE(secrets_.values.value(QStringLiteral("auth.hash")), QStringLiteral("h"));
}

void TestDeviceEraseService::aSettingsStepThatFailsSaysWhy()
{
    // The settings live in a folder that gives way to a file: nothing can be written there.
    const QString folder = home_->filePath(QStringLiteral("settings"));
    SettingsStore settings(QDir(folder).filePath(QStringLiteral("settings.json")));
    QVERIFY(settings.setText(QStringLiteral("pref.x"), QStringLiteral("1")));
    QVERIFY(QDir(folder).removeRecursively());
    writeFile(folder);
    DeviceEraseService erase(*db_, folders_, settings, *preferences_, secrets_, nullptr);
    try {
        await(erase.eraseEverything());
        QFAIL("The erase reported success with the settings left");
    } catch (const EraseUnfinished &e) {
        QVERIFY(!settings.lastFailure().isEmpty());
        QCOMPARE(e.message(), QStringLiteral("Could not clear the settings: %1. PELD finishes deleting all data the "
                                             "next time it starts.")
                                  .arg(settings.lastFailure()));
    }
}

void TestDeviceEraseService::aStoppedEraseIsFinishedAtTheNextStart_data()
{
    using Step = DeviceEraseService::Step;
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("passwordLeft");
    QTest::addColumn<bool>("recordsLeft");
    QTest::newRow("after its mark") << int(Step::markWritten) << true << true;
    QTest::newRow("after the secrets") << int(Step::secretsRemoved) << false << true;
    QTest::newRow("after the safety copies") << int(Step::copiesRemoved) << false << true;
    QTest::newRow("after the photos and documents") << int(Step::filesRemoved) << false << true;
    QTest::newRow("after the records") << int(Step::recordsRemoved) << false << false;
    QTest::newRow("after the settings") << int(Step::settingsRemoved) << false << false;
}

void TestDeviceEraseService::aStoppedEraseIsFinishedAtTheNextStart()
{
    QFETCH(int, step);
    QFETCH(bool, passwordLeft);
    QFETCH(bool, recordsLeft);
    QTemporaryDir device;
    const AppPaths paths = AppPaths::under(device.path());
    fillDevice(paths);
    if (QTest::currentTestFailed())
        return;

    QProcess run;
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    run.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--erase-and-stop"), device.path(), QString::number(step)});
    QVERIFY(run.waitForFinished(test::kWaitMs));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), stoppedExit);
    // Stopped where it was told to, with its mark still there.
    QVERIFY(DeviceEraseService::isUnfinished(paths.eraseMarkFile()));
    QCOMPARE(await(FileSecretStore(paths.secretsFile()).read(QStringLiteral("auth.hash"))).has_value(), passwordLeft);
    {
        AppDatabase db(paths, SystemClock::instance());
        QCOMPARE(rowCount(db) > 0, recordsLeft);
        await(db.close());
    }

    // The next start finishes it before anything else, as start-up does.
    DbSafety safety(paths);
    SettingsStore settings(paths.settingsFile());
    AppPreferences preferences;
    preferences.useStore(&settings);
    FileSecretStore secrets(paths.secretsFile());
    AppRecordDatabase *opened = nullptr;
    StartupSequence::Steps<AppRecordDatabase> steps;
    steps.eraseUnfinished = [&paths] { return DeviceEraseService::isUnfinished(paths.eraseMarkFile()); };
    steps.backupBeforeUpgrade = [&safety] { return safety.backupBeforeUpgrade(SystemClock::instance()); };
    steps.openDatabase = [&paths] { return AppRecordDatabase::openLive(paths, SystemClock::instance()); };
    steps.createRepository = [&opened](AppRecordDatabase &db) { opened = &db; };
    steps.finishErase = [&]() -> QCoro::Task<QString> {
        DeviceEraseService erase(opened->database(), foldersOf(paths), settings,
                                 preferences, secrets, nullptr);
        co_return DeviceEraseService::finishedText(co_await erase.eraseEverything());
    };
    steps.loadPreferences = [&preferences] { preferences.loadAll(); };
    StartupSequence::Outcome<AppRecordDatabase> outcome =
        await(StartupSequence::run(std::move(steps), SystemClock::instance()));
    QCOMPARE(outcome.kind, StartupSequence::Kind::ready);
    QCOMPARE(outcome.eraseFinished,
             std::optional<QString>(
                 QStringLiteral("PELD finished deleting all data, which was interrupted the last time PELD ran.")));

    // As new: no password material, no rows, no files, no settings, no mark.
    QVERIFY(!QFileInfo::exists(paths.secretsFile()));
    QCOMPARE(rowCount(outcome.database->database()), qint64(0));
    const DeviceEraseService::Folders folders = foldersOf(paths);
    for (const QString &folder : {folders.photos, folders.documents, folders.backups})
        QVERIFY2(entries(folder).isEmpty(), qPrintable(folder));
    QVERIFY(SettingsStore(paths.settingsFile()).keys().isEmpty());
    QVERIFY(!QFileInfo::exists(paths.eraseMarkFile()));
    QVERIFY(!outcome.backup);
    await(outcome.database->close());

    // Said once: a start after that has nothing to finish.
    StartupSequence::Steps<AppRecordDatabase> again;
    again.eraseUnfinished = [&paths] { return DeviceEraseService::isUnfinished(paths.eraseMarkFile()); };
    again.finishErase = []() -> QCoro::Task<QString> { co_return QStringLiteral("finished again"); };
    QCOMPARE(await(StartupSequence::run(std::move(again), SystemClock::instance())).eraseFinished, std::optional<QString>());
}

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--erase-and-stop") == 0) {
        QCoreApplication app(argc, argv);
        return eraseAndStop(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    }
    QCoreApplication app(argc, argv);
    TestDeviceEraseService test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_device_erase_service.moc"
