#include "records/document_service.h"
#include "records/photo_service.h"
#include "records/stored_file_name.h"
#include "sync/sync_document.h"
#include "support/sync_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

using namespace peld;
using namespace peld::test;

class TestSyncDocument : public QObject {
    Q_OBJECT

private slots:
    void safeFileNames_data();
    void safeFileNames();
    void emptyDatabaseGivesEveryTableInOrder();
    void rowsKeepTheirStampsAndRoundTrip();
    void referenceListsKeepTheirStoredKeyOrder();
    void liveFilesInText_data();
    void liveFilesInText();
    void localAndDeletedFileLists();
    void removeDeletedLocalFilesSparesNamesOfLiveRows();
    void suggestedFileName();
};

void TestSyncDocument::safeFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("photo");
    QTest::addColumn<bool>("accepted");
    const QString uuid = QStringLiteral("0b6f7f5e-3c55-4f27-9d4b-1b2c3d4e5f60");
    QTest::newRow("photo") << uuid + ".jpg" << true << true;
    QTest::newRow("capital extension") << uuid + ".JPG" << true << true;
    QTest::newRow("pdf as photo") << uuid + ".pdf" << true << false;
    QTest::newRow("pdf as document") << uuid + ".pdf" << false << true;
    QTest::newRow("only extension") << ".jpg" << true << false;
    QTest::newRow("slash") << "a/b.jpg" << true << false;
    QTest::newRow("backslash") << "a\\b.jpg" << true << false;
    QTest::newRow("nul") << QString("a") + QChar(0) + ".jpg" << true << false;
    QTest::newRow("parent") << "../x.jpg" << true << false;
    QTest::newRow("no extension") << "photo" << true << false;
    QTest::newRow("empty") << "" << true << false;
    QTest::newRow("200 units") << QString(196, u'a') + ".jpg" << true << true;
    QTest::newRow("201 units") << QString(197, u'a') + ".jpg" << true << false;
}

void TestSyncDocument::safeFileNames()
{
    QFETCH(QString, name);
    QFETCH(bool, photo);
    QFETCH(bool, accepted);
    QCOMPARE(isSafeFileName(name, photo ? PhotoService::photoExtensions() : DocumentService::documentExtensions()),
             accepted);
}

void TestSyncDocument::emptyDatabaseGivesEveryTableInOrder()
{
    SyncDevice device;
    const QByteArray text = await(device.sync.buildExportJson());
    QVERIFY(!text.contains(' '));
    QVERIFY(!text.contains('\n'));
    QVERIFY2(text.startsWith(R"({"format":"peld-sync","formatVersion":6,"appVersion":")"), text.constData());
    static const QRegularExpression order(
        R"(,"schemaVersion":15,"exportedAt":"2026-03-14T12:00:30\.000Z","vehicleTypes":\[\],"vehicleMakes":\[\],)"
        R"("locationTypes":\[\],"tables":\{"vehicles":\[\],"serviceRecords":\[\],"fuelRecords":\[\],)"
        R"("breakdownCovers":\[\],"garages":\[\],"storageLocations":\[\],"insurancePolicies":\[\],)"
        R"("vehiclePhotos":\[\],"vehicleDocuments":\[\]\}\}$)");
    QVERIFY2(order.match(QString::fromUtf8(text)).hasMatch(), text.constData());
    // A text that reads back without error.
    const SyncDocument document = sync_document::read(text);
    QVERIFY(document.tables.vehicles.empty());
}

void TestSyncDocument::rowsKeepTheirStampsAndRoundTrip()
{
    SyncDevice device;
    Vehicle live = sampleVehicle(QStringLiteral("v1"), at(0));
    live.tyrePressureFront = 2.4;
    Vehicle gone = sampleVehicle(QStringLiteral("v2"), at(5));
    gone.deletedAt = at(9);
    device.put(device.db->vehicles(), live);
    device.put(device.db->vehicles(), gone);
    device.put(device.db->serviceRecords(), sampleService(QStringLiteral("s1"), QStringLiteral("v1"), at(3)));

    const QByteArray text = await(device.sync.buildExportJson());
    const QJsonObject tables = QJsonDocument::fromJson(text).object().value("tables").toObject();
    QHash<QString, QJsonObject> vehicles;
    for (const QJsonValue &v : tables.value("vehicles").toArray())
        vehicles.insert(v.toObject().value("id").toString(), v.toObject());
    QCOMPARE(vehicles.value("v1").value("deletedAt"), QJsonValue(QJsonValue::Null));
    QCOMPARE(vehicles.value("v2").value("deletedAt").toInteger(), at(9).toMSecsSinceEpoch());
    QVERIFY(text.contains(R"({"id":"v1","vehicleType":"Car","make":"Ford")"));

    const SyncDocument document = sync_document::read(text);
    QCOMPARE(document.tables.vehicles.size(), size_t(2));
    QCOMPARE(document.tables.serviceRecords.size(), size_t(1));
    std::vector<Vehicle> back = document.tables.vehicles;
    std::sort(back.begin(), back.end(), [](const Vehicle &a, const Vehicle &b) { return a.id < b.id; });
    QCOMPARE(back, device.rows(device.db->vehicles()));
}

void TestSyncDocument::referenceListsKeepTheirStoredKeyOrder()
{
    SyncDevice device;
    QVERIFY(!device.vehicleTypes.add(QStringLiteral("Hovercraft")));
    QVERIFY(!device.locationTypes.add(QStringLiteral("Barn")));
    QCOMPARE(device.vehicleMakes.add(QStringLiteral("Zephyrcraft"), QStringLiteral("Hovercraft")), std::nullopt);
    const QByteArray text = await(device.sync.buildExportJson());
    QVERIFY2(text.contains(R"("vehicleTypes":[{"name":"Hovercraft","updatedAt":"2026-03-14T12:00:30.000Z","deleted":false}])"),
             text.constData());
    QVERIFY2(text.contains(R"("vehicleMakes":[{"make":"Zephyrcraft","type":"Hovercraft","updatedAt":)"), text.constData());
    QVERIFY2(text.contains(R"("locationTypes":[{"name":"Barn",)"), text.constData());
}

void TestSyncDocument::liveFilesInText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("photos");
    QTest::addColumn<QStringList>("documents");
    QTest::newRow("array") << QByteArray("[]") << QStringList() << QStringList();
    QTest::newRow("empty object") << QByteArray("{}") << QStringList() << QStringList();
    QTest::newRow("not json") << QByteArray("{\"tables\":") << QStringList() << QStringList();
    QTest::newRow("photos not an array")
        << QByteArray(R"({"tables":{"vehiclePhotos":{},"vehicleDocuments":[{"fileName":"d.pdf"}]}})") << QStringList()
        << QStringList{"d.pdf"};
    QTest::newRow("live, deleted, unsafe, odd")
        << QByteArray(R"({"tables":{"vehiclePhotos":[{"fileName":"a.jpg","deletedAt":null},)"
                      R"({"fileName":"b.jpg","deletedAt":1000},{"fileName":"../c.jpg"},{"fileName":5},7,)"
                      R"({"fileName":"d.pdf"},{"fileName":"a.jpg"}]}})")
        << QStringList{"a.jpg", "a.jpg"} << QStringList();
}

