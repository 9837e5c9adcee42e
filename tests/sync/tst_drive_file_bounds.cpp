#include "sync/cloud_sender.h"
#include "sync/drive_sync_service.h"

#include "support/cloud_test_kit.h"
#include "support/full_disk.h"
#include "support/sync_fixture.h"

#include <QDir>
#include <QTest>

using namespace peld;
using namespace peld::test;
using Kind = FakeIdentity::Kind;
using Behaviour = FakeResponse::Behaviour;

namespace {

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QByteArray patterned(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xff);
    return bytes;
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// What a drive sends is held to what it lists, and no run fills the disk: two devices
// syncing through one drive of the fake providers over loopback HTTP.
class TestDriveFileBounds : public QObject, protected CloudDrivePeers {
    Q_OBJECT

    QString driveName(Kind kind) const { return kind == Kind::microsoft ? "OneDrive" : "Google Drive"; }
    // Where the photo's bytes are fetched from: not the records' address.
    QByteArray photoDownload() const
    {
        if (graph_)
            return "/download/photos";
        for (const FakeGoogleDrive::File &file : google_->files) {
            if (file.name == QLatin1String("photos/p.jpg"))
                return "/drive/v3/files/" + file.id.toLatin1() + "?alt=media";
        }
        return "(none)";
    }
    CloudSyncResult syncNow(SyncDevice &device, Kind kind)
    {
        DriveSyncService service(device.sync, *auth_, *storage_, driveName(kind));
        return await(service.run({}));
    }
    QString syncFailure(SyncDevice &device, Kind kind)
    {
        DriveSyncService service(device.sync, *auth_, *storage_, driveName(kind));
        return cloudFailureOf(service.run({}));
    }
    // The first device's vehicle and photo, on the drive.
    void photoOnTheDrive(SyncDevice &first, Kind kind, const QByteArray &content)
    {
        first.put(first.db->vehicles(), sampleVehicle("v1", at(0)));
        first.put(first.db->vehiclePhotos(), samplePhoto("pa", "v1", "p.jpg", at(1)));
        writeFile(first.photoPath("p.jpg"), content);
        QCOMPARE(syncNow(first, kind).uploaded, 1);
    }
    QByteArray onTheDrive(const QString &path) const
    {
        return graph_ ? graph_->files.value(path) : google_->contentOf(path);
    }
    void setOnTheDrive(const QString &path, const QByteArray &content)
    {
        if (graph_) {
            graph_->files.insert(path, content);
            return;
        }
        for (FakeGoogleDrive::File &file : google_->files) {
            if (file.name == path)
                file.content = content;
        }
    }

private slots:
    void init() { QVERIFY(startDrivePeers()); }
    void cleanup() { stopDrivePeers(); }

    // A photo listed at 324 bytes whose download never ends, or announces ten terabytes,
    // is stopped at once: nothing of it stays, the card names it, and nothing is merged.
    void aDownloadPastItsListedSizeIsStopped_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<qint64>("announced"); // -1: no length given
        for (const Kind kind : {Kind::microsoft, Kind::google}) {
            const char *drive = kind == Kind::microsoft ? "OneDrive" : "Google Drive";
            QTest::addRow("%s, a body that never ends", drive) << kind << qint64(-1);
            QTest::addRow("%s, ten terabytes announced", drive) << kind << qint64(10) * 1000 * 1000 * 1000 * 1000;
            QTest::addRow("%s, one byte more announced", drive) << kind << qint64(325);
        }
    }
    void aDownloadPastItsListedSizeIsStopped()
    {
        QFETCH(Kind, kind);
        QFETCH(qint64, announced);
        makeDrive(kind);
        SyncDevice first;
        SyncDevice second;
        photoOnTheDrive(first, kind, patterned(324));

        FakeResponse endless = FakeResponse::withBody(patterned(64 * 1024), 200, "image/jpeg").as(Behaviour::endless);
        if (announced >= 0)
            endless.announcing(announced);
        drive().interject("GET", photoDownload(), endless);
        QCOMPARE(syncFailure(second, kind),
                 QStringLiteral("Downloading photos/p.jpg stopped: %1 sent more than the 324 bytes it lists for that "
                                "file, so none of it was kept.")
                     .arg(driveName(kind)));
        QCOMPARE(filesIn(second.folders.photos), QStringList());
        QCOMPARE(second.rows(second.db->vehicles()).size(), size_t(0));
        QCOMPARE(second.rows(second.db->vehiclePhotos()).size(), size_t(0));
        QVERIFY(!second.busy.isBusy());
        // Cut off at once: a few pieces of the endless body at most went out.
        QVERIFY2(server_->endlessBytesSent() < 16 * 1024 * 1024, QByteArray::number(server_->endlessBytesSent()));

        // The drive mended, the next run brings the photo.
        QCOMPARE(syncNow(second, kind).downloaded, 1);
        QCOMPARE(contentOf(second.photoPath("p.jpg")), patterned(324));
        QCOMPARE(tablesOf(second), tablesOf(first));
    }

