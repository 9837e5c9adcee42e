#include "sync/incoming_text_limits.h"
#include "sync/sync_texts.h"

#include "support/sync_fixture.h"
#include "support/test_pictures.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace peld;
using namespace peld::test;

namespace {

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray patterned(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xff);
    return bytes;
}

void resizeFile(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.resize(size))
        qFatal("cannot resize a test file");
}

// The row of `id` in one table of `tables` (tablesIn), or an empty object.
QJsonObject rowOf(const QJsonObject &tables, const char *table, const QString &id)
{
    for (const QJsonValue &row : tables.value(QLatin1StringView(table)).toArray()) {
        if (row.toObject().value("id").toString() == id)
            return row.toObject();
    }
    return {};
}

void setRow(QJsonObject &tables, const char *table, const QString &id, const QJsonObject &replacement)
{
    QJsonArray rows;
    for (const QJsonValue &row : tables.value(QLatin1StringView(table)).toArray()) {
        if (row.toObject().value("id").toString() != id)
            rows.append(row);
        else if (!replacement.isEmpty())
            rows.append(replacement);
    }
    tables.insert(QLatin1StringView(table), rows);
}

} // namespace

// A sync file is trusted no further than PELD's own records: files that are emptied or
// cut short here are put back from it, and texts longer than PELD keeps are cut or left
// out, with a line that names the record.
class TestSyncFileBounds : public QObject {
    Q_OBJECT

private slots:
    void aDamagedFileHereIsPutBackFromTheBundle_data()
    {
        QTest::addColumn<qint64>("photoKept");    // bytes left of the photo here; -1 untouched
        QTest::addColumn<qint64>("documentKept"); // the same of the document; -2 grown by a byte
        QTest::addColumn<int>("copied");
        QTest::newRow("both emptied") << qint64(0) << qint64(0) << 2;
        QTest::newRow("both cut short") << qint64(200) << qint64(2500) << 2;
        QTest::newRow("the photo removed") << qint64(-3) << qint64(-1) << 1;
        QTest::newRow("whole") << qint64(-1) << qint64(-1) << 0;
        QTest::newRow("a copy here longer than the bundle's stays") << qint64(-1) << qint64(-2) << 0;
    }
    void aDamagedFileHereIsPutBackFromTheBundle()
    {
        QFETCH(qint64, photoKept);
        QFETCH(qint64, documentKept);
        QFETCH(int, copied);
        SyncDevice a;
        SyncDevice b;
        const QByteArray photo = pictureBytes("jpeg", Qt::red, {64, 32});
        const QByteArray document = patterned(5000);
        a.put(a.db->vehicles(), sampleVehicle("v1", at(0)));
        a.put(a.db->vehiclePhotos(), samplePhoto("pa", "v1", "p.jpg", at(1)));
        a.put(a.db->vehicleDocuments(), sampleDocument("da", "v1", "d.pdf", at(2)));
        writeFile(a.photoPath("p.jpg"), photo);
        writeFile(a.documentPath("d.pdf"), document);
        const QString path = a.dir.filePath("a.peld");
        await(a.sync.buildBundle(path));
        QCOMPARE(await(b.sync.mergeFromFile(path)).filesCopied, 2);

        if (photoKept >= 0)
            resizeFile(b.photoPath("p.jpg"), photoKept);
        if (photoKept == -3)
            QVERIFY(QFile::remove(b.photoPath("p.jpg")));
        if (documentKept >= 0)
            resizeFile(b.documentPath("d.pdf"), documentKept);
        if (documentKept == -2)
            resizeFile(b.documentPath("d.pdf"), document.size() + 1);
        const QJsonObject before = tablesOf(b);

        const SyncSummary again = await(b.sync.mergeFromFile(path));
        QCOMPARE(again.filesCopied, copied);
        QCOMPARE(again.totalChanges(), 0);
        QCOMPARE(contentOf(b.photoPath("p.jpg")), photo);
        QCOMPARE(contentOf(b.documentPath("d.pdf")).left(document.size()), document);
        QCOMPARE(contentOf(b.documentPath("d.pdf")).size(), documentKept == -2 ? document.size() + 1 : document.size());
        QCOMPARE(QDir(b.folders.photos).entryList(QDir::Files | QDir::Hidden), QStringList{"p.jpg"});
        QCOMPARE(tablesOf(b), before);
    }

