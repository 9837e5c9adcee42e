#include "sync/drive_sync_service.h"

#include "support/cloud_test_kit.h"
#include "support/sync_fixture.h"

#include <QDir>
#include <QTest>

using namespace peld;
using namespace peld::test;
using Kind = FakeIdentity::Kind;

namespace {

QStringList filesIn(const QString &folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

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

    void twoDevicesConverge_data() { addBothProviders(); }
    void twoDevicesConverge()
    {
        QFETCH(Kind, kind);
        makeDrive(kind);
        SyncDevice first;
        SyncDevice second;

        first.put(first.db->vehicles(), sampleVehicle("v1", at(0)));
        first.put(first.db->vehiclePhotos(), samplePhoto("pa", "v1", "first.jpg", at(1)));
        writeFile(first.photoPath("first.jpg"), "photo taken on the first device");
        first.put(first.db->vehicleDocuments(), sampleDocument("da", "v1", "invoice.pdf", at(1)));
        writeFile(first.documentPath("invoice.pdf"), "%PDF-1.4 invoice");

        const CloudSyncResult created = syncNow(first, kind);
        QVERIFY(!created.summary);
        QCOMPARE(created.uploaded, 2);

        const CloudSyncResult fetched = syncNow(second, kind);
        QCOMPARE(fetched.downloaded, 2);
        QVERIFY(fetched.summary);
        QCOMPARE(tablesOf(second), tablesOf(first));
        QCOMPARE(readFile(second.photoPath("first.jpg")), QByteArray("photo taken on the first device"));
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
        writeFile(first.photoPath("first-2.jpg"), "second photo of the first device");

        second.put(second.db->vehicles(), sampleVehicle("v2", at(40)));
        VehicleDocument gone = sampleDocument("da", "v1", "invoice.pdf", at(1));
        gone.deletedAt = gone.updatedAt = at(50);
        second.put(second.db->vehicleDocuments(), gone);
        second.put(second.db->vehiclePhotos(), samplePhoto("pb", "v2", "second.jpg", at(80)));
        writeFile(second.photoPath("second.jpg"), "photo taken on the second device");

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
        QCOMPARE(readFile(first.photoPath("second.jpg")), QByteArray("photo taken on the second device"));
        QCOMPARE(remote("photos"), (QSet<QString>{"first-2.jpg", "second.jpg"}));
        QCOMPARE(remote("documents"), QSet<QString>());

        // Once in step, a run moves no file and changes no record.
        const CloudSyncResult quiet = syncNow(first, kind);
        QCOMPARE(quiet.summary->totalChanges(), 0);
        QCOMPARE(quiet.downloaded + quiet.uploaded + quiet.remoteDeleted + quiet.localRemoved, 0);
    }
};

QTEST_GUILESS_MAIN(TestCloudSyncProviders)
#include "tst_cloud_sync_providers.moc"
