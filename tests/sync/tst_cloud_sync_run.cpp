/*
 * Tests DriveSyncService's run and deleteCloudCopy against an in-memory cloud storage that records
 * each call it gets and holds files by remote path. init gives every test slot a fresh device with
 * one vehicle, an empty storage and a sign-in fake. Helpers put rows and local files on the
 * device, or fill the storage with another device's exported records and the files it sent. Each
 * test then compares the progress texts, the storage's call list, the counts in CloudSyncResult,
 * the files left on the drive and on disk, and the device's tables. Failure, refusal and busy
 * cases also check that the busy guard is released and nothing local changed.
 */
#include "sync/drive_sync_service.h"

#include "support/await.h"
#include "support/cloud_test_kit.h"
#include "support/fake_cloud_drive.h"
#include "support/memory_cloud_storage.h"
#include "support/sync_fixture.h"
#include "support/test_pictures.h"

#include <QPromise>
#include <QTest>

using namespace peld;
using namespace peld::test;

namespace {

// Gives a sample photo row a deletion mark, setting updatedAt to the same value as deletedAt.
VehiclePhoto deletedPhoto(const QString &id, const QString &fileName)
{
    VehiclePhoto photo = samplePhoto(id, "v1", fileName, at(1));
    photo.deletedAt = at(2);
    photo.updatedAt = at(2);
    return photo;
}

// What another device sent as `remotePath`: a photo is a picture of its own.
QByteArray remoteBytes(const QString &remotePath)
{
    // Photo paths get picture bytes seeded from the path's hash, qHash % 97 + 1, so a seed from 1
    // to 97. Other paths get the text "remote " plus the path. Tests recompute the expected bytes
    // by calling this again, so the content only needs to repeat for the same path within a run.
    if (remotePath.startsWith(QLatin1String("photos/")))
        return pictureFor(remotePath, int(qHash(remotePath) % 97) + 1);
    return "remote " + remotePath.toUtf8();
}

} // namespace

class TestCloudSyncRun : public QObject {
    Q_OBJECT

    std::unique_ptr<SyncDevice> here_;
    // The storage every run goes through. Tests read its call list and files, and set vanished,
    // failAt, sentSteps and gate to steer it.
    std::unique_ptr<MemoryCloudStorage> drive_;
    // Passed to every service built here; init rebuilds it before each slot.
    std::unique_ptr<FakeCloudDrive> signIn_;
    // Collects each text a run reports through its callback; compared whole or in slices by the
    // tests.
    QStringList progress_;

    // The name shows up in progress texts and error messages, such as "Checking OneDrive..." or
    // "The copy on Google Drive ...".
    DriveSyncService service(SyncDevice &device, CloudStorage &storage, const QString &name = "OneDrive")
    {
        return DriveSyncService(device.sync, *signIn_, storage, name);
    }
    // Always goes through drive_ and appends progress to progress_. Exceptions from the run reach
    // the caller through await.
    CloudSyncResult run(SyncDevice &device)
    {
        DriveSyncService drive = service(device, *drive_);
        return await(drive.run([this](const QString &text) { progress_.append(text); }));
    }
    // A device with one vehicle.
    std::unique_ptr<SyncDevice> device()
    {
        // Rows made by the samples below refer to vehicle "v1", so that vehicle is added first.
        auto made = std::make_unique<SyncDevice>();
        made->put(made->db->vehicles(), sampleVehicle(QStringLiteral("v1"), at(0)));
        return made;
    }
    void putPhoto(SyncDevice &device, const QString &id, const QString &name, bool withFile = true)
    {
        // With withFile false the row names a file that is not on disk, which the first-sync test
        // expects not to be uploaded.
        device.put(device.db->vehiclePhotos(), samplePhoto(id, "v1", name, at(1)));
        if (withFile)
            writeFile(device.photoPath(name), pictureFor(name));
    }
    // The drive as another device left it: its records and the files it sent.
    void driveHolds(SyncDevice &other, const QStringList &remotePaths)
    {
        // records.json gets the other device's export. Only the listed paths get files, so a row
        // such as unlisted.jpg names a file absent from the drive.
        drive_->files.insert("records.json", await(other.sync.buildExportJson()));
        for (const QString &path : remotePaths)
            drive_->files.insert(path, remoteBytes(path));
    }

private slots:
    // Runs before each test slot, so no state carries over between slots or data rows.
    void init()
    {
        here_ = device();
        drive_ = std::make_unique<MemoryCloudStorage>();
        signIn_ = std::make_unique<FakeCloudDrive>("OneDrive", true);
        progress_.clear();
    }

