#include "store/app_database.h"
#include "store/db_safety.h"
#include "support/await.h"
#include "support/old_database_file.h"
#include "support/test_files.h"
#include "support/fixed_clock.h"
#include "support/full_disk.h"

#include "core/clock.h"
#include "core/errors.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <SQLiteCpp/SQLiteCpp.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

using namespace peld;
using peld::test::await;
using peld::test::readFile;
using peld::test::sqliteHeader;
using peld::test::markerOf;
using peld::test::writeDatabaseFile;
using peld::test::writeFile;
using peld::test::letOthersRead;
using peld::test::othersRights;

namespace {

// A database at `path` of `version` whose marker says "as committed", with about a
// megabyte of rows, so that a long write spills pages into the file before it commits.
void writeDatabaseWithRows(const QString &path, quint32 version)
{
    writeDatabaseFile(path, version, QStringLiteral("as committed"));
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
    db.exec("CREATE TABLE rows (n INTEGER, pad TEXT)");
    db.exec("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 3000) "
            "INSERT INTO rows SELECT n, printf('%0300d', n) FROM c");
}

// The marker, the number of rows and their total length of a database that opens and
// passes the integrity check; nothing otherwise.
std::optional<QString> contentOf(const QString &path)
{
    try {
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
        if (db.execAndGet("PRAGMA integrity_check").getString() != "ok")
            return std::nullopt;
        return QString::fromStdString(
            db.execAndGet("SELECT (SELECT text FROM marker) || '|' || count(*) || '|' || sum(length(pad)) FROM rows")
                .getString());
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

const QString kCommitted = QStringLiteral("as committed|3000|900000");

// This program started again as a writer of `path` (see main): "journal" holds a long
// transaction open, "log" commits a change into the write-ahead log and never
// checkpoints it. It prints "holding" once the write is where it should be, then waits
// to be killed.
int runWriter(const char *mode, const char *path)
{
    SQLite::Database db(path, SQLite::OPEN_READWRITE);
    if (std::strcmp(mode, "journal") == 0) {
        db.exec("PRAGMA cache_size = 10");
        db.exec("BEGIN");
        db.exec("UPDATE marker SET text = 'half written'");
        db.exec("UPDATE rows SET pad = pad || 'changed'");
        db.exec("INSERT INTO rows SELECT n + 3000, pad FROM rows");
    } else {
        db.exec("PRAGMA journal_mode = WAL");
        db.exec("PRAGMA wal_autocheckpoint = 0");
        db.exec("UPDATE marker SET text = 'in the log'");
    }
    std::puts("holding");
    std::fflush(stdout);
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

// A version-9 file with many service records naming garages, so that its upgrade writes
// for a while.
void writeOldDatabaseWithGarages(const QString &path)
{
    test::OldDatabaseFile file(path, test::OldLayout{9, {}, {}, {}});
    file.insertVehicle(QStringLiteral("v1"), 1700000000000);
    file.db().exec("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 60000) "
                   "INSERT INTO service_records (id, vehicle_id, date, garage, created_at, updated_at) "
                   "SELECT 's' || n, 'v1', 1700000000000, 'Garage ' || (n % 500), 1700000000000, 1700000000000 FROM c");
}

// This program started again to upgrade `path` as start-up does, until it is killed.
int runUpgrade(const char *path)
{
    auto db = AppDatabase::sampleAt(QString::fromLocal8Bit(path), SystemClock::instance());
    test::await(db->rawSelect(QStringLiteral("SELECT 1")));
    return 0;
}

// Starts a writer of `path` and kills it in the middle of its write, as a crash would.
void killWriterMidWrite(const QString &path, const QString &mode)
{
    QProcess writer;
    writer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--writer"), mode, path});
    QVERIFY2(writer.waitForStarted(60000), qPrintable(writer.errorString()));
    QByteArray out;
    const QDeadlineTimer deadline(120000);
    while (!out.contains("holding") && writer.state() == QProcess::Running && !deadline.hasExpired()) {
        writer.waitForReadyRead(500);
        out += writer.readAllStandardOutput();
    }
    QVERIFY2(out.contains("holding"), writer.readAllStandardError().constData());
    writer.kill();
    QVERIFY(writer.waitForFinished(60000));
}

} // namespace

class TestDbSafety : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void readVersion_data();
    void readVersion();
    void backupName();
    void prune_data();
    void prune();
    void noDatabaseMeansNoCopy();
    void copiesOnlyOlderVersions_data();
    void copiesOnlyOlderVersions();
    void copyPrunesToThreeAndClearsLeftovers();
    void copyReplacesAnEarlierCopyOfTheSameName();
    void copyBesideAHotJournalHoldsTheCommittedData();
    void copyBesideALogHoldsTheLoggedData();
    void copyAfterAnUpgradeKilledHalfwayHoldsTheOldFile_data();
    void copyAfterAnUpgradeKilledHalfwayHoldsTheOldFile();
    void repeatedCrashedStartsKeepOnlyGoodCopies();
    void aCopyThatDoesNotOpenIsNotKeptAndPrunesNothing();
    void aCopyThatFindsNoRoomSaysWhy_data();
    void aCopyThatFindsNoRoomSaysWhy();
    void restoreReplacesTheLiveFileAndItsCompanions();
    void restoreOverAHotJournalLeavesAnIntactFile();
    void restoreThatCannotCopyLeavesTheLiveFileAlone_data();
    void restoreThatCannotCopyLeavesTheLiveFileAlone();
    void restoreWithoutAnyLiveFile();
    void newestEarlierCopy_data();
    void newestEarlierCopy();
    void restoreKeepingDamagedKeepsTheLiveFileAndItsCompanions();
    void everyCopyIsTheOwnersAlone();

private:
    std::unique_ptr<QTemporaryDir> home_;
    AppPaths paths_ = AppPaths::under(QString());
    std::unique_ptr<DbSafety> safety_;
    QString live() const { return QDir(paths_.documents()).filePath(QStringLiteral("tessaly.sqlite")); }
    QString backups() const { return QDir(paths_.documents()).filePath(QStringLiteral("PELD/backups")); }
};

void TestDbSafety::init()
{
    home_ = std::make_unique<QTemporaryDir>();
    paths_ = AppPaths::under(home_->path());
    safety_ = std::make_unique<DbSafety>(paths_);
}

void TestDbSafety::readVersion_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<qint64>("version"); // -1: nothing
    QTest::newRow("short file") << sqliteHeader(3).left(63) << qint64(-1);
    QTest::newRow("64 bytes is enough") << sqliteHeader(3).left(64) << qint64(3);
    QByteArray wrong = sqliteHeader(3);
    wrong[15] = 'x';
    QTest::newRow("wrong header") << wrong << qint64(-1);
    QTest::newRow("text file") << QByteArray(200, 'a') << qint64(-1);
    QTest::newRow("0") << sqliteHeader(0) << qint64(0);
    QTest::newRow("1") << sqliteHeader(1) << qint64(1);
    QTest::newRow("14") << sqliteHeader(14) << qint64(14);
    QTest::newRow("15") << sqliteHeader(15) << qint64(15);
    QTest::newRow("16") << sqliteHeader(16) << qint64(16);
    QTest::newRow("top bit set") << sqliteHeader(0x80000001u) << qint64(2147483649LL);
}

void TestDbSafety::readVersion()
{
    QFETCH(QByteArray, content);
    QFETCH(qint64, version);
    writeFile(live(), content);
    const auto read = DbSafety::readVersion(live());
    QCOMPARE(read.value_or(-1), version);
    QVERIFY(!DbSafety::readVersion(live() + QStringLiteral(".missing")));
}

void TestDbSafety::backupName()
{
    const QDateTime at(QDate(2026, 3, 4), QTime(7, 8, 9));
    const QString name = DbSafety::upgradeBackupName(9, at);
    QCOMPARE(name, QStringLiteral("before-upgrade-v9-to-v15-20260304-070809.sqlite"));
    QCOMPARE(name.right(22), QStringLiteral("20260304-070809.sqlite"));
}

void TestDbSafety::prune_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("pruned");
    const QString a = QStringLiteral("before-upgrade-v14-to-v15-20240101-000000.sqlite");
    const QString b = QStringLiteral("before-upgrade-v1-to-v15-20250101-000000.sqlite");
    const QString c = QStringLiteral("before-upgrade-v9-to-v15-20250601-120000.sqlite");
    const QString d = QStringLiteral("before-upgrade-v3-to-v15-20260101-000000.sqlite");
    QTest::newRow("three kept") << QStringList{a, b, c} << QStringList{};
    QTest::newRow("oldest stamp goes, whatever its version") << QStringList{d, c, a, b} << QStringList{a};
    QTest::newRow("short names and other files are never pruned")
        << QStringList{QStringLiteral("before-upgrade-v1-to-v15.sqlite"), QStringLiteral("before-import-1.json"),
                       d, c, b, a, QStringLiteral("notes.txt")}
        << QStringList{a};
    QTest::newRow("five copies") << QStringList{a, b, c, d, QStringLiteral("before-upgrade-v2-to-v15-20270101-000000.sqlite")}
                                 << QStringList{a, b};
}

