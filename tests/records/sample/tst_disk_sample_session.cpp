#include "records/sample/disk_sample_session.h"

#include "frame/startup/app_record_database.h"
#include "frame/sample/sample_mode.h"
#include "records/document_service.h"
#include "records/photo_service.h"
#include "store/app_database.h"
#include "store/vehicle_repository.h"
#include "support/await.h"
#include "support/fixed_clock.h"

#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace peld;
using peld::test::await;

class TestDiskSampleSession : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void opensWithTheMadeUpRecordsAndPictures();
    void openingTwiceStartsClean();
    void leftoversAreRemovedWithoutFollowingLinks();

private:
    SampleMode sampleMode_;
    test::FixedClock clock_{QDateTime(QDate(2026, 12, 15), QTime(10, 0), Qt::UTC)};
};

void TestDiskSampleSession::opensWithTheMadeUpRecordsAndPictures()
{
    QTemporaryDir home;
    const AppPaths paths = AppPaths::under(home.path());
    QSignalSpy flag(&sampleMode_, &SampleMode::changed);
    std::unique_ptr<SampleSession> session = await(DiskSampleSession::open(paths, sampleMode_, clock_), 60000);
    QVERIFY(sampleMode_.active());
    QCOMPARE(flag.size(), 1);

    auto &disk = static_cast<DiskSampleSession &>(*session);
    QCOMPARE(disk.folder(), SampleSession::root(paths));
    QVERIFY(disk.folder().startsWith(paths.appSupport()));
    AppDatabase &db = static_cast<AppRecordDatabase &>(session->database()).database();
    QCOMPARE(await(db.select(db.vehicles())).size(), size_t(10));
    QCOMPARE(await(db.select(db.fuelRecords())).size(), size_t(56));
    QCOMPARE(await(db.select(db.vehiclePhotos())).size(), size_t(11));

    // Each photo record has its drawn picture.
    const QStringList pictures = QDir(session->photoService().folder()).entryList(QDir::Files);
    QCOMPARE(pictures.size(), 11);
    QImage golf(QDir(session->photoService().folder()).filePath(QStringLiteral("sample-golf-0.png")));
    QCOMPARE(golf.size(), QSize(640, 400));
    QVERIFY(QFileInfo(session->documentService().folder()).isDir());

    await(session->close());
    QVERIFY(!sampleMode_.active());
    QVERIFY(!QFileInfo::exists(disk.folder()));
}

void TestDiskSampleSession::openingTwiceStartsClean()
{
    QTemporaryDir home;
    const AppPaths paths = AppPaths::under(home.path());
    std::unique_ptr<SampleSession> first = await(DiskSampleSession::open(paths, sampleMode_, clock_), 60000);
    await(first->repository().deleteVehicle(QStringLiteral("sample-golf")));
    QFile stray(QDir(first->documentService().folder()).filePath(QStringLiteral("stray.pdf")));
    QVERIFY(stray.open(QIODevice::WriteOnly));
    stray.close();
    await(first->close());

    std::unique_ptr<SampleSession> second = await(DiskSampleSession::open(paths, sampleMode_, clock_), 60000);
    AppDatabase &db = static_cast<AppRecordDatabase &>(second->database()).database();
    const auto vehicles = await(db.select(db.vehicles()));
    QCOMPARE(vehicles.size(), size_t(10));
    for (const Vehicle &v : vehicles)
        QVERIFY(!v.deletedAt);
    QVERIFY(QDir(second->documentService().folder()).isEmpty());
    await(second->close());
}

void TestDiskSampleSession::leftoversAreRemovedWithoutFollowingLinks()
{
    QTemporaryDir home;
    QTemporaryDir outside;
    const QString kept = outside.filePath(QStringLiteral("keep.txt"));
    {
        QFile f(kept);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    const AppPaths paths = AppPaths::under(home.path());
    const QString root = SampleSession::root(paths);
    QVERIFY(QDir().mkpath(QDir(root).filePath(QStringLiteral("photos"))));
    QVERIFY(QFile::link(outside.path(), QDir(root).filePath(QStringLiteral("photos/link"))));
    await(SampleSession::deleteLeftovers(paths));
    QVERIFY(!QFileInfo::exists(root));
    QVERIFY(QFileInfo::exists(kept));

    // A link standing in for the folder itself is removed, not followed.
    QVERIFY(QFile::link(outside.path(), root));
    await(SampleSession::deleteLeftovers(paths));
    QVERIFY(!QFileInfo(root).isSymLink());
    QVERIFY(QFileInfo::exists(kept));
}

QTEST_MAIN(TestDiskSampleSession)
#include "tst_disk_sample_session.moc"
