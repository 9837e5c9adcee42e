#include "sync/drive_sync_service.h"

#include "support/cloud_test_kit.h"
#include "support/manual_delay.h"
#include "support/sync_fixture.h"
#include "support/test_pictures.h"

#include <QDir>
#include <QTest>

using namespace peld;
using namespace peld::test;
using Kind = FakeIdentity::Kind;

namespace {

QStringList filesIn(const QString &folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

// A vehicle with one photo whose file is on the device.
void withPhoto(SyncDevice &device, const QString &fileName, const QByteArray &content)
{
    device.put(device.db->vehicles(), sampleVehicle("v1", at(0)));
    device.put(device.db->vehiclePhotos(), samplePhoto("pa", "v1", fileName, at(1)));
    writeFile(device.photoPath(fileName), content);
}

} // namespace

// Two devices, each with its own database and folders, syncing through one drive of
// the fake providers over loopback HTTP.
class TestCloudSyncProviders : public QObject, protected CloudDrivePeers {
    Q_OBJECT

    CloudSyncResult syncNow(SyncDevice &device, Kind kind)
    {
        DriveSyncService service(device.sync, *auth_, *storage_, kind == Kind::microsoft ? "OneDrive" : "Google Drive");
        return await(service.run({}));
    }
    // The vehicle ids of a records document.
    static QStringList vehicleIdsIn(const QByteArray &document)
    {
        QStringList ids;
        for (const QJsonValue &row : tablesIn(document).value("vehicles").toArray())
            ids.append(row.toObject().value("id").toString());
        return ids;
    }
    QSet<QString> remote(const QString &folder)
    {
        storage_->beginRun();
        return await(storage_->listNames(folder));
    }

private slots:
    void init()
    {
        QVERIFY(startDrivePeers());
    }
    void cleanup() { stopDrivePeers(); }

    // A document above the limit of an answer kept in memory goes up in chunks and comes
    // down streamed into its file.
    void aLargeDocumentReachesTheOtherDevice_data() { addBothProviders(); }
    void aLargeDocumentReachesTheOtherDevice()
    {
        QFETCH(Kind, kind);
        makeDrive(kind);
        SyncDevice first;
        SyncDevice second;
        first.put(first.db->vehicles(), sampleVehicle("v1", at(0)));
        first.put(first.db->vehicleDocuments(), sampleDocument("da", "v1", "manual.pdf", at(1)));
        {
            QFile file(first.documentPath("manual.pdf"));
            QVERIFY(QDir().mkpath(first.folders.documents));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QByteArray block(1024 * 1024, Qt::Uninitialized);
            for (int mib = 0; mib < 65; ++mib) {
                for (qsizetype i = 0; i < block.size(); ++i)
                    block[i] = char((i * 13 + mib) & 0xff);
                QCOMPARE(file.write(block), block.size());
            }
        }
        QCOMPARE(QFileInfo(first.documentPath("manual.pdf")).size(), 65LL * 1024 * 1024);

        QCOMPARE(syncNow(first, kind).uploaded, 1);
        const CloudSyncResult fetched = syncNow(second, kind);
        QCOMPARE(fetched.downloaded, 1);
        QCOMPARE(tablesOf(second), tablesOf(first));
        QCOMPARE(QFileInfo(second.documentPath("manual.pdf")).size(), 65LL * 1024 * 1024);
        QCOMPARE(fileDigest(second.documentPath("manual.pdf")), fileDigest(first.documentPath("manual.pdf")));
        QCOMPARE(filesIn(second.folders.documents), QStringList{"manual.pdf"});
    }

