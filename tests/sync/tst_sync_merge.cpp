/*
 * Tests how PELD merges sync documents and bundles into a device. Each test builds one or two
 * SyncDevice fixtures, fills them with `put`, produces a document (documentOf, buildExportJson) or
 * a bundle (buildBundle, BundleBytes), awaits mergeRecordsText or mergeFromFile, and checks the
 * SyncSummary counts, the rows and the files left in the photo, document and backup folders. The
 * cases cover refusals that happen before anything is written, version checks, conflicts decided
 * by update stamps, child rows without a known vehicle, deletions that remove files, rollback of
 * copied files, and cleanup after a killed merge. main doubles as a child-process entry point, so
 * one test can run a merge in a separate process and kill it part-way.
 */
#include "records/part_file.h"
#include "records/photo_service.h"
#include "store/vehicle_type_normalisation.h"
#include "support/repository_fixture.h"
#include "support/swapped_index.h"
#include "support/sync_fixture.h"
#include "sync/sync_texts.h"
#include "support/test_pictures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

using namespace peld;
using namespace peld::test;

namespace {

// Awaits the merge and turns whatever std::exception it throws into the owner-facing text from
// errorText. It returns an empty string when the merge succeeds, so a QCOMPARE against an expected
// refusal also fails when no refusal happens.
QString failureText(QCoro::Task<SyncSummary> &&task)
{
    // The task is taken by rvalue and moved into await, so each caller hands over a fresh merge
    // task that is run exactly once here.
    try {
        await(std::move(task));
    } catch (const std::exception &e) {
        return errorText(e);
    }
    return {};
}

// A document of `tables` written by our own writer.
QByteArray documentOf(const SyncTables &tables)
{
    // Every document uses the fixed instant at(0) as its write time, so two documents built from
    // the same tables are byte-for-byte alike.
    return sync_document::write(tables, {}, at(0));
}

// Hidden and System are included so dot-files such as the merge's `.merge-copies` list and
// leftover part files show up in the comparisons.
QStringList entriesIn(const QString &folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System); }

// A bundle of device `a`'s records with two photos and a document, written by its own export.
QString bundleOfThreeFiles(SyncDevice &a)
{
    // The bundle is written into a's own folder, so the caller must keep `a` alive for as long as
    // it uses the returned path. The bundle carries three files: first.jpg, second.jpg and
    // third.pdf.
    a.put(a.db->vehicles(), sampleVehicle("v1", at(0)));
    a.put(a.db->vehiclePhotos(), samplePhoto("p1", "v1", "first.jpg", at(1)));
    a.put(a.db->vehiclePhotos(), samplePhoto("p2", "v1", "second.jpg", at(1)));
    a.put(a.db->vehicleDocuments(), sampleDocument("d1", "v1", "third.pdf", at(1)));
    writeFile(a.photoPath("first.jpg"), pictureFor("first.jpg", 1));
    writeFile(a.photoPath("second.jpg"), pictureFor("second.jpg", 2));
    writeFile(a.documentPath("third.pdf"), "third");
    const QString bundle = a.dir.filePath("out.peld");
    await(a.sync.buildBundle(bundle));
    return bundle;
}

// This program started again (see main): merges the bundle into the device at `home` and,
// once the merge has copied its first file, says "holding" and waits to be killed.
int mergeAndHold(const char *home, const char *bundle)
{
    // Runs in the child process that aKilledMergeIsClearedByTheNext starts. It opens the device
    // whose files the parent set up under the same home folder.
    SyncDevice device{QString::fromLocal8Bit(home)};
    // The callback never returns. The merge therefore stops right after its first file copy, with
    // the copy made but the merge not finished, which is the state a kill must leave behind.
    device.sync.setAfterFileCopied([](const QString &) {
        // The parent reads stdout for this word. The flush pushes it out at once, because stdout
        // to a pipe is buffered.
        std::puts("holding");
        std::fflush(stdout);
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    });
    // The task is held in a named local so that it lives as long as this function does. exec never
    // returns while the callback is looping.
    QCoro::Task<SyncSummary> merge = device.sync.mergeFromFile(QString::fromLocal8Bit(bundle));
    // The event loop drives the coroutine forward until the callback blocks it for good.
    return QCoreApplication::exec();
}

// Looks a table summary up by its owner-facing label.
const TableSummary &tableNamed(const SyncSummary &summary, const QString &label)
{
    for (const TableSummary &table : summary.tables) {
        if (table.label == label)
            return table;
    }
    // An unknown label throws rather than returning a reference to nothing, so a misspelt label
    // ends the test with an exception.
    throw std::runtime_error("no such table");
}

} // namespace

// Slots are declared here and defined below, so main can construct the test object and also offer
// the child-process mode.
class TestSyncMerge : public QObject {
    Q_OBJECT

private slots:
    void refusesBeforeWriting_data();
    void refusesBeforeWriting();
    void acceptsOlderAndCurrentVersions_data();
    void acceptsOlderAndCurrentVersions();
    void instantsOfTheYears1To9999Merge();
    void missingTableCountsNothing();
    void twoDevicesEndTheSame();
    void duplicateIdsAndSubSecondStamps();
    void anIndexOutOfOrderNeverGetsASecondRowUnderAnId();
    void childRowsNeedAKnownVehicle();
    void clearedFieldArrivesCleared();
    void deletionsTravelAndRemoveFiles();
    void livePhotoWithoutItsFileIsSkipped();
    void faultMidMergeLeavesRowsAndFiles();
    void storedNameRule_data();
    void storedNameRule();
    void aFailedMergeTakesBackTheFilesItCopied();
    void aPhotoThatIsNoPictureAndMissingFilesAreCounted();
    void aKilledMergeIsClearedByTheNext();
    void safetyCopies();
    void safetyCopiesToKeep();
    void vehicleAndLocationTypes();
    void busyFlag();
};