void TestSyncDocument::liveFilesInText()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, photos);
    QFETCH(QStringList, documents);
    const SyncFileLists lists = SyncService::liveFilesInRecordsText(text);
    QCOMPARE(lists.photos, photos);
    QCOMPARE(lists.documents, documents);
}

void TestSyncDocument::localAndDeletedFileLists()
{
    SyncDevice device;
    device.put(device.db->vehicles(), sampleVehicle(QStringLiteral("v1"), at(0)));
    device.put(device.db->vehiclePhotos(), samplePhoto("p1", "v1", "here.jpg", at(1)));
    device.put(device.db->vehiclePhotos(), samplePhoto("p2", "v1", "gone.jpg", at(1)));
    VehiclePhoto deleted = samplePhoto("p3", "v1", "old.jpg", at(1));
    deleted.deletedAt = at(2);
    device.put(device.db->vehiclePhotos(), deleted);
    // A deleted row whose file a live row still shows does not count as deleted.
    VehiclePhoto replaced = samplePhoto("p4", "v1", "here.jpg", at(1));
    replaced.deletedAt = at(2);
    device.put(device.db->vehiclePhotos(), replaced);
    device.put(device.db->vehicleDocuments(), sampleDocument("d1", "v1", "doc.pdf", at(1)));
    device.put(device.db->vehicleDocuments(), sampleDocument("d2", "v1", "bad.exe", at(1)));
    writeFile(device.photoPath("here.jpg"), "jpeg");
    writeFile(device.documentPath("doc.pdf"), "pdf");
    writeFile(device.documentPath("bad.exe"), "exe");

    const SyncFileLists local = await(device.sync.localLiveFiles());
    QCOMPARE(local.photos, QStringList{"here.jpg"});
    QCOMPARE(local.documents, QStringList{"doc.pdf"});
    const SyncFileLists deletedNames = await(device.sync.deletedFileNames());
    QCOMPARE(deletedNames.photos, QStringList{"old.jpg"});
    QVERIFY(deletedNames.documents.isEmpty());
}

void TestSyncDocument::removeDeletedLocalFilesSparesNamesOfLiveRows()
{
    SyncDevice device;
    device.put(device.db->vehicles(), sampleVehicle(QStringLiteral("v1"), at(0)));
    for (const auto &[id, name] : {std::pair{"p1", "a.jpg"}, {"p2", "a.jpg"}, {"p3", "shared.jpg"}}) {
        VehiclePhoto photo = samplePhoto(id, "v1", name, at(1));
        photo.deletedAt = at(2);
        device.put(device.db->vehiclePhotos(), photo);
    }
    // Another, live row still shows shared.jpg.
    device.put(device.db->vehiclePhotos(), samplePhoto("p4", "v1", "shared.jpg", at(1)));
    writeFile(device.photoPath("a.jpg"), "a");
    writeFile(device.photoPath("shared.jpg"), "s");

    QCOMPARE(await(device.sync.removeDeletedLocalFiles()), 1);
    QVERIFY(!QFile::exists(device.photoPath("a.jpg")));
    QVERIFY(QFile::exists(device.photoPath("shared.jpg")));
    QCOMPARE(await(device.sync.removeDeletedLocalFiles()), 0);
}

void TestSyncDocument::suggestedFileName()
{
    SyncDevice device;
    const QString first = device.sync.suggestedFileName();
    device.clock.advanceMs(20'000);
    QCOMPARE(device.sync.suggestedFileName(), first);
    static const QRegularExpression shape(QRegularExpression::anchoredPattern(R"(peld-sync-[0-9]{8}-[0-9]{4}\.peld)"));
    QVERIFY2(shape.match(first).hasMatch(), qPrintable(first));
    QCOMPARE(device.sync.stamp(), device.clock.nowUtc().toLocalTime().toString("yyyyMMdd-HHmm"));
}

QTEST_GUILESS_MAIN(TestSyncDocument)
#include "tst_sync_document.moc"