    // A bundle whose copy of a photo is no picture never takes the place of the one here,
    // however damaged.
    void aDamagedPhotoStaysWhenTheBundlesCopyIsNoPicture()
    {
        SyncDevice a;
        SyncDevice b;
        a.put(a.db->vehicles(), sampleVehicle("v1", at(0)));
        a.put(a.db->vehiclePhotos(), samplePhoto("pa", "v1", "p.jpg", at(1)));
        writeFile(a.photoPath("p.jpg"), pictureBytes("jpeg", Qt::red, {64, 32}));
        const QString path = a.dir.filePath("a.peld");
        await(a.sync.buildBundle(path));
        await(b.sync.mergeFromFile(path));
        const QByteArray cut = contentOf(b.photoPath("p.jpg")).left(100);
        resizeFile(b.photoPath("p.jpg"), 100);
        writeFile(a.photoPath("p.jpg"), patterned(4000));
        // The row itself changed on the other device: the change comes in all the same.
        VehiclePhoto marked = samplePhoto("pa", "v1", "p.jpg", at(10));
        marked.isMain = true;
        a.put(a.db->vehiclePhotos(), marked);
        await(a.sync.buildBundle(path));

        const SyncSummary again = await(b.sync.mergeFromFile(path));
        QCOMPARE(again.filesCopied, 0);
        QCOMPARE(again.notPictures, 0);
        QCOMPARE(again.tables.at(7).label, QStringLiteral("Photos"));
        QCOMPARE(again.tables.at(7).updated, 1);
        QCOMPARE(again.tables.at(7).skipped, 0);
        QCOMPARE(b.rows(b.db->vehiclePhotos()).at(0).isMain, true);
        QCOMPARE(contentOf(b.photoPath("p.jpg")), cut);
        QCOMPARE(QDir(b.folders.photos).entryList(QDir::Files | QDir::Hidden), QStringList{"p.jpg"});
    }

    // Texts past the lengths PELD keeps are cut to them, a row whose id is longer than
    // any PELD makes is left out, and the details say so by name; everything else of the
    // merge is as it would be.
    void textsLongerThanPeldKeepsAreCutOrLeftOut()
    {
        SyncDevice a;
        SyncDevice b;
        Vehicle huge = sampleVehicle("v1", at(0));
        huge.registration = QStringLiteral("AB12 CDE");
        huge.model = QString(8 * 1024 * 1024, u'm');
        a.put(a.db->vehicles(), huge);
        a.put(a.db->vehicles(), sampleVehicle("v2", at(1)));
        Garage garage = sampleGarage("g1", QStringLiteral("Smith's"), at(2));
        garage.notes = QString(50000, u'n');
        a.put(a.db->garages(), garage);
        // Cut before a pair of UTF-16 code units, never between them.
        Garage pair = sampleGarage("g2", QString(254, u'x') + QStringLiteral("\U0001F697 garage"), at(3));
        a.put(a.db->garages(), pair);
        const QString longId(IncomingTextLimits::maxIdChars + 1, u's');
        a.put(a.db->serviceRecords(), sampleService(longId, "v2", at(4)));
        a.put(a.db->serviceRecords(), sampleService("s2", "v2", at(5)));
        const QString path = a.dir.filePath("a.peld");
        await(a.sync.buildBundle(path));

        const SyncSummary summary = await(b.sync.mergeFromFile(path));

        QJsonObject expected = tablesOf(a);
        QJsonObject v1 = rowOf(expected, "vehicles", "v1");
        v1.insert("model", QString(IncomingTextLimits::maxLineChars, u'm'));
        setRow(expected, "vehicles", "v1", v1);
        QJsonObject g1 = rowOf(expected, "garages", "g1");
        g1.insert("notes", QString(IncomingTextLimits::maxNotesChars, u'n'));
        setRow(expected, "garages", "g1", g1);
        QJsonObject g2 = rowOf(expected, "garages", "g2");
        g2.insert("name", QString(254, u'x'));
        setRow(expected, "garages", "g2", g2);
        setRow(expected, "serviceRecords", longId, {});
        QCOMPARE(tablesOf(b), expected);

        QCOMPARE(summary.recordNotes,
                 (QStringList{QStringLiteral("Vehicle \"AB12 CDE\": model cut to 255 characters"),
                              QStringLiteral("Service record of 1 Feb 2026 was left out: its id is longer than any PELD "
                                             "makes"),
                              QStringLiteral("Garage \"Smith's\": notes cut to 10000 characters"),
                              QStringLiteral("Garage \"") + QString(37, u'x')
                                  + QStringLiteral("...\": name cut to 255 characters")}));
        const QStringList lines = sync_texts::summaryLines(summary);
        QVERIFY(lines.contains(QStringLiteral("Service records: 1 added, 0 updated, 0 unchanged, 1 skipped")));
        QVERIFY(lines.contains(QStringLiteral("Vehicles: 2 added, 0 updated, 0 unchanged")));
        for (const QString &note : summary.recordNotes)
            QVERIFY(lines.contains(note));

        // A second merge of the same file changes nothing and says the same.
        const SyncSummary again = await(b.sync.mergeFromFile(path));
        QCOMPARE(again.totalChanges(), 0);
        QCOMPARE(again.recordNotes, summary.recordNotes);
        QCOMPARE(tablesOf(b), expected);
    }