// Each row is a document text paired with the exact message the merge must refuse it with.
// refusesBeforeWriting then checks that nothing on the device changed.
void TestSyncMerge::refusesBeforeWriting_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message");
    const QString notSync = QStringLiteral("That file is not a PELD sync file.");
    const QString noVersion = QStringLiteral("That sync file is damaged (missing version).");
    const QString newer = QStringLiteral("That file was made by a newer version of PELD. Update this device to the "
                                         "same version first, then try again.");
    // Text that is not JSON, or a JSON array rather than an object, reads as "not a sync file"
    // instead of "damaged".
    QTest::newRow("not json") << QByteArray("{\"format\"") << notSync;
    QTest::newRow("array") << QByteArray("[]") << notSync;
    QTest::newRow("other format") << QByteArray(R"({"format":"other","formatVersion":6,"schemaVersion":15,"tables":{}})")
                                  << notSync;
    // Format 6 and schema 15 are the highest versions these rows accept, so 7 or 16 is reported as
    // newer and the owner is asked to update.
    QTest::newRow("format 7") << documentWithHeader("7", "15") << newer;
    QTest::newRow("schema 16") << documentWithHeader("6", "16") << newer;
    // A version written as a string, or as a number with a fraction, counts as a missing version.
    // Compare 7.0, which is a whole number and so counts as newer.
    QTest::newRow("text version") << documentWithHeader("\"6\"", "15") << noVersion;
    QTest::newRow("fraction") << documentWithHeader("6", "14.5") << noVersion;
    QTest::newRow("format 6.5") << documentWithHeader("6.5", "15") << noVersion;
    QTest::newRow("format 7.0") << documentWithHeader("7.0", "15") << newer;
    // 1e3 and 1e300 are whole numbers above the current versions. They take the "newer" path, not
    // the damaged one.
    QTest::newRow("schema 1e3") << documentWithHeader("6", "1e3") << newer;
    QTest::newRow("format 1e300") << documentWithHeader("1e300", "15") << newer;
    QTest::newRow("missing schema") << QByteArray(R"({"format":"peld-sync","formatVersion":6,"tables":{}})") << noVersion;
    QTest::newRow("no tables") << documentWithHeader("6", "15", "[]") << QStringLiteral("That sync file is damaged (no data).");
    QTest::newRow("table not an array") << documentWithHeader("6", "15", R"({"fuelRecords":{}})")
                                        << QStringLiteral("That sync file is damaged (fuelRecords).");
    QTest::newRow("row not an object") << documentWithHeader("6", "15", R"({"garages":[1]})")
                                       << QStringLiteral("That sync file is damaged (garages).");
    QTest::newRow("row missing a key") << documentWithHeader("6", "15", R"({"vehicles":[{"id":"v9"}]})")
                                       << QStringLiteral("That sync file is damaged (vehicles).");
    // Zero and negative versions name the field that is wrong rather than reporting a missing
    // version.
    QTest::newRow("format 0") << documentWithHeader("0", "15") << QStringLiteral("That sync file is damaged (formatVersion).");
    QTest::newRow("format -1") << documentWithHeader("-1", "15")
                               << QStringLiteral("That sync file is damaged (formatVersion).");
    QTest::newRow("schema 0") << documentWithHeader("6", "0") << QStringLiteral("That sync file is damaged (schemaVersion).");
    QTest::newRow("schema -1e300") << documentWithHeader("6", "-1e300")
                                   << QStringLiteral("That sync file is damaged (schemaVersion).");
    // A row whose text is written by our own writer, with one value changed.
    const auto garageWith = [](const QByteArray &from, const QByteArray &to) {
        QByteArray row = sampleGarage("g1", "Corner Garage", at(0)).toJsonText();
        const qsizetype found = row.indexOf(from);
        if (found < 0)
            throw std::runtime_error("no such value in the row");
        row.replace(found, from.size(), to);
        return documentWithHeader("6", "15", R"({"garages":[)" + row + "]}");
    };
    // The original createdAt key and value, as the writer prints them, used as the search text for
    // the instant rows.
    const QByteArray created = R"("createdAt":)" + QByteArray::number(at(0).toMSecsSinceEpoch());
    const QString damagedGarages = QStringLiteral("That sync file is damaged (garages).");
    // Instants outside the years 1 to 9999 make the garages table damaged, whether given as
    // milliseconds or as text. The text row lies inside year 1 in its own offset but before it
    // once moved to UTC.
    QTest::newRow("instant of 1e15 ms") << garageWith(created, R"("createdAt":1000000000000000)") << damagedGarages;
    QTest::newRow("instant of 9e18 ms") << garageWith(created, R"("createdAt":9000000000000000000)") << damagedGarages;
    QTest::newRow("instant in year 10000")
        << garageWith(created, R"("createdAt":253402300800000)") << damagedGarages;
    QTest::newRow("instant before year 1")
        << garageWith(created, R"("createdAt":-62135596800001)") << damagedGarages;
    QTest::newRow("instant as text, before year 1 in UTC")
        << garageWith(created, R"("createdAt":"0001-01-01T00:30:00+01:00")") << damagedGarages;
    // An empty id is refused as damage to the garages table, not skipped as a single row.
    QTest::newRow("empty id") << garageWith(R"("id":"g1")", R"("id":"")") << damagedGarages;
}

// Besides the message, every row must leave the single vehicle in place, take no safety copy and
// release the busy flag.
void TestSyncMerge::refusesBeforeWriting()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, message);
    SyncDevice device;
    device.put(device.db->vehicles(), sampleVehicle("v1", at(0)));
    QCOMPARE(failureText(device.sync.mergeRecordsText(text)), message);
    QCOMPARE(device.rows(device.db->vehicles()).size(), size_t(1));
    QVERIFY(device.backups().isEmpty());
    QVERIFY(!device.busy.isBusy());
}

// Older formats and schemas are accepted, as are whole numbers written as 6.0 or 6e0.
void TestSyncMerge::acceptsOlderAndCurrentVersions_data()
{
    QTest::addColumn<QByteArray>("formatVersion");
    QTest::addColumn<QByteArray>("schemaVersion");
    QTest::newRow("6 and 15") << QByteArray("6") << QByteArray("15");
    QTest::newRow("format 1") << QByteArray("1") << QByteArray("15");
    QTest::newRow("schema 3") << QByteArray("6") << QByteArray("3");
    // JSON keeps no difference between 6 and 6.0: both are the whole number six.
    QTest::newRow("6.0") << QByteArray("6.0") << QByteArray("15");
    QTest::newRow("6e0 and 15.0") << QByteArray("6e0") << QByteArray("15.0");
}