    // Of the four file-naming rows, only a.jpg and d.pdf have local files and live rows.
    // missing.jpg has no file and old.jpg's row is deleted, so uploaded is 2.
    void firstSyncToAnEmptyDriveCreatesIt()
    {
        putPhoto(*here_, "p1", "a.jpg");
        putPhoto(*here_, "p2", "missing.jpg", false);
        here_->put(here_->db->vehicleDocuments(), sampleDocument("d1", "v1", "d.pdf", at(1)));
        writeFile(here_->documentPath("d.pdf"), "pdf");
        here_->put(here_->db->vehiclePhotos(), deletedPhoto("p3", "old.jpg"));

        const CloudSyncResult result = run(*here_);
        // With no records on the drive yet there is nothing to merge, so no summary and no
        // "Merging records..." text.
        QVERIFY(!result.summary);
        QCOMPARE(result.downloaded, 0);
        QCOMPARE(result.uploaded, 2);
        QCOMPARE(result.remoteDeleted, 0);
        QCOMPARE(result.localRemoved, 0);
        QCOMPARE(progress_, (QStringList{"Checking OneDrive...", "Uploading photo 1 of 1...",
                                         "Uploading document 1 of 1...", "Saving records to OneDrive..."}));
        // Order checked: both listings, the records read, file uploads, then the records write
        // last.
        QCOMPARE(drive_->calls, (QStringList{"listNames photos", "listNames documents", "downloadText",
                                             "uploadFile photos/a.jpg", "uploadFile documents/d.pdf", "uploadText"}));
        QCOMPARE(drive_->files.keys(), (QStringList{"documents/d.pdf", "photos/a.jpg", "records.json"}));
        QCOMPARE(tablesIn(drive_->files.value("records.json")),
                 tablesOf(*here_));
        // The busy guard is released once a successful run returns.
        QVERIFY(!here_->busy.isBusy());

        // Nothing changed: the records are written again, no file moves.
        drive_->calls.clear();
        progress_.clear();
        const CloudSyncResult again = run(*here_);
        // Now the drive holds records, so this pass merges and reports a summary with zero
        // changes.
        QVERIFY(again.summary);
        QCOMPARE(again.summary->totalChanges(), 0);
        QCOMPARE(again.uploaded + again.downloaded + again.remoteDeleted, 0);
        QCOMPARE(progress_, (QStringList{"Checking OneDrive...", "Merging records...", "Saving records to OneDrive..."}));
    }

