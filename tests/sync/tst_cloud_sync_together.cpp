#include "sync/drive_sync_service.h"

#include "support/cloud_test_kit.h"
#include "support/sync_fixture.h"
#include "support/test_pictures.h"

#include <QDir>
#include <QTest>

using namespace peld;
using namespace peld::test;
using Kind = FakeIdentity::Kind;

namespace {

QString driveName(Kind kind) { return kind == Kind::microsoft ? "OneDrive" : "Google Drive"; }

QJsonObject rowOf(const QJsonObject &tables, const QString &table, const QString &id)
{
    for (const QJsonValue &row : tables.value(table).toArray()) {
        if (row.toObject().value("id").toString() == id)
            return row.toObject();
    }
    return {};
}

QStringList idsOf(const QJsonObject &tables, const QString &table)
{
    QStringList ids;
    for (const QJsonValue &row : tables.value(table).toArray())
        ids.append(row.toObject().value("id").toString());
    ids.sort();
    return ids;
}

} // namespace

// Several devices syncing through one drive of the fake providers over loopback HTTP at
// the same moment: one held between its read of the records and its write, or at its
// last check before the write, while the others sync.
class TestCloudSyncTogether : public QObject, protected CloudDrivePeers {
    Q_OBJECT

    // One device with its own file store, as on its own computer.
    struct Device {
        SyncDevice data;
        std::unique_ptr<CloudStorage> storage;
    };

    std::unique_ptr<Device> device(Kind kind)
    {
        auto made = std::make_unique<Device>();
        made->storage = otherStorage(kind);
        return made;
    }
    QString syncNow(Device &device, Kind kind, CloudSyncResult *result = nullptr)
    {
        DriveSyncService service(device.data.sync, *auth_, *device.storage, driveName(kind));
        try {
            const CloudSyncResult done = await(service.run({}));
            if (result)
                *result = done;
        } catch (const UserError &e) {
            return e.message();
        }
        return QStringLiteral("(no error)");
    }
    // The drive's records document and one file's content.
    QByteArray recordsOnDrive()
    {
        return graph_ ? graph_->files.value("records.json") : google_->contentOf("records.json");
    }
    QByteArray fileOnDrive(const QString &remotePath)
    {
        return graph_ ? graph_->files.value(remotePath) : google_->contentOf(remotePath);
    }
    // A and B both hold photo P (`picture`) through the drive; then A deletes P, as the
    // photo section does (the row and the file), and B, later, marks it main.
    void deletedOnAEditedLaterOnB(Kind kind, Device &a, Device &b, const QByteArray &picture)
    {
        a.data.put(a.data.db->vehicles(), sampleVehicle("v1", at(0)));
        a.data.put(a.data.db->vehiclePhotos(), samplePhoto("pa", "v1", "p.jpg", at(1)));
        writeFile(a.data.photoPath("p.jpg"), picture);
        QCOMPARE(syncNow(a, kind), QStringLiteral("(no error)"));
        QCOMPARE(syncNow(b, kind), QStringLiteral("(no error)"));
        QCOMPARE(readFile(b.data.photoPath("p.jpg")), picture);

        VehiclePhoto deleted = samplePhoto("pa", "v1", "p.jpg", at(1));
        deleted.deletedAt = deleted.updatedAt = at(60);
        a.data.put(a.data.db->vehiclePhotos(), deleted);
        QVERIFY(QFile::remove(a.data.photoPath("p.jpg")));
        VehiclePhoto main = samplePhoto("pa", "v1", "p.jpg", at(1));
        main.isMain = true;
        main.updatedAt = at(90);
        b.data.put(b.data.db->vehiclePhotos(), main);
    }

    // After deletedOnAEditedLaterOnB and the syncs: P is live with B's edit on the drive,
    // both devices hold the drive's tables, and P's file is on the drive and on both.
    void expectBsEditEverywhere(Device &a, Device &b, const QByteArray &picture)
    {
        const QJsonObject onDrive = tablesIn(recordsOnDrive());
        const QJsonObject photo = rowOf(onDrive, "vehiclePhotos", "pa");
        QVERIFY(photo.value("deletedAt").isNull());
        QCOMPARE(qint64(photo.value("updatedAt").toDouble()), at(90).toMSecsSinceEpoch());
        QCOMPARE(fileOnDrive("photos/p.jpg"), picture);
        for (Device *each : {&a, &b}) {
            QCOMPARE(tablesOf(each->data), onDrive);
            QCOMPARE(readFile(each->data.photoPath("p.jpg")), picture);
        }
    }

private slots:
    void init() { QVERIFY(startDrivePeers()); }
    void cleanup() { stopDrivePeers(); }