    // A photo whose file name is longer than any store gives is left out and named, as
    // other records left out are, whatever length past the stores' it has.
    void aPhotoNameTooLongIsLeftOutAndNamed_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("201 characters") << 201;
        QTest::newRow("255 characters") << 255;
        QTest::newRow("256 characters") << 256;
        QTest::newRow("200 characters, kept") << 200;
    }
    void aPhotoNameTooLongIsLeftOutAndNamed()
    {
        QFETCH(int, length);
        SyncDevice a;
        SyncDevice b;
        a.put(a.db->vehicles(), sampleVehicle("v1", at(0)));
        const QString name = QString(length - 4, u'p') + QStringLiteral(".jpg");
        a.put(a.db->vehiclePhotos(), samplePhoto("pa", "v1", name, at(1)));
        const bool kept = length <= 200;
        if (kept)
            writeFile(a.photoPath(name), pictureFor(name));
        const QString path = a.dir.filePath("a.peld");
        await(a.sync.buildBundle(path));

        const SyncSummary summary = await(b.sync.mergeFromFile(path));
        const QString note = QStringLiteral("Photo \"") + QString(37, u'p')
                             + QStringLiteral("...\" was left out: its file name is longer than any PELD makes");
        QCOMPARE(summary.recordNotes, kept ? QStringList() : QStringList{note});
        const QStringList lines = sync_texts::summaryLines(summary);
        if (!kept) {
            QVERIFY(lines.contains(note));
            QVERIFY(lines.contains(QStringLiteral("Photos: 0 added, 0 updated, 0 unchanged, 1 skipped")));
        }
        QCOMPARE(b.rows(b.db->vehicles()).size(), size_t(1));
        QCOMPARE(b.rows(b.db->vehiclePhotos()).size(), kept ? size_t(1) : size_t(0));
    }

    // Many records cut tell twenty of them and count the rest.
    void manyCutRecordsAreCounted()
    {
        SyncDevice a;
        SyncDevice b;
        for (int i = 0; i < 25; ++i) {
            Garage garage = sampleGarage(QStringLiteral("g%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("G"), at(i));
            garage.phone = QString(300, u'1');
            a.put(a.db->garages(), garage);
        }
        const QString path = a.dir.filePath("a.peld");
        await(a.sync.buildBundle(path));
        const SyncSummary summary = await(b.sync.mergeFromFile(path));
        QCOMPARE(summary.recordNotes.size(), 21);
        QCOMPARE(summary.recordNotes.first(), QStringLiteral("Garage \"G\": phone cut to 255 characters"));
        QCOMPARE(summary.recordNotes.last(), QStringLiteral("5 more records were cut or left out the same way"));
        QCOMPARE(b.rows(b.db->garages()).size(), size_t(25));
    }
};

QTEST_GUILESS_MAIN(TestSyncFileBounds)
#include "tst_sync_file_bounds.moc"