void TestDbSafety::prune()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, pruned);
    QCOMPARE(DbSafety::upgradeBackupsToPrune(names), pruned);
}

void TestDbSafety::noDatabaseMeansNoCopy()
{
    QCOMPARE(await(safety_->findDatabase()), std::optional<QString>());
    QCOMPARE(await(safety_->backupBeforeUpgrade(SystemClock::instance())), std::optional<QString>());
    QVERIFY(!safety_->databasePath());
    QCOMPARE(safety_->backupsDirectory(), std::optional<QString>(backups()));
    QVERIFY(!QFileInfo::exists(backups()));
}

void TestDbSafety::copiesOnlyOlderVersions_data()
{
    QTest::addColumn<quint32>("version");
    QTest::addColumn<bool>("copied");
    QTest::newRow("0: new empty database") << 0u << false;
    QTest::newRow("1") << 1u << true;
    QTest::newRow("14") << 14u << true;
    QTest::newRow("15: current") << 15u << false;
    QTest::newRow("16: newer") << 16u << false;
    QTest::newRow("top bit") << 0x80000000u << false;
}

void TestDbSafety::copiesOnlyOlderVersions()
{
    QFETCH(quint32, version);
    QFETCH(bool, copied);
    writeDatabaseFile(live(), version, QStringLiteral("records"));
    test::FixedClock clock(QDateTime(QDate(2026, 5, 6), QTime(10, 11, 12), Qt::UTC));
    const auto copy = await(safety_->backupBeforeUpgrade(clock));
    QCOMPARE(safety_->databasePath(), std::optional<QString>(live()));
    QCOMPARE(copy.has_value(), copied);
    if (copied) {
        QCOMPARE(QFileInfo(*copy).fileName(),
                 DbSafety::upgradeBackupName(int(version), clock.nowUtc().toLocalTime()));
        QCOMPARE(readFile(*copy), readFile(live()));
        QCOMPARE(QDir(backups()).entryList(QDir::Files), QStringList{QFileInfo(*copy).fileName()});
    }
}