    // A drive that trickles a file ends the run at the request's deadline, and the busy
    // flag is free for the next run, which finishes the work.
    void aTricklingDriveEndsTheRunAtItsDeadline_data() { addBothProviders(); }
    void aTricklingDriveEndsTheRunAtItsDeadline()
    {
        QFETCH(Kind, kind);
        ManualDelay deadlines;
        HttpTimeouts timeouts;
        timeouts.deadlineTimer = &deadlines;
        makeDrive(kind, timeouts);
        SyncDevice first;
        SyncDevice second;
        const QByteArray photo = pictureFor("first.jpg").leftJustified(3000, 'p');
        withPhoto(first, "first.jpg", photo);
        syncNow(first, kind);

        const QByteArray download = kind == Kind::microsoft ? "/download/" : "/drive/v3/files/";
        drive().interject("GET", download, FakeResponse::withBody(photo, 200, "image/jpeg").trickling());
        const QString name = kind == Kind::microsoft ? "OneDrive" : "Google Drive";
        DriveSyncService service(second.sync, *auth_, *storage_, name);
        const RunningTask run(service.run({}));
        QTRY_VERIFY(server_->slowBytesSent() >= 5);
        QVERIFY(second.busy.isBusy());
        // The records come first and are kept in memory: the length they announce gives
        // them no more time, so the run ends at the first deadline.
        deadlines.finishAll();
        QTRY_VERIFY(run.done());
        QCOMPARE(run.failure(), name + QStringLiteral(" took too long to respond."));
        QVERIFY(!second.busy.isBusy());
        QCOMPARE(filesIn(second.folders.photos), QStringList());
        QVERIFY(second.rows(second.db->vehicles()).empty());

        QCOMPARE(syncNow(second, kind).downloaded, 1);
        QCOMPARE(readFile(second.photoPath("first.jpg")), photo);
    }

    // A Google Drive listing that cannot be read fails the run before anything is
    // merged or sent, instead of counting as an empty folder.
    void aGarbledGoogleListingSendsNothing()
    {
        makeDrive(Kind::google);
        SyncDevice first;
        SyncDevice second;
        withPhoto(first, "first.jpg", pictureFor("first.jpg", 1));
        syncNow(first, Kind::google);
        second.put(second.db->vehicles(), sampleVehicle("v2", at(5)));
        const QJsonObject before = tablesOf(second);

        server_->clearRequests();
        google_->interject("GET", "/drive/v3/files?fields=nextPageToken", FakeResponse::text("<html>oops</html>"));
        DriveSyncService service(second.sync, *auth_, *storage_, "Google Drive");
        QCOMPARE(cloudFailureOf(service.run({})),
                 QStringLiteral("Listing files failed: Google Drive sent an unreadable listing."));
        for (const RecordedRequest &request : server_->requests())
            QVERIFY2(request.method == "GET" || request.path.startsWith(identity_->tokenPath()),
                     request.method + ' ' + request.path);
        QCOMPARE(google_->countNamed("records.json"), 1);
        QCOMPARE(tablesOf(second), before);
        QVERIFY(!second.busy.isBusy());

        // The next run, with a readable listing, merges into the one records document.
        syncNow(second, Kind::google);
        QCOMPARE(google_->countNamed("records.json"), 1);
        QCOMPARE(second.rows(second.db->vehicles()).size(), size_t(2));
    }

    // The second device syncs wholly while the first is between reading the drive's
    // records and writing them: the first reads, merges and writes again, so the drive
    // keeps the rows of both; a drive that never settles ends the run with a sentence.
    void devicesSyncingAtOnceKeepEachOthersRows_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("presses");
        for (const Kind kind : {Kind::microsoft, Kind::google}) {
            const char *drive = kind == Kind::microsoft ? "OneDrive" : "Google Drive";
            QTest::addRow("%s, once", drive) << kind << 1;
            QTest::addRow("%s, every time", drive) << kind << DriveSyncService::recordsAttempts;
        }
    }
    void devicesSyncingAtOnceKeepEachOthersRows()
    {
        QFETCH(Kind, kind);
        QFETCH(int, presses);
        makeDrive(kind);
        const QString name = kind == Kind::microsoft ? "OneDrive" : "Google Drive";
        SyncDevice first;
        SyncDevice second;
        first.put(first.db->vehicles(), sampleVehicle("v1", at(0)));
        syncNow(first, kind);
        const std::unique_ptr<CloudStorage> elsewhere = otherStorage(kind);
        DriveSyncService secondService(second.sync, *auth_, *elsewhere, name);
        await(secondService.run({}));

        first.put(first.db->vehicles(), sampleVehicle("v3", at(30)));
        int pressed = 0;
        const auto pressTogether = [&](const QString &step) {
            if (!step.startsWith(QStringLiteral("Saving records to ")) || pressed == presses)
                return;
            ++pressed;
            second.put(second.db->vehicles(), sampleVehicle(QStringLiteral("w%1").arg(pressed), at(40 + pressed)));
            await(secondService.run({}));
        };
        DriveSyncService firstService(first.sync, *auth_, *storage_, name);
        const QString failure = cloudFailureOf(firstService.run(pressTogether));
        QCOMPARE(pressed, presses);

        SyncDevice third;
        syncNow(third, kind);
        QStringList onDrive = vehicleIdsIn(await(third.sync.buildExportJson()));
        onDrive.sort();
        if (presses < DriveSyncService::recordsAttempts) {
            QCOMPARE(failure, QStringLiteral("(no error)"));
            QCOMPARE(onDrive, (QStringList{"v1", "v3", "w1"}));
            QCOMPARE(first.rows(first.db->vehicles()).size(), size_t(3));
        } else {
            QCOMPARE(failure, DriveSyncService::unsettledText(name));
            // What the other device wrote stays; this device's row waits here for its next run.
            QCOMPARE(onDrive, (QStringList{"v1", "w1", "w2", "w3", "w4"}));
            QVERIFY(!first.busy.isBusy());
            QCOMPARE(syncNow(first, kind).summary->tables[0].added, 1);
        }
    }

