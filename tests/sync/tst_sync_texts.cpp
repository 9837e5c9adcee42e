#include "sync/sync_texts.h"

#include <QTest>

using namespace peld;

class TestSyncTexts : public QObject {
    Q_OBJECT

private slots:
    void describeExport_data();
    void describeExport();
    void mergedText_data();
    void mergedText();
    void summaryLines();
};

void TestSyncTexts::describeExport_data()
{
    QTest::addColumn<int>("photos");
    QTest::addColumn<int>("documents");
    QTest::addColumn<int>("missing");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing") << 0 << 0 << 0 << qint64(0) << "0 photos, 0 documents, 0 KB";
    QTest::newRow("singular") << 1 << 1 << 1 << qint64(512) << "1 photo, 1 document, 1 KB, 1 listed file not found on this device";
    QTest::newRow("just below a MB") << 2 << 0 << 3 << qint64(1048575) << "2 photos, 0 documents, 1024 KB, 3 listed files not found on this device";
    QTest::newRow("one MB") << 2 << 3 << 0 << qint64(1048576) << "2 photos, 3 documents, 1.0 MB";
    QTest::newRow("half a KB down") << 0 << 0 << 0 << qint64(511) << "0 photos, 0 documents, 0 KB";
    QTest::newRow("MB rounding") << 0 << 0 << 0 << qint64(1048576 * 2.25) << "0 photos, 0 documents, 2.3 MB";
}

void TestSyncTexts::describeExport()
{
    QFETCH(int, photos);
    QFETCH(int, documents);
    QFETCH(int, missing);
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(sync_texts::describeExport({photos, documents, missing, bytes}), text);
}

void TestSyncTexts::mergedText_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << 0 << "Already up to date - nothing to change.";
    QTest::newRow("one") << 1 << "Merged 1 change into this device.";
    QTest::newRow("many") << 12 << "Merged 12 changes into this device.";
}

void TestSyncTexts::mergedText()
{
    QFETCH(int, total);
    QFETCH(QString, text);
    QCOMPARE(sync_texts::mergedText(total), text);
    SyncSummary summary;
    summary.tables = {{"Vehicles", total, 0, 0, 0}};
    QCOMPARE(sync_texts::mergedText(summary), text);
    // Files put back are said too, with or without record changes.
    summary.filesRestored = 1;
    QCOMPARE(sync_texts::mergedText(summary),
             total == 0 ? QStringLiteral("Records already up to date - put back 1 lost file on this device.")
                        : text.chopped(1) + QStringLiteral(" and put back 1 lost file."));
}

void TestSyncTexts::summaryLines()
{
    SyncSummary summary;
    summary.tables = {{"Vehicles", 1, 2, 3, 0}, {"Photos", 0, 0, 1, 2}};
    QCOMPARE(sync_texts::summaryLines(summary),
             (QStringList{"Vehicles: 1 added, 2 updated, 3 unchanged", "Photos: 0 added, 0 updated, 1 unchanged, 2 skipped"}));
    summary.filesRemoved = 1;
    summary.newVehicleTypes = {"Tractor", "Quad"};
    const QStringList lines = sync_texts::summaryLines(summary);
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[2], QStringLiteral("Files: 0 copied to this device, 1 removed (deleted on the other device)"));
    QCOMPARE(lines[3], QStringLiteral("New vehicle types added: Tractor, Quad"));
}

QTEST_GUILESS_MAIN(TestSyncTexts)
#include "tst_sync_texts.moc"