void TestSyncMerge::acceptsOlderAndCurrentVersions()
{
    QFETCH(QByteArray, formatVersion);
    QFETCH(QByteArray, schemaVersion);
    SyncDevice device;
    const QByteArray garage = sampleGarage("g1", "Corner Garage", at(0)).toJsonText();
    const SyncSummary summary = await(device.sync.mergeRecordsText(
        documentWithHeader(formatVersion, schemaVersion, R"({"garages":[)" + garage + "]}")));
    // The one garage in the document must actually be added, so a version that is accepted in name
    // but then ignored would fail here.
    QCOMPARE(tableNamed(summary, "Garages").added, 1);
    QCOMPARE(device.rows(device.db->garages()).size(), size_t(1));
}

// The first second of year 1 and the last second of year 9999 are both accepted, and both survive
// the round trip unchanged, as the whole-row comparison shows.
void TestSyncMerge::instantsOfTheYears1To9999Merge()
{
    SyncDevice device;
    Garage first = sampleGarage("g1", "First", QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC));
    Garage last = sampleGarage("g2", "Last", QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC));
    SyncTables in;
    in.garages = {first, last};
    const SyncSummary summary = await(device.sync.mergeRecordsText(documentOf(in)));
    QCOMPARE(tableNamed(summary, "Garages").added, 2);
    QCOMPARE(device.rows(device.db->garages()), (std::vector<Garage>{first, last}));
}

void TestSyncMerge::missingTableCountsNothing()
{
    SyncDevice device;
    const QByteArray garage = sampleGarage("g1", "Corner Garage", at(0)).toJsonText();
    const SyncSummary summary =
        await(device.sync.mergeRecordsText(documentWithHeader("6", "15", R"({"garages":[)" + garage + "]}")));
    // A summary always holds nine tables in a fixed order, even when the document has only
    // garages. Tables that are absent report all-zero counts.
    QCOMPARE(summary.tables.size(), 9);
    QStringList labels;
    for (const TableSummary &t : summary.tables)
        labels << t.label;
    QCOMPARE(labels, (QStringList{"Vehicles", "Garages", "Locations", "Service records", "Insurance policies",
                                  "Fuel and charging records", "Breakdown covers", "Photos", "Documents"}));
    const TableSummary &fuel = tableNamed(summary, "Fuel and charging records");
    QCOMPARE(fuel.added + fuel.updated + fuel.unchanged + fuel.skipped, 0);
    QCOMPARE(summary.totalChanges(), 1);
}

// Worked example: a holds v1, s1, f1 and g1, and b holds g2. Merging a into b makes 4 changes, and
// merging back into a makes 1, namely g2. After that, both devices hold equal rows.
void TestSyncMerge::twoDevicesEndTheSame()
{
    SyncDevice a;
    SyncDevice b;
    a.put(a.db->vehicles(), sampleVehicle("v1", at(0)));
    a.put(a.db->serviceRecords(), sampleService("s1", "v1", at(1)));
    a.put(a.db->fuelRecords(), sampleFuelRecord("f1", at(0), at(2)));
    a.put(a.db->garages(), sampleGarage("g1", "Corner Garage", at(3)));
    b.put(b.db->garages(), sampleGarage("g2", "Bridge Garage", at(4)));

    const QByteArray fromA = await(a.sync.buildExportJson());
    const SyncSummary first = await(b.sync.mergeRecordsText(fromA));
    QCOMPARE(first.totalChanges(), 4);
    QCOMPARE(await(a.sync.mergeRecordsText(await(b.sync.buildExportJson()))).totalChanges(), 1);
    QCOMPARE(a.rows(a.db->garages()), b.rows(b.db->garages()));
    QCOMPARE(a.rows(a.db->vehicles()), b.rows(b.db->vehicles()));
    QCOMPARE(a.rows(a.db->fuelRecords()), b.rows(b.db->fuelRecords()));

    // The same document again changes nothing.
    const SyncSummary again = await(b.sync.mergeRecordsText(fromA));
    QCOMPARE(again.totalChanges(), 0);
    for (const TableSummary &t : again.tables)
        QCOMPARE(t.added + t.updated, 0);
    // The third merge of the same document leaves v1 counted as unchanged, not updated.
    QCOMPARE(tableNamed(again, "Vehicles").unchanged, 1);

    // Bundles carry the photo and document files both ways.
    a.put(a.db->vehiclePhotos(), samplePhoto("pa", "v1", "from-a.jpg", at(5)));
    writeFile(a.photoPath("from-a.jpg"), pictureFor("from-a.jpg", 3));
    b.put(b.db->vehicleDocuments(), sampleDocument("db", "v1", "from-b.pdf", at(6)));
    writeFile(b.documentPath("from-b.pdf"), "scanned on b");
    await(a.sync.buildBundle(a.dir.filePath("a.peld")));
    // Each bundle copies exactly one file, the file the other side lacks. Rows and file contents
    // then match on both sides.
    QCOMPARE(await(b.sync.mergeFromFile(a.dir.filePath("a.peld"))).filesCopied, 1);
    await(b.sync.buildBundle(b.dir.filePath("b.peld")));
    QCOMPARE(await(a.sync.mergeFromFile(b.dir.filePath("b.peld"))).filesCopied, 1);
    QCOMPARE(a.rows(a.db->vehiclePhotos()), b.rows(b.db->vehiclePhotos()));
    QCOMPARE(a.rows(a.db->vehicleDocuments()), b.rows(b.db->vehicleDocuments()));
    QCOMPARE(readFile(b.photoPath("from-a.jpg")), pictureFor("from-a.jpg", 3));
    QCOMPARE(readFile(a.documentPath("from-b.pdf")), QByteArray("scanned on b"));
}