    // Two first syncs at once each make a "PELD Sync" folder: the run that made the newer
    // one writes nothing there but reads, merges and writes in the oldest, which every
    // device uses from then on.
    void twoFirstSyncsAtOnceMeetInTheOldestFolder()
    {
        makeDrive(Kind::google);
        SyncDevice first;
        SyncDevice second;
        withPhoto(first, "first.jpg", pictureFor("first.jpg", 1));
        second.put(second.db->vehicles(), sampleVehicle("v2", at(5)));
        second.put(second.db->vehiclePhotos(), samplePhoto("pb", "v2", "second.jpg", at(6)));
        const QByteArray secondRecords = await(second.sync.buildExportJson());
        const QDateTime moment = QDateTime::currentDateTimeUtc().addSecs(-60);
        google_->beforeFolderMade = [&] {
            google_->addFolder("folderB", moment);
            google_->addFile("photos/second.jpg", pictureFor("second.jpg", 2), moment, "folderB");
            google_->addFile("records.json", secondRecords, moment, "folderB");
        };

        const CloudSyncResult result = syncNow(first, Kind::google);
        QCOMPARE(result.downloaded, 1);
        QCOMPARE(readFile(first.photoPath("second.jpg")), pictureFor("second.jpg", 2));
        QStringList ids = vehicleIdsIn(google_->contentOf("records.json", "folderB"));
        ids.sort();
        QCOMPARE(ids, (QStringList{"v1", "v2"}));
        QCOMPARE(google_->contentOf("photos/first.jpg", "folderB"), pictureFor("first.jpg", 1));
        QCOMPARE(google_->countNamed("records.json"), 1);
        QCOMPARE(google_->countNamed("photos/first.jpg"), 1);

        const CloudSyncResult back = syncNow(second, Kind::google);
        QCOMPARE(back.summary->tables[0].added, 1);
        QCOMPARE(tablesOf(second), tablesOf(first));
        QCOMPARE(google_->folderCount(), 1);
    }