void TestDbSafety::copyPrunesToThreeAndClearsLeftovers()
{
    QDir().mkpath(backups());
    const QStringList old{
        QStringLiteral("before-upgrade-v2-to-v15-20200101-000000.sqlite"),
        QStringLiteral("before-upgrade-v3-to-v15-20210101-000000.sqlite"),
        QStringLiteral("before-upgrade-v4-to-v15-20220101-000000.sqlite"),
    };
    for (const QString &name : old)
        writeFile(QDir(backups()).filePath(name), "old");
    for (const QString &suffix : {"-wal", "-shm", "-journal"})
        writeFile(QDir(backups()).filePath(old[0] + suffix), "old companion");
    // What an interrupted copy left behind.
    const QString part = QStringLiteral("before-upgrade-v9-to-v15-20230101-000000.sqlite.part");
    writeFile(QDir(backups()).filePath(part), "half a copy");
    writeFile(QDir(backups()).filePath(part + QStringLiteral("-journal")), "its journal");
    writeFile(QDir(backups()).filePath(QStringLiteral("before-import-20200101.json")), "{}");
    // What a restore stopped part-way left beside the live file.
    writeFile(live() + QStringLiteral(".part"), "half a restored copy");
    writeFile(live() + QStringLiteral(".part-journal"), "its journal");

    writeDatabaseFile(live(), 12, QStringLiteral("main"));
    test::FixedClock clock(QDateTime(QDate(2026, 5, 6), QTime(10, 11, 12), Qt::UTC));
    const auto copy = await(safety_->backupBeforeUpgrade(clock));
    QVERIFY(copy);
    QCOMPARE(markerOf(*copy), std::optional<QString>("main"));

    QStringList expected{old[1], old[2], QFileInfo(*copy).fileName(), QStringLiteral("before-import-20200101.json")};
    QStringList present = QDir(backups()).entryList(QDir::Files);
    expected.sort();
    present.sort();
    QCOMPARE(present, expected); // no temporary files left behind either
    QCOMPARE(QDir(QFileInfo(live()).absolutePath()).entryList(QDir::Files), QStringList{QFileInfo(live()).fileName()});
}