    // A deletes photo P; B later marks P main, so B's edit is the newer. Whichever device
    // syncs while the other is held between its read and its write, the held one's write is
    // refused, it has removed nothing yet, and its next pass keeps B's edit: P live, B's
    // edit, its file on the drive and on both devices.
    void aRefusedPassRemovesNothing_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("deleterHeld");
        for (const Kind kind : {Kind::microsoft, Kind::google}) {
            QTest::addRow("%s, the deleting device held", qPrintable(driveName(kind))) << kind << true;
            QTest::addRow("%s, the editing device held", qPrintable(driveName(kind))) << kind << false;
        }
    }
    void aRefusedPassRemovesNothing()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, deleterHeld);
        makeDrive(kind);
        const QByteArray picture = pictureFor("p.jpg");
        const std::unique_ptr<Device> a = device(kind);
        const std::unique_ptr<Device> b = device(kind);
        deletedOnAEditedLaterOnB(kind, *a, *b, picture);
        if (QTest::currentTestFailed())
            return;

        Device &held = deleterHeld ? *a : *b;
        Device &other = deleterHeld ? *b : *a;
        QString otherOutcome;
        drive().afterRecordsRead = [&] { otherOutcome = syncNow(other, kind); };
        QCOMPARE(syncNow(held, kind), QStringLiteral("(no error)"));
        QCOMPARE(otherOutcome, QStringLiteral("(no error)"));
        // The device that synced first brings itself up to date.
        QCOMPARE(syncNow(other, kind), QStringLiteral("(no error)"));

        QCOMPARE(rowOf(tablesIn(recordsOnDrive()), "vehiclePhotos", "pa").value("isMain").toBool(), true);
        expectBsEditEverywhere(*a, *b, picture);
    }

    // A deletes photo P and syncs; B, which marked P main later, syncs between A's
    // accepted write and its removal of P's file: held right after the write, A reads the
    // records again and keeps the file; held at the removal itself, the file goes, and the
    // newer live row still never loses to A's older deletion: A takes it without its
    // file, B sends the file again, and both end with B's edit and the photo.
    void aNewerEditBetweenTheWriteAndTheRemovalStands_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("atTheRemoval");
        for (const Kind kind : {Kind::microsoft, Kind::google}) {
            QTest::addRow("%s, held after the write", qPrintable(driveName(kind))) << kind << false;
            QTest::addRow("%s, held at the removal", qPrintable(driveName(kind))) << kind << true;
        }
    }
    void aNewerEditBetweenTheWriteAndTheRemovalStands()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, atTheRemoval);
        makeDrive(kind);
        const QByteArray picture = pictureFor("p.jpg");
        const std::unique_ptr<Device> a = device(kind);
        const std::unique_ptr<Device> b = device(kind);
        deletedOnAEditedLaterOnB(kind, *a, *b, picture);
        if (QTest::currentTestFailed())
            return;

        QString bOutcome = QStringLiteral("(not run)");
        const auto bSyncs = [&] { bOutcome = syncNow(*b, kind); };
        if (!atTheRemoval) {
            drive().afterRecordsWritten = bSyncs;
        } else if (graph_) {
            drive().beforeAnswering("DELETE", "/v1.0/me/drive/special/approot:/photos/p.jpg", bSyncs);
        } else {
            QString id;
            for (const FakeGoogleDrive::File &file : std::as_const(google_->files)) {
                if (file.name == "photos/p.jpg")
                    id = file.id;
            }
            drive().beforeAnswering("DELETE", "/drive/v3/files/" + id.toLatin1(), bSyncs);
        }
        CloudSyncResult first;
        QCOMPARE(syncNow(*a, kind, &first), QStringLiteral("(no error)"));
        QCOMPARE(bOutcome, QStringLiteral("(no error)"));
        QCOMPARE(first.remoteDeleted, atTheRemoval ? 1 : 0);
        QCOMPARE(fileOnDrive("photos/p.jpg").isNull(), atTheRemoval);
        // The drive's records hold B's edit, which A's next sync takes, not overwrites.
        QCOMPARE(rowOf(tablesIn(recordsOnDrive()), "vehiclePhotos", "pa").value("isMain").toBool(), true);
        QCOMPARE(syncNow(*a, kind), QStringLiteral("(no error)"));
        QCOMPARE(rowOf(tablesIn(recordsOnDrive()), "vehiclePhotos", "pa").value("isMain").toBool(), true);
        QCOMPARE(syncNow(*b, kind), QStringLiteral("(no error)"));
        QCOMPARE(syncNow(*a, kind), QStringLiteral("(no error)"));

        expectBsEditEverywhere(*a, *b, picture);
    }

    // Three devices press "Sync now" at the same moment: each is held at its last check
    // before its write (on OneDrive, whose write is itself the check, after its read) while
    // the next one syncs. Every run ends complete, and only then with its rows on the
    // drive; each sync writes one safety copy, however many passes it takes.
    void threeRunsAtOnceKeepEveryRow_data() { addBothProviders(); }
    void threeRunsAtOnceKeepEveryRow()
    {
        QFETCH(Kind, kind);
        makeDrive(kind);
        std::vector<std::unique_ptr<Device>> devices;
        for (int i = 0; i < 3; ++i)
            devices.push_back(device(kind));
        devices[0]->data.put(devices[0]->data.db->vehicles(), sampleVehicle("v0", at(0)));
        for (const auto &each : devices)
            QCOMPARE(syncNow(*each, kind), QStringLiteral("(no error)"));

        QStringList expected{"v0"};
        for (int i = 0; i < 3; ++i) {
            for (int n = 0; n < 4; ++n) {
                const QString id = QStringLiteral("d%1-%2").arg(i).arg(n);
                devices[size_t(i)]->data.put(devices[size_t(i)]->data.db->vehicles(), sampleVehicle(id, at(10 + n)));
                expected.append(id);
            }
        }
        expected.sort();
        QList<qsizetype> copiesBefore;
        for (const auto &each : devices)
            copiesBefore.append(each->data.backups().size());

        QStringList outcomes(3);
        QList<QStringList> onDriveAfter(3);
        std::function<void(int)> pressAt = [&](int i) {
            if (i + 1 < 3) {
                std::function<void()> &hold = kind == Kind::google ? drive().afterRecordsChecked : drive().afterRecordsRead;
                const auto next = [&, i] { pressAt(i + 1); };
                if (kind == Kind::google)
                    drive().afterRecordsRead = [&hold, next] { hold = next; };
                else
                    hold = next;
            }
            outcomes[i] = syncNow(*devices[size_t(i)], kind);
            onDriveAfter[i] = idsOf(tablesIn(recordsOnDrive()), "vehicles");
        };
        pressAt(0);

        for (int i = 0; i < 3; ++i) {
            QCOMPARE(outcomes[i], QStringLiteral("(no error)"));
            for (int n = 0; n < 4; ++n)
                QVERIFY2(onDriveAfter[i].contains(QStringLiteral("d%1-%2").arg(i).arg(n)), qPrintable(onDriveAfter[i].join(' ')));
        }
        QCOMPARE(idsOf(tablesIn(recordsOnDrive()), "vehicles"), expected);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(devices[size_t(i)]->data.backups().size(), copiesBefore[i] + 1);
        for (const auto &each : devices) {
            QCOMPARE(syncNow(*each, kind), QStringLiteral("(no error)"));
            QCOMPARE(idsOf(tablesOf(each->data), "vehicles"), expected);
        }
    }

    // Two first syncs to an empty drive at once: the second device found no records and
    // is held at its last look before its write while the first syncs. Its write does not
    // stand beside or over the first device's records: the drive ends with one records
    // document holding both devices' rows.
    void twoFirstSyncsAtOnceKeepBothDevicesRows_data() { addBothProviders(); }
    void twoFirstSyncsAtOnceKeepBothDevicesRows()
    {
        QFETCH(Kind, kind);
        makeDrive(kind);
        const std::unique_ptr<Device> a = device(kind);
        const std::unique_ptr<Device> b = device(kind);
        a->data.put(a->data.db->vehicles(), sampleVehicle("va", at(0)));
        b->data.put(b->data.db->vehicles(), sampleVehicle("vb", at(1)));

        QString firstOutcome;
        const auto firstSyncs = [&] { firstOutcome = syncNow(*a, kind); };
        if (kind == Kind::microsoft) {
            drive().afterRecordsRead = firstSyncs;
        } else {
            // The first look finds the folder for the listing; the second is the last check.
            google_->afterFoldersListed = [&] { google_->afterFoldersListed = firstSyncs; };
        }
        CloudSyncResult result;
        QCOMPARE(syncNow(*b, kind, &result), QStringLiteral("(no error)"));
        QCOMPARE(firstOutcome, QStringLiteral("(no error)"));
        QVERIFY(result.summary);

        if (google_) {
            QCOMPARE(google_->countNamed("records.json"), 1);
            QCOMPARE(google_->folderCount(), 1);
        }
        const QJsonObject onDrive = tablesIn(recordsOnDrive());
        QCOMPARE(idsOf(onDrive, "vehicles"), (QStringList{"va", "vb"}));
        QCOMPARE(tablesOf(b->data), onDrive);
        QCOMPARE(syncNow(*a, kind), QStringLiteral("(no error)"));
        QCOMPARE(tablesOf(a->data), onDrive);
    }

    // Two first syncs at once made two "PELD Sync" folders. The next run moves into the
    // oldest what only the other holds, merges the other's records, drops its copies of
    // files the oldest has, and removes it.
    void aSecondFolderIsFoldedIntoTheOldest()
    {
        makeDrive(Kind::google);
        const std::unique_ptr<Device> here = device(Kind::google);
        SyncDevice elsewhere;
        elsewhere.put(elsewhere.db->vehicles(), sampleVehicle("v9", at(5)));
        elsewhere.put(elsewhere.db->vehiclePhotos(), samplePhoto("pz", "v9", "z.jpg", at(6)));
        here->data.put(here->data.db->vehicles(), sampleVehicle("v1", at(0)));
        here->data.put(here->data.db->vehiclePhotos(), samplePhoto("pa", "v1", "a.jpg", at(1)));
        const QByteArray a = pictureFor("a.jpg", 1);
        const QByteArray z = pictureFor("z.jpg", 2);
        writeFile(here->data.photoPath("a.jpg"), a);

        const QDateTime moment = QDateTime::currentDateTimeUtc().addSecs(-60);
        google_->addFolder("folderOld", moment);
        google_->addFolder("folderNew", moment.addSecs(5));
        google_->addFile("photos/a.jpg", a, moment, "folderOld");
        google_->addFile("photos/a.jpg", pictureFor("a.jpg", 3), moment, "folderNew");
        google_->addFile("photos/z.jpg", z, moment, "folderNew");
        google_->addFile("records.json", await(elsewhere.sync.buildExportJson()), moment, "folderNew");

        CloudSyncResult result;
        QCOMPARE(syncNow(*here, Kind::google, &result), QStringLiteral("(no error)"));
        QCOMPARE(google_->folderCount(), 1);
        QCOMPARE(google_->contentOf("photos/z.jpg", "folderOld"), z);
        QCOMPARE(google_->contentOf("photos/a.jpg", "folderOld"), a);
        QCOMPARE(google_->countNamed("photos/a.jpg"), 1);
        QCOMPARE(google_->countNamed("records.json"), 1);
        QCOMPARE(result.uploaded, 0);
        QCOMPARE(readFile(here->data.photoPath("z.jpg")), z);
        const QJsonObject onDrive = tablesIn(google_->contentOf("records.json", "folderOld"));
        QCOMPARE(idsOf(onDrive, "vehicles"), (QStringList{"v1", "v9"}));
        QCOMPARE(idsOf(onDrive, "vehiclePhotos"), (QStringList{"pa", "pz"}));
        QCOMPARE(tablesOf(here->data), onDrive);
    }

    // A second folder's records are merged by the run that folds it in, but it and its
    // records go only once a records write holding its rows was accepted: a run that
    // fails at any later step leaves them where they were, and the next run that ends
    // complete carries its rows to the drive and to this device before it removes them.
    void aStrayFoldersRecordsStayUntilAWriteHoldsThem_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path"); // "<records>", "<stray records>" and "<z>" stand for their ids
        QTest::addColumn<bool>("dropped");
        QTest::newRow("reading the records") << QByteArray("GET") << "/drive/v3/files/<records>?alt" << false;
        QTest::newRow("downloading its photo") << QByteArray("GET") << "/drive/v3/files/<z>?alt" << false;
        QTest::newRow("uploading a photo") << QByteArray("POST") << "/upload/drive/v3/files?uploadType=multipart" << false;
        QTest::newRow("writing the records") << QByteArray("PATCH") << "/upload/drive/v3/files/<records>" << false;
        QTest::newRow("writing the records, connection dropped")
            << QByteArray("PATCH") << "/upload/drive/v3/files/<records>" << true;
        QTest::newRow("removing the stray's records") << QByteArray("DELETE") << "/drive/v3/files/<stray records>" << false;
    }
    void aStrayFoldersRecordsStayUntilAWriteHoldsThem()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(bool, dropped);
        makeDrive(Kind::google);
        const QDateTime moment = QDateTime::currentDateTimeUtc().addSecs(-60);
        google_->addFolder("folderOld", moment);
        const std::unique_ptr<Device> here = device(Kind::google);
        here->data.put(here->data.db->vehicles(), sampleVehicle("v1", at(0)));
        QCOMPARE(syncNow(*here, Kind::google), QStringLiteral("(no error)"));

        // Another device's first sync, made in a folder of its own, holds rows no other has.
        SyncDevice elsewhere;
        elsewhere.put(elsewhere.db->vehicles(), sampleVehicle("v9", at(5)));
        elsewhere.put(elsewhere.db->vehiclePhotos(), samplePhoto("pz", "v9", "z.jpg", at(6)));
        const QByteArray strayRecords = await(elsewhere.sync.buildExportJson());
        google_->addFolder("folderNew", moment.addSecs(5));
        const QByteArray z = pictureFor("z.jpg", 1);
        const QByteArray a = pictureFor("a.jpg", 2);
        const QString zId = google_->addFile("photos/z.jpg", z, moment, "folderNew");
        const QString strayId = google_->addFile("records.json", strayRecords, moment, "folderNew");
        // This device has a new photo to send.
        here->data.put(here->data.db->vehiclePhotos(), samplePhoto("pa", "v1", "a.jpg", at(7)));
        writeFile(here->data.photoPath("a.jpg"), a);

        QString recordsId;
        for (const FakeGoogleDrive::File &file : std::as_const(google_->files)) {
            if (file.name == "records.json" && file.parent == "folderOld")
                recordsId = file.id;
        }
        QVERIFY(!recordsId.isEmpty());
        path.replace("<records>", recordsId).replace("<stray records>", strayId).replace("<z>", zId);
        FakeResponse refusal = FakeResponse::json(R"({"error":{"message":"The request is not allowed."}})", 403);
        if (dropped)
            refusal = FakeResponse::text("cut off", 200).as(FakeResponse::Behaviour::dropMidBody);
        drive().interject(method, path.toLatin1(), refusal, dropped ? CloudSender::networkRetries + 1 : 1);

        QVERIFY(syncNow(*here, Kind::google) != QStringLiteral("(no error)"));
        QCOMPARE(google_->contentOf("records.json", "folderNew"), strayRecords);
        QCOMPARE(google_->folderCount(), 2);

        CloudSyncResult result;
        QCOMPARE(syncNow(*here, Kind::google, &result), QStringLiteral("(no error)"));
        QCOMPARE(google_->folderCount(), 1);
        QCOMPARE(google_->countNamed("records.json"), 1);
        const QJsonObject onDrive = tablesIn(google_->contentOf("records.json", "folderOld"));
        QCOMPARE(idsOf(onDrive, "vehicles"), (QStringList{"v1", "v9"}));
        QCOMPARE(idsOf(onDrive, "vehiclePhotos"), (QStringList{"pa", "pz"}));
        QCOMPARE(tablesOf(here->data), onDrive);
        QCOMPARE(readFile(here->data.photoPath("z.jpg")), z);
        QCOMPARE(google_->contentOf("photos/a.jpg", "folderOld"), a);
    }

    // Removing the cloud copy removes a second folder's records with the first's, and
    // the folder with them; the photos it held go with the others.
    void removingTheCloudCopyRemovesAStrayFolder()
    {
        makeDrive(Kind::google);
        const QDateTime moment = QDateTime::currentDateTimeUtc().addSecs(-60);
        google_->addFolder("folderOld", moment);
        google_->addFolder("folderNew", moment.addSecs(5));
        google_->addFile("records.json", "{}", moment, "folderOld");
        google_->addFile("photos/a.jpg", pictureFor("a.jpg"), moment, "folderOld");
        google_->addFile("records.json", "{}", moment, "folderNew");
        google_->addFile("photos/z.jpg", pictureFor("z.jpg"), moment, "folderNew");
        const std::unique_ptr<Device> here = device(Kind::google);
        DriveSyncService service(here->data.sync, *auth_, *here->storage, driveName(Kind::google));
        QCOMPARE(await(service.deleteCloudCopy({})), 2);
        QCOMPARE(google_->countNamed("records.json"), 0);
        QCOMPARE(google_->countNamed("photos/a.jpg") + google_->countNamed("photos/z.jpg"), 0);
        QCOMPARE(google_->folderCount(), 1);
    }
};

QTEST_GUILESS_MAIN(TestCloudSyncTogether)
#include "tst_cloud_sync_together.moc"