    void downloadsWhatTheDriveHasAndThisDeviceLacks()
    {
        const std::unique_ptr<SyncDevice> other = device();
        // Six rows, but the drive lists five files: unlisted.jpg is never listed, and here.jpg
        // already exists locally.
        for (const auto &[id, name] : {std::pair{"p1", "x.jpg"}, {"p2", "gone.jpg"}, {"p3", "y.jpg"},
                                       {"p4", "unlisted.jpg"}, {"p5", "here.jpg"}, {"p6", "w.jpg"}})
            putPhoto(*other, id, name, false);
        driveHolds(*other, {"photos/x.jpg", "photos/gone.jpg", "photos/y.jpg", "photos/here.jpg", "photos/w.jpg"});
        // Gone from the drive between the listing and its download.
        drive_->vanished = QStringList{"photos/gone.jpg"};
        // A local file under a listed name is neither downloaded nor overwritten, as the "mine"
        // check below shows.
        writeFile(here_->photoPath("here.jpg"), "mine");

        const CloudSyncResult result = run(*here_);
        // Downloads tried are x, gone, y and w (4). gone.jpg vanishes, so 3 arrive. here.jpg is
        // skipped for its local copy, and unlisted.jpg is not listed.
        QCOMPARE(result.downloaded, 3);
        QCOMPARE(drive_->callsOf("downloadFile"), (QStringList{"downloadFile photos/x.jpg", "downloadFile photos/gone.jpg",
                                                               "downloadFile photos/y.jpg", "downloadFile photos/w.jpg"}));
        // The vanished file does not move the count on.
        QCOMPARE(progress_.mid(1, 4), (QStringList{"Downloading photo 1 of 4...", "Downloading photo 2 of 4...",
                                                   "Downloading photo 2 of 4...", "Downloading photo 3 of 4..."}));
        QCOMPARE(progress_.at(5), QStringLiteral("Merging records..."));
        QCOMPARE(readFile(here_->photoPath("x.jpg")), remoteBytes("photos/x.jpg"));
        QCOMPARE(readFile(here_->photoPath("here.jpg")), QByteArray("mine"));
        QVERIFY(!QFile::exists(here_->photoPath("gone.jpg")));
        QVERIFY(!QFile::exists(here_->photoPath("unlisted.jpg")));
        QVERIFY(result.summary);
        // The rows whose file did not arrive are not taken.
        QCOMPARE(here_->rows(here_->db->vehiclePhotos()).size(), size_t(4));
        // Only a file the drive lacks and this device has goes up: none here.
        QCOMPARE(result.uploaded, 0);
    }

    void percentageOnlyAboveFourMebibytes_data()
    {
        // At 4,194,304 bytes only the plain text appears. One byte more adds percentages: half
        // sent is 2,097,152 of 4,194,305, which is 49.99998%, shown as 49%, then 100%.
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("4,194,304 bytes") << qint64(4194304) << QStringList{"Uploading photo 1 of 1..."};
        QTest::newRow("4,194,305 bytes") << qint64(4194305)
                                         << QStringList{"Uploading photo 1 of 1...", "Uploading photo 1 of 1 (49%)...",
                                                        "Uploading photo 1 of 1 (100%)..."};
    }
    void percentageOnlyAboveFourMebibytes()
    {
        QFETCH(qint64, size);
        QFETCH(QStringList, texts);
        here_->put(here_->db->vehiclePhotos(), samplePhoto("p1", "v1", "big.jpg", at(1)));
        writeFile(here_->photoPath("big.jpg"), QByteArray(size, 'x'));
        // The storage reports one partial send of half the size before completing.
        drive_->sentSteps = {size / 2};
        run(*here_);
        // Drops the first text ("Checking ...") and the last ("Saving records ..."), leaving only
        // the upload texts.
        QCOMPARE(progress_.mid(1, progress_.size() - 2), texts);
        QCOMPARE(drive_->files.value("photos/big.jpg").size(), size);
    }