// Conflicts are decided by update stamp. The test expects a stamp newer by only part of a second
// to lose, as if stamps were compared to the whole second, and among duplicate ids in one document
// the first of equal stamps to be kept.
void TestSyncMerge::duplicateIdsAndSubSecondStamps()
{
    SyncDevice device;
    Garage local = sampleGarage("g1", "Local", at(10));
    device.put(device.db->garages(), local);

    SyncTables in;
    Garage subSecond = sampleGarage("g1", "Sub-second newer", at(10).addMSecs(900));
    in.garages.push_back(subSecond);
    Garage first = sampleGarage("g2", "First", at(5));
    Garage sameSecond = sampleGarage("g2", "Same second", at(5).addMSecs(500));
    Garage later = sampleGarage("g2", "Later", at(6));
    Garage older = sampleGarage("g2", "Older", at(1));
    in.garages.insert(in.garages.end(), {first, sameSecond, later, older});
    in.garages.push_back(sampleGarage("g3", "Kept first", at(7)));
    in.garages.push_back(sampleGarage("g3", "Same stamp", at(7)));

    const SyncSummary summary = await(device.sync.mergeRecordsText(documentOf(in)));
    const TableSummary &garages = tableNamed(summary, "Garages");
    // g2 and g3 are added and g1 stays unchanged. g2 ends as "Later", whose stamp is a full second
    // past the others, while "Older" and the same-second duplicate are dropped.
    QCOMPARE(garages.added, 2);
    QCOMPARE(garages.updated, 0);
    QCOMPARE(garages.unchanged, 1);
    const std::vector<Garage> rows = device.rows(device.db->garages());
    QCOMPARE(rows.size(), size_t(3));
    QCOMPARE(rows[0].name, QStringLiteral("Local"));
    QCOMPARE(rows[1].name, QStringLiteral("Later"));
    QCOMPARE(rows[2].name, QStringLiteral("Kept first"));
}

// The vehicles' id index with two entries swapped on its page: the lookup of the
// vehicle's id misses its row, and a merged edit of it would add a second row under the
// same id. Nothing is merged, and the owner is told why.
void TestSyncMerge::anIndexOutOfOrderNeverGetsASecondRowUnderAnId()
{
    // The records file is built and closed first, so its index can be damaged on disk before the
    // device under test opens it.
    QTemporaryDir home;
    Vehicle stored = sampleVehicle("v2", at(0));
    {
        SyncDevice before(home.path());
        for (const char *id : {"v1", "v3"})
            before.put(before.db->vehicles(), sampleVehicle(id, at(0)));
        before.put(before.db->vehicles(), stored);
        await(before.db->close());
    }
    const QString file = AppDatabase::liveFilePath(AppPaths::under(home.path()));
    // swapIndexEntries returns error text on failure and nothing on success. QVERIFY2 prints that
    // text if the swap could not be made.
    const std::optional<QString> swapped = swapIndexEntries(file, QStringLiteral("sqlite_autoindex_vehicles_1"), 1, 2);
    QVERIFY2(!swapped, qPrintable(swapped.value_or(QString())));

    SyncDevice device(home.path());
    // Runs a one-value count query and reads its single cell as a 64-bit integer.
    const auto count = [&device](const char *sql) {
        return std::get<qint64>(await(device.db->rawSelect(QString::fromLatin1(sql))).first().at(0));
    };
    // The damage is real: the id is there, and a lookup by it misses it.
    QCOMPARE(count(R"(SELECT count(*) FROM "vehicles" NOT INDEXED WHERE "id" = 'v2')"), qint64(1));
    // NOT INDEXED forces a scan of the table, so the first count sees the row and this second one,
    // which uses the index, misses it.
    QCOMPARE(count(R"(SELECT count(*) FROM "vehicles" WHERE "id" = 'v2')"), qint64(0));

    SyncTables in;
    Vehicle edited = sampleVehicle("v2", at(30));
    edited.model = QStringLiteral("Edited elsewhere");
    in.vehicles.push_back(edited);
    in.garages.push_back(sampleGarage("g1", "New garage", at(30)));
    // The document also carries a new garage. The merge must refuse as a whole, not just skip the
    // vehicle.
    const QString message = failureText(device.sync.mergeRecordsText(documentOf(in)));
    QCOMPARE(message, QStringLiteral("Nothing was merged: the records file on this device is damaged (its index of "
                                     "vehicles misses rows it holds). Close PELD and open it again, which checks the "
                                     "file and says what can be done."));
    QCOMPARE(count(R"(SELECT count(*) FROM "vehicles" NOT INDEXED WHERE "id" = 'v2')"), qint64(1));
    QCOMPARE(count(R"(SELECT count(*) FROM "vehicles" NOT INDEXED)"), qint64(3));
    // No garage was written, so the refusal came before any row of any table was changed.
    QCOMPARE(count(R"(SELECT count(*) FROM "garages" NOT INDEXED)"), qint64(0));
    const std::vector<Vehicle> rows = await(device.db->select(device.db->vehicles()));
    QVERIFY(std::none_of(rows.begin(), rows.end(), [](const Vehicle &v) { return v.model == u"Edited elsewhere"; }));
    QVERIFY(!device.busy.isBusy());
}

// A child row needs a vehicle known on this device or arriving in the same document. A vehicle
// marked deleted still counts as known, while an unknown vehicle id makes the row skipped.
void TestSyncMerge::childRowsNeedAKnownVehicle()
{
    SyncDevice device;
    Vehicle deleted = sampleVehicle("v-deleted", at(0));
    deleted.deletedAt = at(1);
    device.put(device.db->vehicles(), deleted);

    SyncTables in;
    in.vehicles.push_back(sampleVehicle("v-new", at(0)));
    in.serviceRecords.push_back(sampleService("s-orphan", "v-nowhere", at(1)));
    in.serviceRecords.push_back(sampleService("s-new", "v-new", at(1)));
    in.serviceRecords.push_back(sampleService("s-deleted", "v-deleted", at(1)));
    FuelRecord orphanFuel = sampleFuelRecord("f1", at(0), at(1));
    orphanFuel.vehicleId = "v-nowhere";
    in.fuelRecords.push_back(orphanFuel);
    in.insurancePolicies.push_back([] {
        InsurancePolicyRecord p;
        p.id = "i1";
        p.vehicleId = "v-nowhere";
        p.company = "Harbour";
        p.policyNumber = "1";
        p.policyType = "Comprehensive";
        p.startDate = at(0);
        p.endDate = at(100);
        p.createdAt = at(0);
        p.updatedAt = at(0);
        return p;
    }());

    const SyncSummary summary = await(device.sync.mergeRecordsText(documentOf(in)));
    // s-new and s-deleted are added and s-orphan is skipped. The orphan fuel record and the orphan
    // insurance policy are each skipped as well.
    QCOMPARE(tableNamed(summary, "Service records").added, 2);
    QCOMPARE(tableNamed(summary, "Service records").skipped, 1);
    QCOMPARE(tableNamed(summary, "Fuel and charging records").skipped, 1);
    QCOMPARE(tableNamed(summary, "Insurance policies").skipped, 1);
    QCOMPARE(device.rows(device.db->serviceRecords()).size(), size_t(2));
    QVERIFY(device.rows(device.db->fuelRecords()).empty());
}