void TestDbSafety::copyReplacesAnEarlierCopyOfTheSameName()
{
    test::FixedClock clock(QDateTime(QDate(2026, 5, 6), QTime(10, 11, 12), Qt::UTC));
    writeDatabaseFile(live(), 5, QStringLiteral("first"));
    const auto first = await(safety_->backupBeforeUpgrade(clock));
    QVERIFY(first);
    writeFile(*first + QStringLiteral("-wal"), "a log that is not this copy's");
    writeDatabaseFile(live(), 5, QStringLiteral("second"));
    const auto second = await(safety_->backupBeforeUpgrade(clock));
    QCOMPARE(second, first);
    QCOMPARE(markerOf(*second), std::optional<QString>("second"));
    QVERIFY(!QFileInfo::exists(*second + QStringLiteral("-wal")));
}

void TestDbSafety::copyBesideAHotJournalHoldsTheCommittedData()
{
    writeDatabaseWithRows(live(), 10);
    const QByteArray committedFile = readFile(live());
    killWriterMidWrite(live(), QStringLiteral("journal"));
    if (QTest::currentTestFailed())
        return;
    // The crash left a half-written file that only its journal can take back.
    QVERIFY(QFileInfo(live() + QStringLiteral("-journal")).size() > 0);
    QVERIFY(readFile(live()) != committedFile);
    const QString fileAlone = home_->filePath(QStringLiteral("file-alone.sqlite"));
    QVERIFY(QFile::copy(live(), fileAlone));
    QVERIFY(contentOf(fileAlone) != std::optional<QString>(kCommitted));

    const QByteArray liveBytes = readFile(live());
    const QByteArray journalBytes = readFile(live() + QStringLiteral("-journal"));
    const auto copy = await(safety_->backupBeforeUpgrade(SystemClock::instance()));
    QVERIFY(copy);
    QVERIFY(QFileInfo(*copy).fileName().startsWith(QStringLiteral("before-upgrade-v10-to-v15-")));
    QCOMPARE(contentOf(*copy), std::optional<QString>(kCommitted));
    QCOMPARE(QDir(backups()).entryList(QDir::Files), QStringList{QFileInfo(*copy).fileName()});
    // The live file and its journal are left exactly as the crash left them.
    QCOMPARE(readFile(live()), liveBytes);
    QCOMPARE(readFile(live() + QStringLiteral("-journal")), journalBytes);
}

void TestDbSafety::copyAfterAnUpgradeKilledHalfwayHoldsTheOldFile_data()
{
    QTest::addColumn<int>("afterMs"); // how long after its journal appears the upgrade is killed
    for (int ms : {0, 50, 150})
        QTest::addRow("%d ms after the journal appears", ms) << ms;
}

