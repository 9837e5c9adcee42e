#include "sync/bundle_format.h"
#include "sync/bundle_reader.h"
#include "sync/bundle_writer.h"
#include "sync/file_access_error.h"
#include "sync/sync_texts.h"
#include "support/full_disk.h"
#include "support/sync_fixture.h"
#include "support/test_pictures.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTest>

using namespace peld;
using namespace peld::test;

namespace {

const QString incomplete = BundleReader::incompleteText();

std::unique_ptr<BundleReader> readBytes(const QByteArray &bytes)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    return BundleReader::read(std::move(buffer));
}

QString openFailure(const QByteArray &bytes)
{
    try {
        readBytes(bytes);
    } catch (const BundleError &e) {
        return e.message();
    }
    return {};
}

QString mergeFailure(SyncDevice &device, const QString &path)
{
    try {
        await(device.sync.mergeFromFile(path), 60000);
    } catch (const std::exception &e) {
        return errorText(e);
    }
    return {};
}

} // namespace

class TestSyncBundle : public QObject {
    Q_OBJECT

private slots:
    void writerAndReaderAgree();
    void everyTruncationIsIncomplete();
    void damagedHeaders_data();
    void damagedHeaders();
    void documentSizeLimit();
    void exportCountsAndSkips();
    void failedExportLeavesOlderFile();
    void hostileEntryNamesAreNeverWritten();
    void mergeFromFileMessages_data();
    void mergeFromFileMessages();
    void bareDocumentImports();
    void nothingIsMergedWithoutTheSafetyCopyUnlessAsked();
    void aDiskThatFillsWhileCopyingSaysSoAndMergesNothing();
    void onlyARegularFileIsOpened_data();
    void onlyARegularFileIsOpened();
    void onlyUsableEntriesAreKept();
    void filesBeyondWhatRecordsCanNameAreRefused();
    void aLostFileOfAnUnchangedRowIsPutBack_data();
    void aLostFileOfAnUnchangedRowIsPutBack();
};

void TestSyncBundle::writerAndReaderAgree()
{
    QTemporaryDir dir;
    const QString source = dir.filePath("photo.jpg");
    QByteArray big(int(bundle::pieceBytes) * 2 + 17, '\0');
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(i * 7);
    writeFile(source, big);
    const QString path = dir.filePath("b.peld");
    BundleWriter writer(path);
    writer.addBytes("sync.json", "{}");
    QCOMPARE(writer.addFile("photos/photo.jpg", source), qint64(big.size()));
    writer.close();

    const std::unique_ptr<BundleReader> reader = BundleReader::open(path);
    QVERIFY(reader->contains("photos/photo.jpg"));
    QVERIFY(reader->contains("_end"));
    QCOMPARE(reader->readDocument(), QByteArray("{}"));
    const QString target = dir.filePath("copy.jpg");
    reader->extractTo("photos/photo.jpg", target);
    QCOMPARE(readFile(target), big);
    QVERIFY(!QFile::exists(target + ".part"));
    QVERIFY(looksLikeBundle(path));
    QVERIFY(!looksLikeBundle(source));
    try {
        reader->extractTo("photos/other.jpg", target);
        QFAIL("extracted a missing entry");
    } catch (const BundleError &e) {
        QCOMPARE(e.message(), QStringLiteral("That sync file is missing \"photos/other.jpg\"."));
    }
}

void TestSyncBundle::everyTruncationIsIncomplete()
{
    const QByteArray whole =
        BundleBytes().entry("sync.json", R"({"a":1})").entry("photos/p.jpg", "12345").end().bytes();
    QVERIFY(readBytes(whole)->contains("photos/p.jpg"));
    for (int length = 0; length < whole.size(); ++length) {
        const QString expected =
            length < 8 ? QStringLiteral("That file is not a PELD sync file.") : incomplete;
        QCOMPARE(openFailure(whole.left(length)), expected);
    }
}