// Optional fields that were reset on a and stamped later must arrive as empty on b, replacing b's
// older values, not be left as they were because they are missing from the document.
void TestSyncMerge::clearedFieldArrivesCleared()
{
    SyncDevice a;
    SyncDevice b;
    Vehicle v = sampleVehicle("v1", at(0));
    v.variant = QStringLiteral("Titanium");
    v.vin = QStringLiteral("VIN123");
    a.put(a.db->vehicles(), v);
    b.put(b.db->vehicles(), v);
    v.variant.reset();
    v.vin.reset();
    v.updatedAt = at(60);
    a.put(a.db->vehicles(), v);

    const SyncSummary summary = await(b.sync.mergeRecordsText(await(a.sync.buildExportJson())));
    QCOMPARE(tableNamed(summary, "Vehicles").updated, 1);
    const Vehicle merged = b.rows(b.db->vehicles()).front();
    QCOMPARE(merged.variant, std::optional<QString>());
    QCOMPARE(merged.vin, std::optional<QString>());
    QCOMPARE(merged, v);
}

// Incoming deletions carry later stamps and so mark rows as deleted. Files are removed only when
// no live row still names them.
void TestSyncMerge::deletionsTravelAndRemoveFiles()
{
    SyncDevice device;
    device.put(device.db->vehicles(), sampleVehicle("v1", at(0)));
    device.put(device.db->vehiclePhotos(), samplePhoto("p1", "v1", "a.jpg", at(0)));
    device.put(device.db->vehiclePhotos(), samplePhoto("p2", "v1", "kept.jpg", at(0)));
    device.put(device.db->vehiclePhotos(), samplePhoto("p3", "v1", "kept.jpg", at(0)));
    device.put(device.db->vehicleDocuments(), sampleDocument("d1", "v1", "d.pdf", at(0)));
    writeFile(device.photoPath("a.jpg"), "a");
    writeFile(device.photoPath("kept.jpg"), "k");
    writeFile(device.documentPath("d.pdf"), "d");
    // A local edit after the other device's export stays.
    Garage localEdit = sampleGarage("g1", "Edited here", at(50));
    device.put(device.db->garages(), localEdit);

    SyncTables in;
    Vehicle deletedVehicle = sampleVehicle("v1", at(0));
    deletedVehicle.updatedAt = at(30);
    deletedVehicle.deletedAt = at(30);
    in.vehicles.push_back(deletedVehicle);
    for (const char *id : {"p1", "p2"}) {
        VehiclePhoto gone = samplePhoto(id, "v1", id == QByteArray("p1") ? "a.jpg" : "kept.jpg", at(0));
        gone.updatedAt = at(30);
        gone.deletedAt = at(30);
        in.vehiclePhotos.push_back(gone);
    }
    VehicleDocument goneDocument = sampleDocument("d1", "v1", "d.pdf", at(0));
    goneDocument.updatedAt = at(30);
    goneDocument.deletedAt = at(30);
    in.vehicleDocuments.push_back(goneDocument);
    // The incoming garage is older than the local edit at(50), so the local name must stay.
    in.garages.push_back(sampleGarage("g1", "Older there", at(20)));

    const SyncSummary summary = await(device.sync.mergeRecordsText(documentOf(in)));
    QVERIFY(device.rows(device.db->vehicles()).front().deletedAt.has_value());
    QCOMPARE(device.rows(device.db->garages()).front().name, QStringLiteral("Edited here"));
    // p1 and p2 count as updated because they became deleted rows, not removed ones.
    QCOMPARE(tableNamed(summary, "Photos").updated, 2);
    // kept.jpg is still shown by p3, which is live.
    QCOMPARE(summary.filesRemoved, 2);
    QVERIFY(!QFile::exists(device.photoPath("a.jpg")));
    QVERIFY(QFile::exists(device.photoPath("kept.jpg")));
    QVERIFY(!QFile::exists(device.documentPath("d.pdf")));
}

// mergeRecordsText brings no files, so a photo row is added only when its file is already on this
// device. A name that points outside the photo folder is skipped.
void TestSyncMerge::livePhotoWithoutItsFileIsSkipped()
{
    SyncDevice device;
    device.put(device.db->vehicles(), sampleVehicle("v1", at(0)));
    writeFile(device.photoPath("here.jpg"), "h");
    SyncTables in;
    in.vehiclePhotos.push_back(samplePhoto("p1", "v1", "nowhere.jpg", at(0)));
    in.vehiclePhotos.push_back(samplePhoto("p2", "v1", "here.jpg", at(0)));
    in.vehiclePhotos.push_back(samplePhoto("p3", "v1", "../escape.jpg", at(0)));
    const SyncSummary summary = await(device.sync.mergeRecordsText(documentOf(in)));
    // p2 is added, while p1, whose file is missing, and p3, whose path leads outside, are skipped.
    QCOMPARE(tableNamed(summary, "Photos").added, 1);
    QCOMPARE(tableNamed(summary, "Photos").skipped, 2);
    QCOMPARE(summary.filesCopied, 0);
    QCOMPARE(device.rows(device.db->vehiclePhotos()).size(), size_t(1));
}