// Whether the journal is still being written, or the file is half way through taking the
// new pages: the copy holds the old file whole.
void TestDbSafety::copyAfterAnUpgradeKilledHalfwayHoldsTheOldFile()
{
    QFETCH(int, afterMs);
    writeOldDatabaseWithGarages(live());
    const QString journal = live() + QStringLiteral("-journal");
    QProcess upgrade;
    upgrade.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--upgrade"), live()});
    QVERIFY2(upgrade.waitForStarted(60000), qPrintable(upgrade.errorString()));
    // Killed once the upgrade has begun to write.
    const QDeadlineTimer deadline(120000);
    while (QFileInfo(journal).size() == 0 && upgrade.state() == QProcess::Running && !deadline.hasExpired())
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
    upgrade.kill();
    QVERIFY(upgrade.waitForFinished(60000));
    QVERIFY2(QFileInfo(journal).size() > 0, "the upgrade ended before it could be stopped");
    const QByteArray liveBytes = readFile(live());
    const QByteArray journalBytes = readFile(journal);

    // The log names the copy this start relies on.
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^Safety copy before the upgrade from version 9: .*")
                                                       + QRegularExpression::escape(QStringLiteral("before-upgrade-v9-to-v15-"))));
    const auto copy = await(safety_->backupBeforeUpgrade(SystemClock::instance()));
    QVERIFY2(copy, qPrintable(safety_->copyFailure().value_or(QString())));
    QCOMPARE(safety_->copyFailure(), std::nullopt);
    QVERIFY(QFileInfo(*copy).fileName().startsWith(QStringLiteral("before-upgrade-v9-to-v15-")));
    for (const char *suffix : {"-journal", "-wal"})
        QVERIFY(!QFileInfo::exists(*copy + QLatin1String(suffix)));
    SQLite::Database whole(copy->toStdString(), SQLite::OPEN_READONLY);
    QCOMPARE(whole.execAndGet("PRAGMA integrity_check").getString(), std::string("ok"));
    QCOMPARE(whole.execAndGet("PRAGMA user_version").getInt(), 9);
    QCOMPARE(whole.execAndGet("SELECT count(*) FROM service_records").getInt(), 60000);
    // The crashed file is left as it was, for the upgrade to take up.
    QCOMPARE(readFile(live()), liveBytes);
    QCOMPARE(readFile(journal), journalBytes);
}

void TestDbSafety::copyBesideALogHoldsTheLoggedData()
{
    writeDatabaseFile(live(), 7, QStringLiteral("in the file"));
    killWriterMidWrite(live(), QStringLiteral("log"));
    if (QTest::currentTestFailed())
        return;
    QVERIFY(QFileInfo(live() + QStringLiteral("-wal")).size() > 0);
    const auto copy = await(safety_->backupBeforeUpgrade(SystemClock::instance()));
    QVERIFY(copy);
    QCOMPARE(markerOf(*copy), std::optional<QString>("in the log"));
    QCOMPARE(QDir(backups()).entryList(QDir::Files), QStringList{QFileInfo(*copy).fileName()});
}

void TestDbSafety::repeatedCrashedStartsKeepOnlyGoodCopies()
{
    writeDatabaseWithRows(live(), 11);
    test::FixedClock clock(QDateTime(QDate(2026, 5, 6), QTime(10, 11, 12), Qt::UTC));
    for (int start = 0; start < 4; ++start) {
        killWriterMidWrite(live(), QStringLiteral("journal"));
        if (QTest::currentTestFailed())
            return;
        QVERIFY(await(safety_->backupBeforeUpgrade(clock)));
        clock.advanceMs(60 * 1000);
    }
    const QStringList copies = QDir(backups()).entryList(QDir::Files);
    QCOMPARE(copies.size(), 3);
    for (const QString &name : copies)
        QCOMPARE(contentOf(QDir(backups()).filePath(name)), std::optional<QString>(kCommitted));
}