void TestSyncBundle::damagedHeaders_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("opens");
    const QByteArray doc = R"({})";
    QTest::newRow("no _end") << BundleBytes().entry("sync.json", doc).bytes() << false;
    QTest::newRow("_end not last") << BundleBytes().end().entry("sync.json", doc).bytes() << true;
    QTest::newRow("name length 0") << BundleBytes().entry("sync.json", doc).raw(0, "", 0, "").end().bytes() << false;
    QTest::newRow("name length 1025")
        << BundleBytes().entry(QByteArray(1025, 'n'), "").end().bytes() << false;
    QTest::newRow("name length 1024") << BundleBytes().entry(QByteArray(1024, 'n'), "").end().bytes() << true;
    QTest::newRow("top bit of data length")
        << BundleBytes().raw(4, "x.js", quint64(1) << 63, "").end().bytes() << false;
    QTest::newRow("data length above what remains")
        << BundleBytes().raw(4, "x.js", std::numeric_limits<quint64>::max() >> 1, "ab").end().bytes() << false;
    QTest::newRow("bytes after _end that are no entry") << BundleBytes().end().bytes() + "xyz" << false;
    QTest::newRow("whole entry after _end") << BundleBytes().end().entry("later", "z").bytes() << true;
    QTest::newRow("bad magic") << QByteArray("PELDBND2") + BundleBytes().end().bytes().mid(8) << false;
}

void TestSyncBundle::damagedHeaders()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, opens);
    const QString failure = openFailure(bytes);
    QCOMPARE(failure.isEmpty(), opens);
    if (!opens && bytes.startsWith("PELDBND1"))
        QCOMPARE(failure, incomplete);
}

void TestSyncBundle::documentSizeLimit()
{
    for (const qint64 size : {bundle::maxDocumentBytes, bundle::maxDocumentBytes + 1}) {
        const std::unique_ptr<BundleReader> reader =
            readBytes(BundleBytes().entry("sync.json", QByteArray(size, ' ')).end().bytes());
        try {
            QCOMPARE(reader->readDocument().size(), size);
            QCOMPARE(size, bundle::maxDocumentBytes);
        } catch (const BundleError &e) {
            QCOMPARE(size, bundle::maxDocumentBytes + 1);
            QCOMPARE(e.message(), QStringLiteral("\"sync.json\" is too large."));
        }
    }
    QCOMPARE(readBytes(BundleBytes().end().bytes())->contains("sync.json"), false);
    try {
        readBytes(BundleBytes().end().bytes())->readDocument();
        QFAIL("read a document that is not there");
    } catch (const BundleError &e) {
        QCOMPARE(e.message(), QStringLiteral("That sync file is missing \"sync.json\"."));
    }
}