    void twoDevicesConverge_data() { addBothProviders(); }
    void twoDevicesConverge()
    {
        QFETCH(Kind, kind);
        makeDrive(kind);
        SyncDevice first;
        SyncDevice second;

        first.put(first.db->vehicles(), sampleVehicle("v1", at(0)));
        first.put(first.db->vehiclePhotos(), samplePhoto("pa", "v1", "first.jpg", at(1)));
        writeFile(first.photoPath("first.jpg"), pictureFor("first.jpg", 3));
        first.put(first.db->vehicleDocuments(), sampleDocument("da", "v1", "invoice.pdf", at(1)));
        writeFile(first.documentPath("invoice.pdf"), "%PDF-1.4 invoice");

        const CloudSyncResult created = syncNow(first, kind);
        QVERIFY(!created.summary);
        QCOMPARE(created.uploaded, 2);

        const CloudSyncResult fetched = syncNow(second, kind);
        QCOMPARE(fetched.downloaded, 2);
        QVERIFY(fetched.summary);
        QCOMPARE(tablesOf(second), tablesOf(first));
        QCOMPARE(readFile(second.photoPath("first.jpg")), pictureFor("first.jpg", 3));
        QCOMPARE(readFile(second.documentPath("invoice.pdf")), QByteArray("%PDF-1.4 invoice"));

        // Edits and deletions on both sides, and a photo added on each.
        Vehicle renamed = sampleVehicle("v1", at(0));
        renamed.model = "Fiesta";
        renamed.updatedAt = at(100);
        first.put(first.db->vehicles(), renamed);
        VehiclePhoto dropped = samplePhoto("pa", "v1", "first.jpg", at(1));
        dropped.deletedAt = dropped.updatedAt = at(60);
        first.put(first.db->vehiclePhotos(), dropped);
        first.put(first.db->vehiclePhotos(), samplePhoto("pc", "v1", "first-2.jpg", at(70)));
        writeFile(first.photoPath("first-2.jpg"), pictureFor("first-2.jpg", 4));

        second.put(second.db->vehicles(), sampleVehicle("v2", at(40)));
        VehicleDocument gone = sampleDocument("da", "v1", "invoice.pdf", at(1));
        gone.deletedAt = gone.updatedAt = at(50);
        second.put(second.db->vehicleDocuments(), gone);
        second.put(second.db->vehiclePhotos(), samplePhoto("pb", "v2", "second.jpg", at(80)));
        writeFile(second.photoPath("second.jpg"), pictureFor("second.jpg", 5));

        const CloudSyncResult up = syncNow(second, kind);
        QCOMPARE(up.uploaded, 1);
        QCOMPARE(up.localRemoved, 1);   // invoice.pdf
        QCOMPARE(up.remoteDeleted, 1);  // documents/invoice.pdf
        const CloudSyncResult across = syncNow(first, kind);
        QCOMPARE(across.downloaded, 1); // second.jpg
        QCOMPARE(across.uploaded, 1);   // first-2.jpg
        QCOMPARE(across.localRemoved, 1);           // first.jpg, deleted here
        QCOMPARE(across.summary->filesRemoved, 1);  // invoice.pdf, deleted by the merge
        QCOMPARE(across.remoteDeleted, 1); // photos/first.jpg
        const CloudSyncResult back = syncNow(second, kind);
        QCOMPARE(back.downloaded, 1);
        QCOMPARE(back.summary->filesRemoved, 1); // first.jpg

        QCOMPARE(tablesOf(second), tablesOf(first));
        const std::vector<Vehicle> vehicles = second.rows(second.db->vehicles());
        QCOMPARE(vehicles.size(), size_t(2));
        QCOMPARE(vehicles.front().model, QStringLiteral("Fiesta"));
        for (SyncDevice *device : {&first, &second}) {
            QCOMPARE(filesIn(device->folders.photos), (QStringList{"first-2.jpg", "second.jpg"}));
            QCOMPARE(filesIn(device->folders.documents), QStringList());
        }
        QCOMPARE(readFile(first.photoPath("second.jpg")), pictureFor("second.jpg", 5));
        QCOMPARE(remote("photos"), (QSet<QString>{"first-2.jpg", "second.jpg"}));
        QCOMPARE(remote("documents"), QSet<QString>());

        // Once in step, a run moves no file and changes no record.
        const CloudSyncResult quiet = syncNow(first, kind);
        QCOMPARE(quiet.summary->totalChanges(), 0);
        QCOMPARE(quiet.downloaded + quiet.uploaded + quiet.remoteDeleted + quiet.localRemoved, 0);

        // A file lost here while its row stays the same comes back from the drive.
        QVERIFY(QFile::remove(first.photoPath("second.jpg")));
        const CloudSyncResult restored = syncNow(first, kind);
        QCOMPARE(restored.downloaded, 1);
        QCOMPARE(restored.summary->totalChanges(), 0);
        QCOMPARE(readFile(first.photoPath("second.jpg")), pictureFor("second.jpg", 5));
    }
};

QTEST_GUILESS_MAIN(TestCloudSyncProviders)
#include "tst_cloud_sync_providers.moc"