void TestDbSafety::aCopyThatDoesNotOpenIsNotKeptAndPrunesNothing()
{
    const QStringList old = {QStringLiteral("before-upgrade-v3-to-v15-20200101-000000.sqlite"),
           QStringLiteral("before-upgrade-v3-to-v15-20210101-000000.sqlite"),
           QStringLiteral("before-upgrade-v3-to-v15-20220101-000000.sqlite")};
    for (const QString &name : old)
        writeDatabaseFile(QDir(backups()).filePath(name), 3, name);
    // An SQLite header of version 10 over bytes that are no database.
    writeFile(live(), sqliteHeader(10, QByteArray(5000, 'x')));

    QCOMPARE(await(safety_->backupBeforeUpgrade(SystemClock::instance())), std::optional<QString>());
    QCOMPARE(QDir(backups()).entryList(QDir::Files), old);
    for (const QString &name : old)
        QCOMPARE(markerOf(QDir(backups()).filePath(name)), std::optional<QString>(name));
}

void TestDbSafety::aCopyThatFindsNoRoomSaysWhy_data()
{
    test::FullDisk::addKindRows();
}

void TestDbSafety::aCopyThatFindsNoRoomSaysWhy()
{
    QFETCH(int, kind);
    writeDatabaseWithRows(live(), 10);
    {
        test::FullDisk disk(test::FullDisk::Kind(kind), backups());
        if (const std::optional<QString> why = disk.unavailable())
            QSKIP(qPrintable(*why));

        // The log says there is no copy to fall back on either.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(
                                               disk.reason() + QStringLiteral("; no earlier copy is whole"))));
        disk.fill(16384); // the copy is cut short, then the disk is full
        const std::optional<QString> copy = await(safety_->backupBeforeUpgrade(SystemClock::instance()));
        disk.release();
        QCOMPARE(copy, std::optional<QString>());
        QCOMPARE(safety_->copyFailure(), std::optional<QString>(disk.reason()));
        QCOMPARE(DbSafety::copyFailedText(*safety_->copyFailure()),
                 QStringLiteral("PELD could not make a safety copy of your records before updating them: %1.")
                     .arg(disk.reason()));
        QCOMPARE(QDir(backups()).entryList({QStringLiteral("before-upgrade-*")}, QDir::Files), QStringList());
        QCOMPARE(contentOf(live()), std::optional<QString>(kCommitted));
    }

    // With room again the copy is made, and there is nothing to tell.
    const std::optional<QString> made = await(safety_->backupBeforeUpgrade(SystemClock::instance()));
    QVERIFY(made);
    QCOMPARE(contentOf(*made), std::optional<QString>(kCommitted));
    QCOMPARE(safety_->copyFailure(), std::optional<QString>());
}

void TestDbSafety::restoreReplacesTheLiveFileAndItsCompanions()
{
    const QString backup = QDir(backups()).filePath(QStringLiteral("before-upgrade-v3-to-v15-20260101-000000.sqlite"));
    writeDatabaseFile(backup, 3, QStringLiteral("good"));
    const QByteArray backupBytes = readFile(backup);
    writeDatabaseFile(live(), 15, QStringLiteral("half upgraded"));
    for (const QString &suffix : {"-wal", "-shm", "-journal"})
        writeFile(live() + suffix, "live companion");

    await(safety_->restore(backup));
    QCOMPARE(markerOf(live()), std::optional<QString>("good"));
    for (const char *suffix : {"-wal", "-shm", "-journal"})
        QVERIFY2(!QFileInfo::exists(live() + QLatin1String(suffix)), suffix);
    QCOMPARE(readFile(backup), backupBytes); // the copy itself is never changed
    QVERIFY(!QFileInfo::exists(live() + QStringLiteral(".part")));
}

void TestDbSafety::restoreOverAHotJournalLeavesAnIntactFile()
{
    writeDatabaseWithRows(live(), 10);
    killWriterMidWrite(live(), QStringLiteral("journal"));
    if (QTest::currentTestFailed())
        return;
    const auto copy = await(safety_->backupBeforeUpgrade(SystemClock::instance()));
    QVERIFY(copy);

    await(safety_->restore(*copy));
    QVERIFY(!QFileInfo::exists(live() + QStringLiteral("-journal")));
    QCOMPARE(contentOf(live()), std::optional<QString>(kCommitted));
}