void TestSyncBundle::exportCountsAndSkips()
{
    SyncDevice device;
    device.put(device.db->vehicles(), sampleVehicle("v1", at(0)));
    device.put(device.db->vehiclePhotos(), samplePhoto("p1", "v1", "a.jpg", at(0)));
    device.put(device.db->vehiclePhotos(), samplePhoto("p2", "v1", "missing.jpg", at(0)));
    device.put(device.db->vehiclePhotos(), samplePhoto("p3", "v1", "../../etc.jpg", at(0)));
    VehiclePhoto deleted = samplePhoto("p4", "v1", "deleted.jpg", at(0));
    deleted.deletedAt = at(1);
    device.put(device.db->vehiclePhotos(), deleted);
    device.put(device.db->vehicleDocuments(), sampleDocument("d1", "v1", "d.pdf", at(0)));
    writeFile(device.photoPath("a.jpg"), "12345");
    writeFile(device.photoPath("deleted.jpg"), "gone");
    writeFile(device.documentPath("d.pdf"), "123");

    const QString path = device.dir.filePath("out.peld");
    const BundleExportResult result = await(device.sync.buildBundle(path));
    QCOMPARE(result.photos, 1);
    QCOMPARE(result.documents, 1);
    QCOMPARE(result.missing, 1);
    QCOMPARE(result.bytes, qint64(8));
    QVERIFY(!device.busy.isBusy());
    QCOMPARE(othersRights(path), QFileDevice::Permissions()); // from its first byte to the last

    const std::unique_ptr<BundleReader> reader = BundleReader::open(path);
    QStringList names = reader->entries().keys();
    names.sort();
    QCOMPARE(names, (QStringList{"_end", "documents/d.pdf", "photos/a.jpg", "sync.json"}));
    QCOMPARE(reader->readDocument(), await(device.sync.buildExportJson()));

    // Nothing but the document: the magic, two headers and the document.
    SyncDevice empty;
    const QString emptyPath = empty.dir.filePath("empty.peld");
    const BundleExportResult none = await(empty.sync.buildBundle(emptyPath));
    QCOMPARE(none.photos + none.documents + none.missing, 0);
    QCOMPARE(none.bytes, qint64(0));
    const QByteArray document = await(empty.sync.buildExportJson());
    QCOMPARE(QFileInfo(emptyPath).size(), qint64(8 + (4 + 9 + 8) + document.size() + (4 + 4 + 8)));
}

void TestSyncBundle::failedExportLeavesOlderFile()
{
#ifndef Q_OS_LINUX
    QSKIP("needs a file whose reading fails");
#endif
    SyncDevice device;
    device.put(device.db->vehicles(), sampleVehicle("v1", at(0)));
    device.put(device.db->vehiclePhotos(), samplePhoto("p1", "v1", "unreadable.jpg", at(0)));
    QVERIFY(QDir().mkpath(device.folders.photos));
    // A file that opens but whose first read fails.
    QVERIFY(QFile::link("/proc/self/mem", device.photoPath("unreadable.jpg")));
    const QString path = device.dir.filePath("out.peld");
    writeFile(path, "older export");

    bool failed = false;
    try {
        await(device.sync.buildBundle(path));
    } catch (const std::exception &) {
        failed = true;
    }
    QVERIFY(failed);
    QCOMPARE(readFile(path), QByteArray("older export"));
    QCOMPARE(QDir(device.dir.path()).entryList({"out.peld*"}, QDir::Files), QStringList{"out.peld"});
    QVERIFY(!device.busy.isBusy());
}

void TestSyncBundle::hostileEntryNamesAreNeverWritten()
{
    SyncDevice device;
    const QString outside = device.dir.filePath("x.jpg");
    SyncTables tables;
    tables.vehicles.push_back(sampleVehicle("v1", at(0)));
    const QStringList hostile{"../x.jpg", device.dir.filePath("abs.jpg"), QString("a") + QChar(0) + ".jpg",
                              "..\\x.jpg", ".hidden.jpg"};
    int n = 0;
    for (const QString &name : hostile)
        tables.vehiclePhotos.push_back(samplePhoto(QString("p%1").arg(n++), "v1", name, at(0)));
    tables.vehiclePhotos.push_back(samplePhoto("ok", "v1", "fine.jpg", at(0)));

    BundleBytes bytes;
    bytes.entry("sync.json", sync_document::write(tables, {}, at(0)));
    for (const QString &name : hostile)
        bytes.entry("photos/" + name.toUtf8(), "evil");
    bytes.entry("photos/../x.jpg", "evil").entry("/abs.jpg", "evil").entry("photos/fine.jpg", test::pictureFor("fine.jpg")).end();
    const QString path = device.dir.filePath("hostile.peld");
    writeFile(path, bytes.bytes());

    const SyncSummary summary = await(device.sync.mergeFromFile(path));
    QCOMPARE(summary.filesCopied, 1);
    QCOMPARE(device.rows(device.db->vehiclePhotos()).size(), size_t(1));
    QCOMPARE(QDir(device.folders.photos).entryList(QDir::Files | QDir::Hidden), QStringList{"fine.jpg"});
    QVERIFY(!QFile::exists(outside));
    QVERIFY(!QFile::exists(device.dir.filePath("abs.jpg")));
    QDirIterator it(device.dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        QVERIFY2(readFile(file) != "evil", qPrintable(file));
    }
}