// The photo is copied before the document copy fails. The test expects the whole merge to be
// undone, so even the already copied new.jpg is gone and the vehicle keeps its old model.
void TestSyncMerge::faultMidMergeLeavesRowsAndFiles()
{
    SyncDevice a;
    SyncDevice b;
    a.put(a.db->vehicles(), sampleVehicle("v1", at(0)));
    a.put(a.db->vehiclePhotos(), samplePhoto("p1", "v1", "new.jpg", at(1)));
    a.put(a.db->vehicleDocuments(), sampleDocument("d1", "v1", "blocked.pdf", at(1)));
    writeFile(a.photoPath("new.jpg"), pictureFor("new.jpg", 4));
    writeFile(a.documentPath("blocked.pdf"), "document bytes");
    const QString bundle = a.dir.filePath("out.peld");
    await(a.sync.buildBundle(bundle));

    Vehicle local = sampleVehicle("v1", at(0));
    local.model = QStringLiteral("Old model");
    b.put(b.db->vehicles(), local);
    // The document's target is taken by a folder: its copy fails after the photo's.
    QVERIFY(QDir().mkpath(b.documentPath("blocked.pdf")));

    // The sync file is sound: the owner is told that this device could not take it.
    const QString message = failureText(b.sync.mergeFromFile(bundle));
    QVERIFY2(message.startsWith(QStringLiteral("Nothing was merged: PELD could not write to this device's disk (")),
             qPrintable(message));
    QCOMPARE(b.rows(b.db->vehicles()), std::vector<Vehicle>{local});
    QVERIFY(b.rows(b.db->vehiclePhotos()).empty());
    QVERIFY(b.rows(b.db->vehicleDocuments()).empty());
    QVERIFY(!QFile::exists(b.photoPath("new.jpg")));
    QVERIFY(QDir(b.folders.photos).entryList(QDir::Files).isEmpty());
    // Hidden entries are listed too, so no leftover part file of the failed copy may remain.
    QCOMPARE(QDir(b.folders.documents).entryList(QDir::Files | QDir::Hidden), QStringList());
    QVERIFY(!b.busy.isBusy());

    // Once the obstacle is gone the same file merges whole.
    QVERIFY(QDir(b.documentPath("blocked.pdf")).removeRecursively());
    // The same bundle succeeds once the folder is removed, which shows the failure left no state
    // that blocks a retry.
    const SyncSummary summary = await(b.sync.mergeFromFile(bundle));
    QCOMPARE(summary.filesCopied, 2);
    QCOMPARE(readFile(b.photoPath("new.jpg")), pictureFor("new.jpg", 4));
    QCOMPARE(readFile(b.documentPath("blocked.pdf")), QByteArray("document bytes"));
}

// Names a store can make are usable. Device names, colons, direction overrides, control or
// invisible characters, double dots and question marks are not.
void TestSyncMerge::storedNameRule_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("usable");
    QTest::newRow("a stored name") << "0b6f7f5e-3c55-4f27-9d4b-1b2c3d4e5f60.jpg" << true;
    QTest::newRow("a sample photo's name") << "0b6f7f5e-3c55-4f27-9d4b-1b2c3d4e5f60-2.png" << true;
    QTest::newRow("a device name") << "CON.jpg" << false;
    QTest::newRow("a device name before spaces") << "aux .jpg" << false;
    QTest::newRow("a colon") << "a:b.jpg" << false;
    QTest::newRow("a right-to-left override") << QString::fromUtf8("photo\u202egpj.jpg") << false;
    QTest::newRow("a line feed") << "a\nb.jpg" << false;
    QTest::newRow("two dots") << "a..jpg" << false;
    QTest::newRow("a zero-width space") << QString::fromUtf8("a\u200b.jpg") << false;
    QTest::newRow("a question mark") << "a?.jpg" << false;
}

void TestSyncMerge::storedNameRule()
{
    QFETCH(QString, name);
    QFETCH(bool, usable);
    // The photo store...
    RepositoryFixture store;
    const std::unique_ptr<PhotoService> photos =
        await(PhotoService::createIn(store.repo, store.dir.filePath(QStringLiteral("photos"))));
    VehiclePhoto photo = samplePhoto("p1", "v1", name, at(0));
    // The store's own check and the merge must agree on each name.
    QCOMPARE(photos->fileFor(photo).has_value(), usable);

    // ...and the merge of a bundle that holds the row and its file.
    SyncDevice device;
    device.put(device.db->vehicles(), sampleVehicle("v1", at(0)));
    SyncTables in;
    in.vehiclePhotos.push_back(photo);
    // The bundle is put together by hand so that it can carry names the real export would never
    // write.
    const QByteArray bytes = BundleBytes()
                                 .entry("sync.json", documentOf(in))
                                 .entry("photos/" + name.toUtf8(), pictureFor(name))
                                 .end()
                                 .bytes();
    const QString path = device.dir.filePath("in.peld");
    writeFile(path, bytes);
    const SyncSummary summary = await(device.sync.mergeFromFile(path));
    QCOMPARE(tableNamed(summary, "Photos").added, usable ? 1 : 0);
    QCOMPARE(tableNamed(summary, "Photos").skipped, usable ? 0 : 1);
    QCOMPARE(summary.filesCopied, usable ? 1 : 0);
    QCOMPARE(device.rows(device.db->vehiclePhotos()).size(), size_t(usable ? 1 : 0));
    // An unusable name leaves no file behind, not even a copy that was later taken back.
    QCOMPARE(entriesIn(device.folders.photos), usable ? QStringList{name} : QStringList());
}

// Worked counts: of four photos, one is added, one is not a picture and two have no file, giving 3
// skipped. The missing document adds 1 to documentsMissing, and only the one added photo counts as
// a change.
void TestSyncMerge::aPhotoThatIsNoPictureAndMissingFilesAreCounted()
{
    SyncDevice device;
    device.put(device.db->vehicles(), sampleVehicle("v1", at(0)));
    SyncTables in;
    in.vehiclePhotos.push_back(samplePhoto("p1", "v1", "real.jpg", at(0)));
    in.vehiclePhotos.push_back(samplePhoto("p2", "v1", "text.jpg", at(0)));
    in.vehiclePhotos.push_back(samplePhoto("p3", "v1", "gone1.jpg", at(0)));
    in.vehiclePhotos.push_back(samplePhoto("p4", "v1", "gone2.png", at(0)));
    in.vehicleDocuments.push_back(sampleDocument("d1", "v1", "gone.pdf", at(0)));
    const QByteArray bytes = BundleBytes()
                                 .entry("sync.json", documentOf(in))
                                 .entry("photos/real.jpg", pictureFor("real.jpg"))
                                 .entry("photos/text.jpg", "this is not a picture")
                                 .end()
                                 .bytes();
    const QString path = device.dir.filePath("in.peld");
    writeFile(path, bytes);
    const SyncSummary summary = await(device.sync.mergeFromFile(path));
    // The text named as a photo is refused as an add refuses it; no file of it stays.
    QCOMPARE(tableNamed(summary, "Photos").added, 1);
    QCOMPARE(tableNamed(summary, "Photos").skipped, 3);
    QCOMPARE(summary.notPictures, 1);
    QCOMPARE(summary.photosMissing, 2);
    QCOMPARE(summary.documentsMissing, 1);
    QCOMPARE(summary.filesCopied, 1);
    QCOMPARE(summary.totalChanges(), 1);
    QCOMPARE(entriesIn(device.folders.photos), QStringList{"real.jpg"});
    QCOMPARE(device.rows(device.db->vehiclePhotos()).size(), size_t(1));
    const QStringList lines = sync_texts::summaryLines(summary);
    QVERIFY(lines.contains("2 photos were missing from the sync file"));
    QVERIFY(lines.contains("1 document was missing from the sync file"));
    QVERIFY(lines.contains("1 photo was not a picture and was left out"));
}