void TestDbSafety::restoreThatCannotCopyLeavesTheLiveFileAlone_data()
{
    QTest::addColumn<QString>("copyState");
    QTest::addColumn<QString>("message");
    QTest::newRow("copy gone") << "gone" << "The safety copy %1 is no longer there.";
    QTest::newRow("copy damaged") << "damaged"
                                  << "The safety copy does not open as a database (file is not a database); the live "
                                     "database was not changed.";
}

void TestDbSafety::restoreThatCannotCopyLeavesTheLiveFileAlone()
{
    QFETCH(QString, copyState);
    QFETCH(QString, message);
    const QString backup = QDir(backups()).filePath(QStringLiteral("before-upgrade-v3-to-v15-20260101-000000.sqlite"));
    if (copyState == u"damaged")
        writeFile(backup, QByteArray(8192, 'x'));
    writeDatabaseWithRows(live(), 10);
    killWriterMidWrite(live(), QStringLiteral("journal"));
    if (QTest::currentTestFailed())
        return;
    const QByteArray liveBytes = readFile(live());
    const QByteArray journalBytes = readFile(live() + QStringLiteral("-journal"));

    try {
        await(safety_->restore(backup));
        QFAIL("the restore should fail");
    } catch (const UserError &e) {
        QCOMPARE(e.message(), message.arg(backup));
    }
    QCOMPARE(readFile(live()), liveBytes);
    QCOMPARE(readFile(live() + QStringLiteral("-journal")), journalBytes);
    QVERIFY(!QFileInfo::exists(live() + QStringLiteral(".part")));
    // The journal still takes the crashed write back.
    QCOMPARE(contentOf(live()), std::optional<QString>(kCommitted));
}

void TestDbSafety::restoreWithoutAnyLiveFile()
{
    const QString backup = QDir(backups()).filePath(QStringLiteral("before-upgrade-v3-to-v15-20260101-000000.sqlite"));
    writeDatabaseFile(backup, 3, QStringLiteral("good"));
    try {
        await(safety_->restore(backup));
        QFAIL("restore should fail without a live file");
    } catch (const UserError &e) {
        QCOMPARE(e.message(), QStringLiteral("The live database file could not be located."));
    }

    // With the path remembered from start-up, the copy goes back there.
    safety_->setDatabasePath(live());
    await(safety_->restore(backup));
    QCOMPARE(markerOf(live()), std::optional<QString>("good"));
}

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--writer") == 0)
        return runWriter(argv[2], argv[3]);
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--upgrade") == 0)
        return runUpgrade(argv[2]);
    TestDbSafety test;
    return QTest::qExec(&test, argc, argv);
}

void TestDbSafety::newestEarlierCopy_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("newest"); // empty: none
    QTest::addColumn<QDateTime>("madeAt");
    QTest::newRow("no folder") << QStringList() << QString() << QDateTime();
    QTest::newRow("the newest by its time, whatever its version")
        << QStringList{"before-upgrade-v9-to-v15-20260301-080000.sqlite", "before-upgrade-v14-to-v15-20250101-000000.sqlite",
                       "before-upgrade-v10-to-v15-20260301-075959.sqlite"}
        << "before-upgrade-v9-to-v15-20260301-080000.sqlite" << QDateTime(QDate(2026, 3, 1), QTime(8, 0));
    QTest::newRow("kept damaged files, interrupted copies and companions are no copies")
        << QStringList{"before-upgrade-v9-to-v15-20260301-080000.sqlite", "damaged-20260401-000000.sqlite",
                       "before-upgrade-v9-to-v15-20260402-000000.sqlite.part",
                       "before-upgrade-v9-to-v15-20260301-080000.sqlite-journal"}
        << "before-upgrade-v9-to-v15-20260301-080000.sqlite" << QDateTime(QDate(2026, 3, 1), QTime(8, 0));
    QTest::newRow("only other files") << QStringList{"damaged-20260401-000000.sqlite", "before-import-20260401.sqlite"}
                                      << QString() << QDateTime();
}