void TestSyncBundle::mergeFromFileMessages_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    const QString notSync = QStringLiteral("That file is not a PELD sync file.");
    QTest::newRow("short") << QByteArray("PELD") << notSync;
    QTest::newRow("other bytes") << QByteArray("hello, world") << notSync;
    QTest::newRow("cut bundle") << BundleBytes().entry("sync.json", "{}").bytes().chopped(1) << incomplete;
    QTest::newRow("no document") << BundleBytes().end().bytes()
                                 << QStringLiteral("That sync file is missing \"sync.json\".");
    QTest::newRow("document not utf-8") << BundleBytes().entry("sync.json", "{\"a\":\"\xff\"}").end().bytes() << notSync;
    QTest::newRow("bare file not utf-8") << QByteArray("{\"format\":\"\xc3\"}") << QStringLiteral("That file could not be read.");
}

void TestSyncBundle::mergeFromFileMessages()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    SyncDevice device;
    const QString path = device.dir.filePath("in.peld");
    writeFile(path, bytes);
    QCOMPARE(mergeFailure(device, path), message);
    QVERIFY(device.backups().isEmpty());
    QVERIFY(!device.busy.isBusy());
    QCOMPARE(mergeFailure(device, device.dir.filePath("nowhere.peld")), QStringLiteral("That file could not be read."));
}

void TestSyncBundle::bareDocumentImports()
{
    SyncDevice a;
    SyncDevice b;
    a.put(a.db->vehicles(), sampleVehicle("v1", at(0)));
    a.put(a.db->vehiclePhotos(), samplePhoto("p1", "v1", "a.jpg", at(0)));
    writeFile(a.photoPath("a.jpg"), "a");
    const QString path = b.dir.filePath("records.json");
    writeFile(path, await(a.sync.buildExportJson()));
    const SyncSummary summary = await(b.sync.mergeFromFile(path));
    QCOMPARE(summary.tables[0].added, 1);
    // Its photo has no file here and none came with it.
    QCOMPARE(summary.tables[7].skipped, 1);
    QCOMPARE(summary.filesCopied, 0);
}

void TestSyncBundle::nothingIsMergedWithoutTheSafetyCopyUnlessAsked()
{
    SyncDevice a;
    SyncDevice b;
    const QString path = bundleOfOneVehicle(a);
    writeFile(b.folders.backups, "in the way");
    try {
        await(b.sync.mergeFromFile(path), 60000);
        QFAIL("merged without the safety copy");
    } catch (const SafetyCopyFailed &e) {
        QVERIFY2(e.reason().startsWith(QStringLiteral("the folder %1 could not be created (")
                                           .arg(QDir::toNativeSeparators(b.folders.backups))),
                 qPrintable(e.reason()));
        QCOMPARE(e.message(), QStringLiteral("PELD could not save a backup of this device's data before the merge: "
                                             "%1.")
                                  .arg(e.reason()));
    }
    QVERIFY(b.rows(b.db->vehicles()).empty());
    QVERIFY(!b.busy.isBusy());
    // Told to go on, it merges without one.
    const SyncSummary summary = await(b.sync.mergeFromFile(path, SyncService::SafetyCopy::optional), 60000);
    QCOMPARE(summary.tables[0].added, 1);
    QVERIFY(!summary.backupPath);
}

