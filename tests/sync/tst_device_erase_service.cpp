#include "sync/device_erase_service.h"

#include "core/settings_store.h"
#include "frame/preferences/app_preferences.h"
#include "frame/preferences/sync_preferences.h"
#include "store/app_database.h"
#include "support/await.h"
#include "support/fake_network_connection.h"
#include "support/fake_root_services.h"
#include "support/fixed_clock.h"
#include "sync/auto_sync.h"
#include "support/memory_secret_store.h"
#include "support/sample_records.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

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

} // namespace

class TestDeviceEraseService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void erasesEverythingOnTheDevice();
    void emptyingAFolderNeverFollowsLinks();
    void anEntryThatStaysFailsTheErase();
    void aMissingFolderIsLeftAlone();
    void aFailingSecretStoreStopsTheErase();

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
    db_ = std::make_unique<AppDatabase>(paths_);
    settings_ = std::make_unique<SettingsStore>(paths_.settingsFile());
    preferences_ = std::make_unique<AppPreferences>();
    preferences_->useStore(settings_.get());
    const QDir docs(paths_.documents());
    folders_ = {docs.filePath(QStringLiteral("tessaly_photos")), docs.filePath(QStringLiteral("tessaly_documents")),
                docs.filePath(QStringLiteral("PELD/backups"))};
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
    AutoSync autoSync(AutoSync::Parts{{}, &autoSyncOn, &network, &clock});
    await(autoSync.attempt());
    QVERIFY(autoSync.statusText());
    DeviceEraseService erase = makeService(&autoSync);
    await(erase.eraseEverything());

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

    await(DeviceEraseService::emptyFolder(folders_.photos));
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
    await(DeviceEraseService::emptyFolder(linkedFolder));
    QVERIFY(entries(movedPhotos).isEmpty());
    QVERIFY(QFileInfo(linkedFolder).isSymLink());
    QVERIFY(QFileInfo::exists(QDir(keptDir).filePath(QStringLiteral("inside.txt"))));
}

void TestDeviceEraseService::anEntryThatStaysFailsTheErase()
{
    const QString stuck = QDir(folders_.photos).filePath(QStringLiteral("sub/stuck.jpg"));
    writeFile(stuck);
    writeFile(QDir(folders_.photos).filePath(QStringLiteral("other.jpg")));
    // An undeletable file: immutable where the file system allows it, else a read-only folder.
    const bool immutable = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), stuck}) == 0;
    const auto release = qScopeGuard([&] {
        if (immutable)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), stuck});
        QFile::setPermissions(QFileInfo(stuck).absolutePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    if (!immutable) {
        QFile::setPermissions(QFileInfo(stuck).absolutePath(), QFile::ReadOwner | QFile::ExeOwner);
        QFile probe(QFileInfo(stuck).absolutePath() + QStringLiteral("/probe"));
        if (probe.open(QIODevice::WriteOnly))
            QSKIP("Nothing here can make a file undeletable (running as root without chattr)");
    }

    settings_->setText(QStringLiteral("pref.x"), QStringLiteral("1"));
    DeviceEraseService erase = makeService();
    try {
        await(erase.eraseEverything());
        QFAIL("The erase reported success with a photo left");
    } catch (const UserError &e) {
        QVERIFY2(e.message().contains(QDir::toNativeSeparators(folders_.photos)), qPrintable(e.message()));
    }
    // Every other entry was still tried; nothing after the failing step ran.
    QVERIFY(!QFileInfo::exists(QDir(folders_.photos).filePath(QStringLiteral("other.jpg"))));
    QCOMPARE(settings_->text(QStringLiteral("pref.x")), QStringLiteral("1"));
}

void TestDeviceEraseService::aMissingFolderIsLeftAlone()
{
    const QString missing = QDir(paths_.documents()).filePath(QStringLiteral("PELD/backups"));
    await(DeviceEraseService::emptyFolder(missing));
    QVERIFY(!QFileInfo::exists(missing));
}

void TestDeviceEraseService::aFailingSecretStoreStopsTheErase()
{
    settings_->setText(QStringLiteral("pref.x"), QStringLiteral("1"));
    secrets_.values.insert(QStringLiteral("auth.hash"), QStringLiteral("h"));
    secrets_.failNext = 1;
    DeviceEraseService erase = makeService();
    QVERIFY_THROWS_EXCEPTION(UserError, await(erase.eraseEverything()));
    // What came before stays erased; the secret is still there.
    QVERIFY(settings_->keys().isEmpty());
    QCOMPARE(secrets_.values.value(QStringLiteral("auth.hash")), QStringLiteral("h"));
}

QTEST_GUILESS_MAIN(TestDeviceEraseService)
#include "tst_device_erase_service.moc"