    void removesOnlyUnusedFilesOfDeletedRecords()
    {
        // gone.jpg is on the drive and on disk, so both copies go. unlisted.jpg is on neither, so
        // nothing is removed for it.
        here_->put(here_->db->vehiclePhotos(), deletedPhoto("p1", "gone.jpg"));
        here_->put(here_->db->vehiclePhotos(), deletedPhoto("p2", "unlisted.jpg"));
        // A deleted row and a live one name the same file: the file stays.
        here_->put(here_->db->vehiclePhotos(), deletedPhoto("p3", "shared.jpg"));
        putPhoto(*here_, "p4", "shared.jpg");
        // A deleted document whose file is only on the drive, so it adds to remoteDeleted but not
        // to localRemoved.
        VehicleDocument document = sampleDocument("d1", "v1", "old.pdf", at(1));
        document.deletedAt = at(2);
        here_->put(here_->db->vehicleDocuments(), document);
        writeFile(here_->photoPath("gone.jpg"), "local copy");
        drive_->files.insert("photos/gone.jpg", "g");
        drive_->files.insert("photos/shared.jpg", "s");
        drive_->files.insert("documents/old.pdf", "o");

        const CloudSyncResult result = run(*here_);
        // Traced: gone.jpg and old.pdf from the drive (2), gone.jpg from disk (1); shared.jpg
        // stays in both places for its live row p4.
        QCOMPARE(result.remoteDeleted, 2);
        QCOMPARE(result.localRemoved, 1);
        QCOMPARE(drive_->callsOf("deleteFile"), (QStringList{"deleteFile photos/gone.jpg", "deleteFile documents/old.pdf"}));
        QVERIFY(progress_.contains("Removing deleted photo from OneDrive..."));
        QVERIFY(progress_.contains("Removing deleted document from OneDrive..."));
        QVERIFY(drive_->files.contains("photos/shared.jpg"));
        QVERIFY(QFile::exists(here_->photoPath("shared.jpg")));
        QVERIFY(!QFile::exists(here_->photoPath("gone.jpg")));
    }

    void oneRunAtATimeOverBothDrives()
    {
        // Until release finishes, the gate keeps the first run from completing, so busy stays held
        // while the refusals below are tried.
        QPromise<void> release;
        release.start();
        drive_->gate = release.future();
        MemoryCloudStorage google;
        DriveSyncService oneDrive = service(*here_, *drive_);
        DriveSyncService googleDrive = service(*here_, google, "Google Drive");

        // Started but not awaited here; awaited only after release.
        QCoro::Task<CloudSyncResult> first = oneDrive.run({});
        QVERIFY(here_->busy.isBusy());
        // The busy guard belongs to the device, so runs through a second storage, deleteCloudCopy
        // and a plain records merge all get the same refusal text.
        QCOMPARE(cloudFailureOf(googleDrive.run({})), SyncBusy::refusalText());
        QCOMPARE(cloudFailureOf(googleDrive.deleteCloudCopy({})), SyncBusy::refusalText());
        QCOMPARE(cloudFailureOf(oneDrive.run({})), SyncBusy::refusalText());
        QCOMPARE(cloudFailureOf(here_->sync.mergeRecordsText("{}")), SyncBusy::refusalText());
        // The refused Google Drive run made no call on its storage.
        QCOMPARE(google.calls, QStringList());

        release.finish();
        // The first run ends normally once released, with one records write and no uploads.
        QCOMPARE(await(std::move(first)).uploaded, 0);
        QCOMPARE(drive_->callsOf("uploadText").size(), 1);
        QVERIFY(!here_->busy.isBusy());
        await(googleDrive.run({}));
        QVERIFY(google.files.contains("records.json"));
    }

    void busyRefusalIsACloudError()
    {
        // Holding the guard for the rest of the test makes this device look busy to the run.
        const std::optional<SyncBusy::Guard> held = here_->busy.tryAcquire();
        DriveSyncService drive = service(*here_, *drive_);
        try {
            await(drive.run({}));
            QFAIL("the run went ahead");
        } catch (const CloudError &e) {
            QCOMPARE(e.message(), QStringLiteral("A sync is already running."));
        }
        // The refusal comes before any storage call.
        QCOMPARE(drive_->calls, QStringList());
    }

    void deleteCloudCopy_data()
    {
        QTest::addColumn<QStringList>("remote");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("left");
        // count is the number of files removed besides records.json, and the progress texts number
        // those files.
        QTest::newRow("empty drive") << QStringList() << 0 << QStringList{"Deleting records from OneDrive..."}
                                     << QStringList();
        QTest::newRow("records and two files")
            << QStringList{"records.json", "photos/a.jpg", "documents/b.pdf"} << 2
            << QStringList{"Deleting records from OneDrive...", "Deleting file 1 from OneDrive...",
                           "Deleting file 2 from OneDrive..."}
            << QStringList();
        // A listed name that is not one file of its folder is no path to delete.
        QTest::newRow("a name with a folder in it")
            << QStringList{"photos/a.jpg", "photos/../records.json"} << 1
            << QStringList{"Deleting records from OneDrive...", "Deleting file 1 from OneDrive..."}
            << QStringList{"photos/../records.json"};
    }
    void deleteCloudCopy()
    {
        QFETCH(QStringList, remote);
        QFETCH(int, count);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, left);
        for (const QString &path : remote)
            drive_->files.insert(path, "x");
        putPhoto(*here_, "p1", "mine.jpg");
        const QJsonObject before = tablesOf(*here_);