void TestSyncBundle::aDiskThatFillsWhileCopyingSaysSoAndMergesNothing()
{
    SyncDevice a;
    SyncDevice b;
    test::FullDisk disk(test::FullDisk::Kind::fullFileSystem, b.folders.photos);
    if (const std::optional<QString> why = disk.unavailable())
        QSKIP(qPrintable(*why));
    a.put(a.db->vehicles(), sampleVehicle("v1", at(0)));
    a.put(a.db->vehiclePhotos(), samplePhoto("p1", "v1", "a.bmp", at(0)));
    QDir().mkpath(a.folders.photos);
    QImage picture(300, 300, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QVERIFY(picture.save(a.photoPath("a.bmp"), "BMP"));
    const QString path = a.dir.filePath("from-a.peld");
    await(a.sync.buildBundle(path));

    disk.fill(4096);
    const QString said = mergeFailure(b, path);
    disk.release();
    QCOMPARE(said, QStringLiteral("Nothing was merged: PELD could not write to this device's disk (%1).")
                       .arg(disk.reason()));
    QVERIFY(b.rows(b.db->vehicles()).empty());
    QVERIFY(QDir(b.folders.photos).entryList(QDir::Files).isEmpty());
}

void TestSyncBundle::onlyARegularFileIsOpened_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("named pipe") << "pipe";
    QTest::newRow("link to a named pipe") << "link";
    QTest::newRow("device") << "device";
    QTest::newRow("folder") << "folder";
}

void TestSyncBundle::onlyARegularFileIsOpened()
{
    QFETCH(QString, kind);
    SyncDevice device;
    const QString pipe = device.dir.filePath("sync.peld");
    QString path = pipe;
    if (kind == "pipe" || kind == "link")
        QCOMPARE(QProcess::execute("mkfifo", {pipe}), 0);
    if (kind == "link") {
        path = device.dir.filePath("link.peld");
        QVERIFY(QFile::link(pipe, path));
    } else if (kind == "device") {
        path = "/dev/zero";
    } else if (kind == "folder") {
        QVERIFY(QDir().mkpath(path));
    }
    // Nothing writes to the pipe: a test that hangs here has found the fault.
    QCOMPARE(mergeFailure(device, path), QStringLiteral("That file could not be read."));
    QVERIFY(!device.busy.isBusy());
    QVERIFY(device.backups().isEmpty());
    try {
        looksLikeBundle(path);
        QFAIL("opened what is not a regular file");
    } catch (const FileAccessError &) {
    }
}

void TestSyncBundle::onlyUsableEntriesAreKept()
{
    BundleBytes bytes;
    bytes.entry("sync.json", "{}");
    // Many small entries the bundle can make no use of, and a few it can.
    const QList<QByteArray> unusable{"x", "other/a.jpg", "photos/", "photos/../a.jpg", "photos/CON.jpg",
                                     "photos/a.pdf", "documents/a.exe", "documents/.hidden.pdf", "photos/a:b.jpg",
                                     "Photos/a.jpg"};
    for (int i = 0; i < 20000; ++i)
        bytes.entry(unusable[i % unusable.size()] + (i % 7 == 0 ? QByteArray() : QByteArray::number(i)), "");
    bytes.entry("photos/a.jpg", "12").entry("documents/b.pdf", "345").entry("photos/a.jpg", "6789").end();
    const std::unique_ptr<BundleReader> reader = readBytes(bytes.bytes());
    QStringList names = reader->entries().keys();
    names.sort();
    QCOMPARE(names, (QStringList{"_end", "documents/b.pdf", "photos/a.jpg", "sync.json"}));
    // The last of a name counts.
    QCOMPARE(reader->entries().value("photos/a.jpg").length, qint64(4));
    QCOMPARE(reader->readDocument(), QByteArray("{}"));
}