void TestDbSafety::newestEarlierCopy()
{
    QFETCH(QStringList, names);
    QFETCH(QString, newest);
    QFETCH(QDateTime, madeAt);
    for (const QString &name : names)
        writeFile(QDir(backups()).filePath(name), "copy");
    const std::optional<DbSafety::EarlierCopy> found = safety_->newestEarlierCopy();
    QCOMPARE(found.has_value(), !newest.isEmpty());
    if (found) {
        QCOMPARE(found->path, QDir(backups()).filePath(newest));
        QCOMPARE(found->madeAt, madeAt);
    }
}

void TestDbSafety::restoreKeepingDamagedKeepsTheLiveFileAndItsCompanions()
{
    const QString backup = QDir(backups()).filePath(QStringLiteral("before-upgrade-v14-to-v15-20260101-000000.sqlite"));
    writeDatabaseFile(backup, 14, QStringLiteral("good"));
    writeDatabaseFile(live(), 15, QStringLiteral("damaged"));
    const QByteArray damaged = readFile(live());
    writeFile(live() + QStringLiteral("-journal"), "live journal");
    writeFile(live() + QStringLiteral("-wal"), "live log");
    const QDateTime at(QDate(2026, 5, 6), QTime(10, 11, 12), Qt::LocalTime);
    test::FixedClock clock(at.toUTC());

    await(safety_->restoreKeepingDamaged(backup, clock));
    QCOMPARE(markerOf(live()), std::optional<QString>("good"));
    QVERIFY(!QFileInfo::exists(live() + QStringLiteral("-journal")));
    const QString kept = QDir(backups()).filePath(QStringLiteral("damaged-20260506-101112.sqlite"));
    QCOMPARE(readFile(kept), damaged);
    QCOMPARE(readFile(kept + QStringLiteral("-journal")), QByteArray("live journal"));
    QCOMPARE(readFile(kept + QStringLiteral("-wal")), QByteArray("live log"));
    // A kept file is never taken for a copy, so never pruned or offered.
    QCOMPARE(safety_->newestEarlierCopy()->path, backup);
    QVERIFY(DbSafety::upgradeBackupsToPrune(QDir(backups()).entryList(QDir::Files)).isEmpty());
}

void TestDbSafety::everyCopyIsTheOwnersAlone()
{
    // What an earlier version left: folders and copies anyone on the computer could read,
    // and a records file with the usual mode.
    const QString oldUpgrade = QDir(backups()).filePath(QStringLiteral("before-upgrade-v9-to-v15-20200101-000000.sqlite"));
    const QString oldImport = QDir(backups()).filePath(QStringLiteral("before-import-20200101-1010.json"));
    writeDatabaseFile(oldUpgrade, 9, QStringLiteral("old"));
    writeFile(oldImport, "{}");
    writeDatabaseFile(live(), 12, QStringLiteral("main"));
    const QString peldFolder = QFileInfo(backups()).absolutePath();
    for (const QString &path : {peldFolder, backups(), oldUpgrade, oldImport, live()})
        letOthersRead(path);

    const QDateTime at(QDate(2026, 5, 6), QTime(10, 11, 12), Qt::LocalTime);
    test::FixedClock clock(at.toUTC());
    const auto copy = await(safety_->backupBeforeUpgrade(clock));
    QVERIFY(copy);
    for (const QString &path : {peldFolder, backups(), oldUpgrade, oldImport, *copy})
        QVERIFY2(!othersRights(path), qPrintable(path));

    // The damaged file kept beside the copies, and the file put back in its place.
    writeFile(live() + QStringLiteral("-wal"), "live log");
    letOthersRead(live() + QStringLiteral("-wal"));
    await(safety_->restoreKeepingDamaged(oldUpgrade, clock));
    const QString kept = QDir(backups()).filePath(DbSafety::damagedFileName(at));
    for (const QString &path : {kept, kept + QStringLiteral("-wal"), live()})
        QVERIFY2(QFileInfo::exists(path) && !othersRights(path), qPrintable(path));
    QCOMPARE(markerOf(live()), std::optional<QString>("old"));
}

#include "tst_db_safety.moc"