        DriveSyncService drive = service(*here_, *drive_);
        // Returns the count of files removed; progress goes to progress_ as in run.
        QCOMPARE(await(drive.deleteCloudCopy([this](const QString &text) { progress_.append(text); })), count);
        QCOMPARE(progress_, texts);
        // records.json is deleted first, even on the empty drive.
        QCOMPARE(drive_->calls.first(), QStringLiteral("deleteFile records.json"));
        QCOMPARE(drive_->files.keys(), left);
        // Removing the cloud copy leaves this device's tables and photo file as they were.
        QCOMPARE(tablesOf(*here_), before);
        QVERIFY(QFile::exists(here_->photoPath("mine.jpg")));
        QVERIFY(!here_->busy.isBusy());
    }

    void unreadableRecordsOnTheDrive_data()
    {
        QTest::addColumn<QString>("driveName");
        QTest::addColumn<QByteArray>("records");
        QTest::addColumn<QString>("message");
        // Wraps the part of the message that varies between the damaged-records cases.
        const auto damaged = [](const QString &what) {
            return QStringLiteral("The copy of your records in OneDrive %1 Nothing on this device was changed. Remove the "
                                  "cloud copy (the file records.json in PELD's folder in OneDrive), then run the sync "
                                  "again to save this device's records there.")
                .arg(what);
        };
        QTest::newRow("not JSON") << "OneDrive" << QByteArray("{\"format\":\"peld-sync\", cut off")
                                  << damaged("is not a PELD sync file.");
        QTest::newRow("another program's JSON") << "OneDrive" << QByteArray("{\"hello\":1}")
                                                << damaged("is not a PELD sync file.");
        QTest::newRow("damaged table") << "OneDrive" << documentWithHeader("6", "15", R"({"vehicles":5})")
                                       << damaged("is damaged (vehicles).");
        QTest::newRow("a vehicle missing required fields")
            << "OneDrive" << documentWithHeader("6", "15", R"({"vehicles":[{"id":"v1"}]})")
            << damaged("is damaged (vehicles).");
        QTest::newRow("no version") << "OneDrive" << QByteArray(R"({"format":"peld-sync","tables":{}})")
                                    << damaged("is damaged (missing version).");
        QTest::newRow("newer format") << "OneDrive" << documentWithHeader("7", "15")
                                      << "The copy on OneDrive was made by a newer version of PELD. Update this device "
                                         "to the same version first, then try again.";
        QTest::newRow("newer schema on Google Drive")
            << "Google Drive" << documentWithHeader("6", "16")
            << "The copy on Google Drive was made by a newer version of PELD. Update this device to the same version "
               "first, then try again.";
    }
    void unreadableRecordsOnTheDrive()
    {
        QFETCH(QString, driveName);
        QFETCH(QByteArray, records);
        QFETCH(QString, message);
        putPhoto(*here_, "p1", "mine.jpg");
        drive_->files.insert("records.json", records);
        const QJsonObject before = tablesOf(*here_);

        DriveSyncService drive = service(*here_, *drive_, driveName);
        try {
            // Each unreadable records document must stop the run with a SyncError carrying the
            // expected message.
            await(drive.run({}));
            QFAIL("the run went ahead");
        } catch (const SyncError &e) {
            QCOMPARE(e.message(), message);
        }
        // On refusal: local tables unchanged, the drive's records left byte for byte, no uploads,
        // no local backups, and busy released.
        QCOMPARE(tablesOf(*here_), before);
        QCOMPARE(drive_->files.value("records.json"), records);
        QCOMPARE(drive_->callsOf("uploadFile"), QStringList());
        QVERIFY(here_->backups().isEmpty());
        QVERIFY(!here_->busy.isBusy());
    }

    void failureAtEachStep_data()
    {
        QTest::addColumn<QString>("failAt");
        // merged: this device's tables changed before the failure. Failures up to downloadFile
        // leave them as they were.
        QTest::addColumn<bool>("merged");
        QTest::addColumn<bool>("saved"); // the records were written before the failure
        QTest::newRow("listing photos") << "listNames photos" << false << false;
        QTest::newRow("listing documents") << "listNames documents" << false << false;
        QTest::newRow("reading the records") << "downloadText" << false << false;
        QTest::newRow("downloading a file") << "downloadFile" << false << false;
        QTest::newRow("uploading a file") << "uploadFile" << true << false;
        // Drive files of deleted records go only once the records no longer name them.
        QTest::newRow("removing a deleted file") << "deleteFile" << true << true;
        QTest::newRow("saving the records") << "uploadText" << true << false;
    }
    // failAt names the storage call that fails. The saved and merged flags predict what the failed
    // run left on the drive and here.
    void failureAtEachStep()
    {
        QFETCH(QString, failAt);
        QFETCH(bool, merged);
        QFETCH(bool, saved);
        // The drive holds another device's vehicle and photo; this device has its own
        // photo and a deleted one whose file is still on the drive.
        const std::unique_ptr<SyncDevice> other = device();
        other->put(other->db->vehicles(), sampleVehicle("v2", at(5)));
        putPhoto(*other, "pa", "theirs.jpg");
        // old.jpg is on the drive but its row on this device is deleted, so a complete run removes
        // it.
        driveHolds(*other, {"photos/theirs.jpg", "photos/old.jpg"});
        const QByteArray recordsBefore = drive_->files.value("records.json");
        putPhoto(*here_, "pb", "mine.jpg");
        here_->put(here_->db->vehiclePhotos(), deletedPhoto("pd", "old.jpg"));
        const QJsonObject before = tablesOf(*here_);

        drive_->failAt = failAt;
        DriveSyncService drive = service(*here_, *drive_);
        // Every step's failure surfaces as the storage's failure text and releases the busy guard.
        QCOMPARE(cloudFailureOf(drive.run({})), MemoryCloudStorage::failureText());
        QVERIFY(!here_->busy.isBusy());
        if (saved)
            QCOMPARE(tablesIn(drive_->files.value("records.json")), tablesOf(*here_));
        else
            QCOMPARE(drive_->files.value("records.json"), recordsBefore);
        // Tables match the snapshot exactly when no merge happened. A merge brings vehicle v2,
        // giving two vehicles.
        QCOMPARE(tablesOf(*here_) == before, !merged);
        QCOMPARE(here_->rows(here_->db->vehicles()).size(), merged ? size_t(2) : size_t(1));
        QVERIFY(QFile::exists(here_->photoPath("mine.jpg")));

        // Running it again finishes the work and loses nothing.
        await(drive.run({}));
        QCOMPARE(here_->rows(here_->db->vehicles()).size(), size_t(2));
        // After a complete pass: mine.jpg uploaded, theirs.jpg kept, old.jpg removed, and the
        // records match this device.
        QCOMPARE(drive_->files.keys(), (QStringList{"photos/mine.jpg", "photos/theirs.jpg", "records.json"}));
        QCOMPARE(tablesIn(drive_->files.value("records.json")),
                 tablesOf(*here_));
        QVERIFY(QFile::exists(here_->photoPath("theirs.jpg")));
    }
};

// Defines main with a core application, no GUI, and runs each private slot of the test class.
QTEST_GUILESS_MAIN(TestCloudSyncRun)
#include "tst_cloud_sync_run.moc"