// The callback throws on the second file copy, which ends the merge. The files this merge copied
// are then taken back, except a copy that a local row already names.
void TestSyncMerge::aFailedMergeTakesBackTheFilesItCopied()
{
    SyncDevice a;
    const QString bundle = bundleOfThreeFiles(a);
    SyncDevice b;
    // What a copy stopped part-way left behind, and one still being written.
    writeFile(b.photoPath("stopped.jpg.part"), "half");
    writeFile(b.documentPath("stopped.pdf.part"), "half");
    // A live PartFile stands for a copy still being written. The test expects its part file to
    // survive the cleanup, while the stale part files written before it are cleared.
    const PartFile writing(b.photoPath("writing.jpg"));
    writeFile(writing.path(), "in progress");
    // A photo of this device whose file arrives by the merge: it stays with its row.
    b.put(b.db->vehicles(), sampleVehicle("v1", at(0)));
    b.put(b.db->vehiclePhotos(), samplePhoto("p2", "v1", "second.jpg", at(0)));

    int copies = 0;
    b.sync.setAfterFileCopied([&copies](const QString &) {
        if (++copies == 2)
            throw std::runtime_error("stopped after two copies");
    });
    // The exception from the callback reaches the caller as the merge's failure text, unchanged.
    QCOMPARE(failureText(b.sync.mergeFromFile(bundle)), QStringLiteral("stopped after two copies"));
    QCOMPARE(copies, 2);
    // Its local row still names second.jpg, copied in before the failure: it stays.
    QCOMPARE(entriesIn(b.folders.photos), (QStringList{"second.jpg", "writing.jpg.part"}));
    QCOMPARE(entriesIn(b.folders.documents), QStringList());
    QCOMPARE(readFile(b.photoPath("second.jpg")), pictureFor("second.jpg", 2));
    // Only the local row is left, so none of the bundle's rows were written.
    QCOMPARE(b.rows(b.db->vehiclePhotos()).size(), size_t(1));
}

// A real kill can't be faked inside one process, so the merge runs in a child process started from
// this same test binary with the --merge-and-hold switch.
void TestSyncMerge::aKilledMergeIsClearedByTheNext()
{
    QTemporaryDir home;
    SyncDevice a;
    const QString bundle = bundleOfThreeFiles(a);
    {
        SyncDevice b{home.path()};
        b.put(b.db->vehicles(), sampleVehicle("v1", at(0)));
        b.put(b.db->vehiclePhotos(), samplePhoto("p9", "v1", "mine.jpg", at(0)));
        writeFile(b.photoPath("mine.jpg"), "mine");
        // Closing the database before the child opens the same home folder keeps the two processes
        // from holding the records file at once.
        await(b.db->close());
    }

    // Killed once its merge has copied its first file in.
    QProcess merger;
    merger.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--merge-and-hold"), home.path(), bundle});
    QVERIFY2(merger.waitForStarted(60000), qPrintable(merger.errorString()));
    QByteArray out;
    const QDeadlineTimer deadline(120000);
    // Output is polled in steps of 500 ms until "holding" appears, the child exits or 120 s pass.
    // This bounds how long the test can hang.
    while (!out.contains("holding") && merger.state() == QProcess::Running && !deadline.hasExpired()) {
        merger.waitForReadyRead(500);
        out += merger.readAllStandardOutput();
    }
    // On failure the child's stderr is shown, which is where its own errors go.
    QVERIFY2(out.contains("holding"), merger.readAllStandardError().constData());
    merger.kill();
    QVERIFY(merger.waitForFinished(60000));

    SyncDevice b{home.path()};
    // What the kill left: a file no row names and the list that says the merge copied it;
    // then a copy stopped part-way elsewhere.
    QCOMPARE(entriesIn(b.folders.photos), (QStringList{".merge-copies", "first.jpg", "mine.jpg"}));
    QCOMPARE(b.rows(b.db->vehiclePhotos()).size(), size_t(1));
    writeFile(b.documentPath("stopped.pdf.part"), "half");

    // The next merge, of a document that names no files, clears it all.
    SyncTables nothing;
    nothing.vehicles.push_back(sampleVehicle("v1", at(0)));
    // Even a merge that copies no files clears what the killed merge left. It removes first.jpg,
    // the list and the stale part file, but keeps mine.jpg, which row p9 names.
    await(b.sync.mergeRecordsText(documentOf(nothing)));
    QCOMPARE(entriesIn(b.folders.photos), QStringList{"mine.jpg"});
    QCOMPARE(entriesIn(b.folders.documents), QStringList());
    QCOMPARE(b.rows(b.db->vehiclePhotos()).size(), size_t(1));

    // And the bundle itself now merges whole.
    const SyncSummary summary = await(b.sync.mergeFromFile(bundle));
    // All three files now copy, so the earlier cleanup left nothing that looks as if it were
    // already present.
    QCOMPARE(summary.filesCopied, 3);
    QCOMPARE(entriesIn(b.folders.photos), (QStringList{"first.jpg", "mine.jpg", "second.jpg"}));
}