    // Where the files to fetch would leave the disk without room to spare, the run stops
    // before the first download and before the merge, and says how much to free.
    void aRunThatWouldFillTheDiskStopsFirst_data() { addBothProviders(); }
    void aRunThatWouldFillTheDiskStopsFirst()
    {
        QFETCH(Kind, kind);
        makeDrive(kind);
        SyncDevice first;
        SyncDevice second;
        photoOnTheDrive(first, kind, patterned(5000));
        // The drive lists the photo at 200 MB.
        drive().listedSizes.insert("photos/p.jpg", 200LL * 1024 * 1024);
        FullDisk small(FullDisk::Kind::fullFileSystem, second.folders.photos, 1024 * 1024);
        if (small.unavailable())
            QSKIP(qPrintable(*small.unavailable()));
        const qint64 room = *roomForDownloads(second.folders.photos);
        QCOMPARE(room, 0);
        server_->clearRequests();
        QCOMPARE(syncFailure(second, kind), noRoomForDownloadsText(second.folders.photos, 200LL * 1024 * 1024));
        QVERIFY(noRoomForDownloadsText(second.folders.photos, 200LL * 1024 * 1024)
                    .startsWith(QStringLiteral("The disk that holds %1 is full: free at least 200.0 MB on it")
                                    .arg(QDir::toNativeSeparators(second.folders.photos))));
        for (const RecordedRequest &request : server_->requests())
            QVERIFY2(!request.path.startsWith(photoDownload()), request.path.constData());
        QCOMPARE(filesIn(second.folders.photos), QStringList());
        QCOMPARE(second.rows(second.db->vehicles()).size(), size_t(0));
    }

    // A photo emptied or cut short on this device is fetched again, as a missing one is;
    // a copy of the right size is left alone.
    void aDamagedFileHereIsFetchedAgain_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<qint64>("kept"); // bytes left of the local copy
        QTest::addColumn<int>("downloaded");
        for (const Kind kind : {Kind::microsoft, Kind::google}) {
            const char *drive = kind == Kind::microsoft ? "OneDrive" : "Google Drive";
            QTest::addRow("%s, emptied", drive) << kind << qint64(0) << 1;
            QTest::addRow("%s, cut short", drive) << kind << qint64(1000) << 1;
            QTest::addRow("%s, whole", drive) << kind << qint64(3000) << 0;
        }
    }
    void aDamagedFileHereIsFetchedAgain()
    {
        QFETCH(Kind, kind);
        QFETCH(qint64, kept);
        QFETCH(int, downloaded);
        makeDrive(kind);
        SyncDevice first;
        SyncDevice second;
        photoOnTheDrive(first, kind, patterned(3000));
        QCOMPARE(syncNow(second, kind).downloaded, 1);
        {
            QFile file(second.photoPath("p.jpg"));
            QVERIFY(file.resize(kept));
        }
        const CloudSyncResult result = syncNow(second, kind);
        QCOMPARE(result.downloaded, downloaded);
        QCOMPARE(result.uploaded, 0);
        QCOMPARE(contentOf(second.photoPath("p.jpg")), patterned(3000));
        QCOMPARE(filesIn(second.folders.photos), QStringList{"p.jpg"});
        QCOMPARE(onTheDrive("photos/p.jpg"), patterned(3000));
        QCOMPARE(tablesOf(second), tablesOf(first));
    }

    // The drive's copy cut short is sent again from the device that holds it whole, and
    // then reaches a device that lacked it whole.
    void aDamagedFileOnTheDriveIsSentAgain_data() { addBothProviders(); }
    void aDamagedFileOnTheDriveIsSentAgain()
    {
        QFETCH(Kind, kind);
        makeDrive(kind);
        SyncDevice first;
        SyncDevice second;
        photoOnTheDrive(first, kind, patterned(3000));
        setOnTheDrive("photos/p.jpg", patterned(3000).left(1200));
        QCOMPARE(syncNow(second, kind).downloaded, 1);
        QCOMPARE(contentOf(second.photoPath("p.jpg")).size(), 1200);

        QCOMPARE(syncNow(first, kind).uploaded, 1);
        QCOMPARE(onTheDrive("photos/p.jpg"), patterned(3000));
        QCOMPARE(contentOf(first.photoPath("p.jpg")), patterned(3000));
        const CloudSyncResult mended = syncNow(second, kind);
        QCOMPARE(mended.downloaded, 1);
        QCOMPARE(mended.uploaded, 0);
        QCOMPARE(contentOf(second.photoPath("p.jpg")), patterned(3000));
    }
};

QTEST_GUILESS_MAIN(TestDriveFileBounds)
#include "tst_drive_file_bounds.moc"
