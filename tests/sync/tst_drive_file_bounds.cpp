#include "sync/cloud_sender.h"
#include "sync/drive_sync_service.h"
#include "sync/sync_texts.h"

#include "support/cloud_test_kit.h"
#include "support/full_disk.h"
#include "support/sync_fixture.h"
#include "support/test_pictures.h"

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

// A photo of `size` bytes: a picture's opening (which a cut copy keeps), then a pattern.
QByteArray patterned(qint64 size)
{
    static const QByteArray opening = pictureBytes("bmp");
    QByteArray bytes = opening.left(size);
    bytes.reserve(size);
    for (qint64 i = bytes.size(); i < size; ++i)
        bytes.append(char((i * 7 + i / 251) & 0xff));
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
            if (file.name == QLatin1String("photos/p.bmp"))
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
        first.put(first.db->vehiclePhotos(), samplePhoto("pa", "v1", "p.bmp", at(1)));
        writeFile(first.photoPath("p.bmp"), content);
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
                 QStringLiteral("Downloading photos/p.bmp stopped: %1 sent more than the 324 bytes it lists for that "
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
        QCOMPARE(contentOf(second.photoPath("p.bmp")), patterned(324));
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
        drive().listedSizes.insert("photos/p.bmp", 200LL * 1024 * 1024);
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
            QFile file(second.photoPath("p.bmp"));
            QVERIFY(file.resize(kept));
        }
        const CloudSyncResult result = syncNow(second, kind);
        QCOMPARE(result.downloaded, downloaded);
        QCOMPARE(result.uploaded, 0);
        QCOMPARE(contentOf(second.photoPath("p.bmp")), patterned(3000));
        QCOMPARE(filesIn(second.folders.photos), QStringList{"p.bmp"});
        QCOMPARE(onTheDrive("photos/p.bmp"), patterned(3000));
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
        setOnTheDrive("photos/p.bmp", patterned(3000).left(1200));
        QCOMPARE(syncNow(second, kind).downloaded, 1);
        QCOMPARE(contentOf(second.photoPath("p.bmp")).size(), 1200);

        QCOMPARE(syncNow(first, kind).uploaded, 1);
        QCOMPARE(onTheDrive("photos/p.bmp"), patterned(3000));
        QCOMPARE(contentOf(first.photoPath("p.bmp")), patterned(3000));
        const CloudSyncResult mended = syncNow(second, kind);
        QCOMPARE(mended.downloaded, 1);
        QCOMPARE(mended.uploaded, 0);
        QCOMPARE(contentOf(second.photoPath("p.bmp")), patterned(3000));
    }

    // A drive copy that is no picture, or a longer one that differs, never takes the place
    // of a whole photo here, and one that is no picture is never kept: a device that lost
    // the photo says so, and a device that holds it whole sends it again.
    void aDriveCopyIsComparedBeforeItIsKept_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QByteArray>("driveCopy");
        QTest::addColumn<bool>("lost"); // the second device has no copy of its own
        const QByteArray page = "<!DOCTYPE html><html><head><title>Sign in</title></head><body>Sign in to go on."
                                "</body></html>";
        const QByteArray shortPage = page.leftJustified(240, ' ');
        const QByteArray longPage = page.leftJustified(4000, ' ');
        const QByteArray otherPicture = pictureBytes("bmp", Qt::red, {64, 32});
        for (const Kind kind : {Kind::microsoft, Kind::google}) {
            const char *drive = kind == Kind::microsoft ? "OneDrive" : "Google Drive";
            for (const bool lost : {true, false}) {
                const char *here = lost ? "lost here" : "whole here";
                QTest::addRow("%s, a page of 240 bytes, %s", drive, here) << kind << shortPage << lost;
                QTest::addRow("%s, a longer page, %s", drive, here) << kind << longPage << lost;
                QTest::addRow("%s, a longer other picture, %s", drive, here) << kind << otherPicture << lost;
            }
        }
    }
    void aDriveCopyIsComparedBeforeItIsKept()
    {
        QFETCH(Kind, kind);
        QFETCH(QByteArray, driveCopy);
        QFETCH(bool, lost);
        makeDrive(kind);
        SyncDevice first;
        SyncDevice second;
        const QByteArray good = pictureBytes("bmp", Qt::blue, {32, 16});
        const bool isPicture = driveCopy.startsWith("BM");
        const QString notPutBack =
            QStringLiteral("1 lost photo was not put back: its copy in %1 is not a picture").arg(driveName(kind));
        photoOnTheDrive(first, kind, good);
        if (!lost)
            QCOMPARE(syncNow(second, kind).downloaded, 1);
        setOnTheDrive("photos/p.bmp", driveCopy);

        const CloudSyncResult result = syncNow(second, kind);
        QVERIFY(result.summary);
        const QStringList details = sync_texts::summaryLines(*result.summary);
        if (lost) {
            QCOMPARE(result.downloaded, isPicture ? 1 : 0);
            QCOMPARE(details.contains(notPutBack), !isPicture);
            QCOMPARE(filesIn(second.folders.photos), isPicture ? QStringList{"p.bmp"} : QStringList());
            if (isPicture)
                QCOMPARE(contentOf(second.photoPath("p.bmp")), driveCopy);
            QCOMPARE(onTheDrive("photos/p.bmp"), driveCopy);
        } else {
            QCOMPARE(result.downloaded, 0);
            QVERIFY2(!details.contains(notPutBack), qPrintable(details.join('\n')));
            QCOMPARE(filesIn(second.folders.photos), QStringList{"p.bmp"});
            QCOMPARE(contentOf(second.photoPath("p.bmp")), good);
            // A copy on the drive that is no picture is mended from here; another picture
            // is left to the device that sent it.
            QCOMPARE(result.uploaded, isPicture ? 0 : 1);
            QCOMPARE(onTheDrive("photos/p.bmp"), isPicture ? driveCopy : good);
        }

        // The device that took the photo keeps it whole, and mends what is no picture.
        const CloudSyncResult back = syncNow(first, kind);
        QCOMPARE(back.downloaded, 0);
        QCOMPARE(back.uploaded, isPicture || !lost ? 0 : 1);
        QCOMPARE(contentOf(first.photoPath("p.bmp")), good);
        QCOMPARE(filesIn(first.folders.photos), QStringList{"p.bmp"});
        QCOMPARE(onTheDrive("photos/p.bmp"), isPicture ? driveCopy : good);
        if (!isPicture) {
            // Then the photo reaches the device that had lost it.
            const CloudSyncResult mended = syncNow(second, kind);
            QCOMPARE(mended.downloaded, lost ? 1 : 0);
            QCOMPARE(contentOf(second.photoPath("p.bmp")), good);
            QCOMPARE(tablesOf(second), tablesOf(first));
        }
    }
};

QTEST_GUILESS_MAIN(TestDriveFileBounds)
#include "tst_drive_file_bounds.moc"