void TestSyncBundle::filesBeyondWhatRecordsCanNameAreRefused()
{
    const auto bundleOf = [](int files, bool sameName) {
        BundleBytes bytes;
        bytes.entry("sync.json", "{}");
        for (int i = 0; i < files; ++i)
            bytes.entry("photos/" + QByteArray::number(sameName ? 0 : i) + ".jpg", "");
        return bytes.end().bytes();
    };
    // The reader's failure, or nothing when it opens.
    const auto failure = [](const QByteArray &bytes, qint64 limit) {
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(bytes);
        buffer->open(QIODevice::ReadOnly);
        try {
            BundleReader::read(std::move(buffer), limit);
        } catch (const BundleError &e) {
            return e.message();
        }
        return QString();
    };
    QCOMPARE(failure(bundleOf(10, false), 10), QString());
    QCOMPARE(failure(bundleOf(11, false), 10), incomplete);
    // Entries of one name are kept once, and count once.
    QCOMPARE(failure(bundleOf(1000, true), 10), QString());
}

void TestSyncBundle::aLostFileOfAnUnchangedRowIsPutBack_data()
{
    QTest::addColumn<QByteArray>("photoBytes");
    QTest::addColumn<int>("copied");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("detail");
    QTest::newRow("picture") << test::pictureFor("a.jpg") << 2
                             << "Records already up to date - put back 2 lost files on this device." << QString();
    // The check any photo the merge brings in must pass; the owner is told which failed it.
    QTest::newRow("not a picture") << QByteArray("no picture at all") << 1
                                   << "Records already up to date - put back 1 lost file on this device."
                                   << "1 lost photo was not put back: its copy in the sync file is not a picture";
}

void TestSyncBundle::aLostFileOfAnUnchangedRowIsPutBack()
{
    QFETCH(QByteArray, photoBytes);
    QFETCH(int, copied);
    QFETCH(QString, outcome);
    QFETCH(QString, detail);
    // This device has lost both files; its rows are the same as those of the bundle.
    SyncDevice b;
    b.put(b.db->vehicles(), sampleVehicle("v1", at(0)));
    b.put(b.db->vehiclePhotos(), samplePhoto("p1", "v1", "a.jpg", at(0)));
    b.put(b.db->vehicleDocuments(), sampleDocument("d1", "v1", "d.pdf", at(0)));
    SyncTables tables;
    tables.vehicles.push_back(sampleVehicle("v1", at(0)));
    tables.vehiclePhotos.push_back(samplePhoto("p1", "v1", "a.jpg", at(0)));
    tables.vehicleDocuments.push_back(sampleDocument("d1", "v1", "d.pdf", at(0)));
    BundleBytes bytes;
    bytes.entry("sync.json", sync_document::write(tables, {}, at(0)))
        .entry("photos/a.jpg", photoBytes)
        .entry("documents/d.pdf", "%PDF-1.4 document")
        .end();
    const QString path = b.dir.filePath("from-a.peld");
    writeFile(path, bytes.bytes());

    const SyncSummary summary = await(b.sync.mergeFromFile(path));
    QCOMPARE(summary.totalChanges(), 0);
    QCOMPARE(summary.tables[7].unchanged, 1);
    QCOMPARE(summary.tables[8].unchanged, 1);
    QCOMPARE(summary.filesCopied, copied);
    QCOMPARE(readFile(b.documentPath("d.pdf")), QByteArray("%PDF-1.4 document"));
    QCOMPARE(QFile::exists(b.photoPath("a.jpg")), copied == 2);
    if (copied == 2)
        QCOMPARE(readFile(b.photoPath("a.jpg")), photoBytes);
    QCOMPARE(QDir(b.folders.photos).entryList(QDir::Files | QDir::Hidden).size(), copied - 1);
    QCOMPARE(summary.filesRestored, copied);
    QCOMPARE(sync_texts::mergedText(summary), outcome);
    const QStringList lines = sync_texts::summaryLines(summary);
    QCOMPARE(lines.contains(detail), !detail.isEmpty());
    QVERIFY(!lines.contains("1 photo was not a picture and was left out"));
}

QTEST_GUILESS_MAIN(TestSyncBundle)
#include "tst_sync_bundle.moc"
