// What the owner is told when an export or a sync file finds no room: the system's own
// reason, and the file that stood at the chosen place is left as it was.

#include "sync/bundle_writer.h"
#include "sync/export_run.h"
#include "sync/file_access_error.h"

#include "support/full_disk.h"
#include "support/sync_fixture.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace peld;
using peld::test::await;

class TestWritesOnAFullDisk : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void anExportSaysWhyItCouldNotBeWritten_data();
    void anExportSaysWhyItCouldNotBeWritten();
    void aSyncFileSaysWhyItCouldNotBeWritten_data();
    void aSyncFileSaysWhyItCouldNotBeWritten();
    void aMergeTheRecordsFileHasNoRoomForMergesNothing();
};

void TestWritesOnAFullDisk::anExportSaysWhyItCouldNotBeWritten_data() { test::FullDisk::addKindRows(); }

void TestWritesOnAFullDisk::anExportSaysWhyItCouldNotBeWritten()
{
    QFETCH(int, kind);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("usb stick"));
    test::FullDisk disk(test::FullDisk::Kind(kind), folder);
    if (const std::optional<QString> why = disk.unavailable())
        QSKIP(qPrintable(*why));
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("PELD-fuel-20260102.csv"));
    {
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("an earlier export");
    }

    // A little room is left: the export is cut short, then the disk is full.
    const QString csv = QStringLiteral("Registration,Date\r\n") + QStringLiteral("AB12 CDE,2026-01-02\r\n").repeated(4000);
    QString said;
    disk.fill(16384);
    try {
        writeExportFile(path, exportBytes(csv, true));
    } catch (const UserError &e) {
        said = e.message();
    }
    disk.release();
    QCOMPARE(said, QStringLiteral("The file could not be written (%1).").arg(disk.reason()));
    QCOMPARE(test::readFile(path), QByteArray("an earlier export"));
}

void TestWritesOnAFullDisk::aSyncFileSaysWhyItCouldNotBeWritten_data() { test::FullDisk::addKindRows(); }

void TestWritesOnAFullDisk::aSyncFileSaysWhyItCouldNotBeWritten()
{
    QFETCH(int, kind);
    QTemporaryDir dir;
    const QString photo = dir.filePath(QStringLiteral("photo.jpg"));
    {
        QFile f(photo);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(300000, 'p'));
    }
    const QString folder = dir.filePath(QStringLiteral("usb stick"));
    test::FullDisk disk(test::FullDisk::Kind(kind), folder);
    if (const std::optional<QString> why = disk.unavailable())
        QSKIP(qPrintable(*why));
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("PELD-sync.peldsync"));

    QString said;
    disk.fill(16384);
    try {
        BundleWriter writer(path);
        writer.addBytes(QStringLiteral("sync.json"), QByteArray("{}"));
        writer.addFile(QStringLiteral("photos/photo.jpg"), photo);
        writer.close();
    } catch (const FileAccessError &e) {
        said = e.message();
    }
    disk.release();
    QCOMPARE(said, QStringLiteral("Could not write %1: %2").arg(path, disk.reason()));
    QVERIFY(!QFileInfo::exists(path));
    // Nothing of the unfinished file is left beside it.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// The disk fills while the merge writes its rows: the engine's own write fails, and the
// owner is told as when a copied file finds no room.
void TestWritesOnAFullDisk::aMergeTheRecordsFileHasNoRoomForMergesNothing()
{
    QTemporaryDir dir;
    const QString bundle = dir.filePath(QStringLiteral("from the other device.peld"));
    {
        test::SyncDevice other;
        for (int i = 0; i < 400; ++i) {
            Vehicle v = test::sampleVehicle(QStringLiteral("v%1").arg(i), test::at(0));
            v.model = QString(200, u'm');
            other.put(other.db->vehicles(), v);
        }
        await(other.sync.buildBundle(bundle));
    }
    const QString folder = dir.filePath(QStringLiteral("this device"));
    test::FullDisk disk(test::FullDisk::Kind::fullFileSystem, folder, 2 * 1024 * 1024);
    if (const std::optional<QString> why = disk.unavailable())
        QSKIP(qPrintable(*why));
    test::SyncDevice here(folder);
    const Vehicle local = test::sampleVehicle(QStringLiteral("here"), test::at(0));
    here.put(here.db->vehicles(), local);

    disk.fill(4096);
    QString said;
    try {
        await(here.sync.mergeFromFile(bundle));
    } catch (const std::exception &e) {
        said = errorText(e);
    }
    disk.release();
    QCOMPARE(said, QStringLiteral("Nothing was merged: PELD could not write to this device's disk (database or disk is "
                                  "full)."));
    QCOMPARE(here.rows(here.db->vehicles()), std::vector<Vehicle>{local});
    QVERIFY(!here.busy.isBusy());
}

QTEST_GUILESS_MAIN(TestWritesOnAFullDisk)
#include "tst_writes_on_a_full_disk.moc"