// Each merge first writes a safety copy of the records into the backups folder, readable by no one
// but the owner.
void TestSyncMerge::safetyCopies()
{
    SyncDevice device;
    device.put(device.db->garages(), sampleGarage("g1", "Before", at(0)));
    const QByteArray empty = documentOf({});
    const SyncSummary first = await(device.sync.mergeRecordsText(empty));
    QVERIFY(first.backupPath.has_value());
    QVERIFY(first.backupPath->startsWith(device.folders.backups));
    QVERIFY(readFile(*first.backupPath).contains("\"name\":\"Before\""));
    // The records of the owner, for the owner alone.
    QCOMPARE(othersRights(*first.backupPath), QFileDevice::Permissions());
    QCOMPARE(othersRights(device.folders.backups), QFileDevice::Permissions());
    // A second merge in the same minute keeps the first copy.
    const SyncSummary second = await(device.sync.mergeRecordsText(empty));
    // Two merges in the same minute must get different paths, so the second copy does not
    // overwrite the first.
    QVERIFY(second.backupPath != first.backupPath);
    QCOMPARE(device.backups().size(), 2);

    // Other copies in the folder are none of the merge's business.
    writeFile(device.folders.backups + "/before-upgrade-v3-to-v15-20200101-000000.sqlite", "old");
    for (int i = 0; i < 6; ++i) {
        // Advancing the clock by 61 s puts each merge in a new minute. After eight merges in all,
        // only five import copies are kept and the oldest, the first, is deleted.
        device.clock.advanceMs(61'000);
        await(device.sync.mergeRecordsText(empty));
    }
    const QStringList names = device.backups();
    QCOMPARE(names.filter("before-import-").size(), 5);
    // A copy whose name doesn't start with "before-import-" is never counted or pruned.
    QVERIFY(names.contains("before-upgrade-v3-to-v15-20200101-000000.sqlite"));
    QVERIFY(!QFile::exists(*first.backupPath));
}

void TestSyncMerge::safetyCopiesToKeep()
{
    // Worked order: newest stamp first. Within one stamp, the numeric suffix counts downwards, so
    // -10 comes before -2, then the name with no suffix. A text sort would put -2 before -10. Five
    // are kept, the oldest import copy drops out, and the upgrade copy is not listed at all.
    const QStringList names{"before-import-20260314-1200.json",   "before-import-20260314-1200-2.json",
                            "before-import-20260314-1200-10.json", "before-import-20260313-0900.json",
                            "before-import-20260315-0000.json",    "before-import-20260312-0900.json",
                            "before-upgrade-v3-to-v15-x.sqlite"};
    QCOMPARE(SyncService::safetyCopiesToKeep(names),
             (QStringList{"before-import-20260315-0000.json", "before-import-20260314-1200-10.json",
                          "before-import-20260314-1200-2.json", "before-import-20260314-1200.json",
                          "before-import-20260313-0900.json"}));
}

// A known type written loosely is mapped to its listed form, as "truck" becomes "HGV / Truck". An
// unknown type is added to the custom list and reported in newVehicleTypes, and the same goes for
// location types.
void TestSyncMerge::vehicleAndLocationTypes()
{
    SyncDevice device;
    SyncTables in;
    Vehicle truck = sampleVehicle("v1", at(0));
    truck.vehicleType = QStringLiteral("truck");
    Vehicle tractor = sampleVehicle("v2", at(0));
    tractor.vehicleType = QStringLiteral("Hovercraft");
    in.vehicles = {truck, tractor};
    StorageLocation barn;
    barn.id = "l1";
    barn.name = "Farm";
    barn.locationType = "Barn";
    barn.createdAt = at(0);
    barn.updatedAt = at(0);
    in.storageLocations.push_back(barn);

    const SyncSummary summary = await(device.sync.mergeRecordsText(documentOf(in)));
    QCOMPARE(summary.newVehicleTypes, QStringList{"Hovercraft"});
    QCOMPARE(device.vehicleTypes.custom(), QStringList{"Hovercraft"});
    QCOMPARE(device.locationTypes.custom(), QStringList{"Barn"});
    const std::vector<Vehicle> vehicles = device.rows(device.db->vehicles());
    QCOMPARE(vehicles[0].vehicleType, QStringLiteral("HGV / Truck"));

    // The other device's own lists come along too.
    SyncDevice other;
    // A false result from add is what these checks expect when the entry is accepted.
    QVERIFY(!other.vehicleTypes.add("Quad"));
    QVERIFY(!other.vehicleMakes.add("Zephyrcraft", QStringLiteral("Quad")));
    // The custom types and makes of the other device travel in its export and are added here.
    const SyncSummary lists = await(device.sync.mergeRecordsText(await(other.sync.buildExportJson())));
    QVERIFY(lists.newVehicleTypes.contains("Quad"));
    QCOMPARE(device.vehicleMakes.custom().size(), 1);
}

void TestSyncMerge::busyFlag()
{
    SyncDevice device;
    const QByteArray empty = documentOf({});
    {
        // While this guard is held, merges that are not given the guard must refuse straight away.
        SyncBusy::Guard held = device.busy.acquire();
        QCOMPARE(failureText(device.sync.mergeRecordsText(empty)), QStringLiteral("A sync is already running."));
        const QString path = device.dir.filePath("x.json");
        writeFile(path, empty);
        QCOMPARE(failureText(device.sync.mergeFromFile(path)), QStringLiteral("A sync is already running."));
        // The holder itself may merge.
        await(device.sync.mergeRecordsText(empty, held));
        QVERIFY(device.busy.isBusy());
    }
    QVERIFY(!device.busy.isBusy());
    // The guard returned by tryAcquire is a temporary that is destroyed at the end of this
    // statement. So the flag is free again on the next line.
    QVERIFY(device.busy.tryAcquire().has_value());
    QVERIFY(!device.busy.isBusy());
}

// One binary serves two roles. With exactly three arguments after the program name, and
// --merge-and-hold first, it runs as the merging child process. Otherwise it runs the tests.
int main(int argc, char **argv)
{
    // The application object is created before either branch, because the child's exec and the Qt
    // tests both need it.
    QCoreApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--merge-and-hold") == 0)
        return mergeAndHold(argv[2], argv[3]);
    TestSyncMerge test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_sync_merge.moc"
