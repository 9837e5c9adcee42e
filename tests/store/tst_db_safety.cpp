#include "store/db_safety.h"
#include "support/await.h"
#include "support/test_files.h"
#include "support/fixed_clock.h"

#include "core/errors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace peld;
using peld::test::await;
using peld::test::readFile;
using peld::test::sqliteHeader;
using peld::test::writeFile;

namespace {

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
    void copyTakesCompanionsAndPrunesToThree();
    void copyReplacesAnEarlierCopyOfTheSameName();
    void restoreReplacesTheLiveFile_data();
    void restoreReplacesTheLiveFile();
    void restoreWithoutAnyLiveFile();

private:
    std::unique_ptr<QTemporaryDir> home_;
    AppPaths paths_ = AppPaths::under(QString());
    QString live() const { return QDir(paths_.documents()).filePath(QStringLiteral("tessaly.sqlite")); }
    QString backups() const { return QDir(paths_.documents()).filePath(QStringLiteral("PELD/backups")); }
};

void TestDbSafety::init()
{
    home_ = std::make_unique<QTemporaryDir>();
    paths_ = AppPaths::under(home_->path());
    DbSafety::usePaths(paths_);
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
    QCOMPARE(await(DbSafety::findDatabase()), std::optional<QString>());
    QCOMPARE(await(DbSafety::backupBeforeUpgrade()), std::optional<QString>());
    QVERIFY(!DbSafety::databasePath());
    QCOMPARE(DbSafety::backupsDirectory(), std::optional<QString>(backups()));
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
    writeFile(live(), sqliteHeader(version, "records"));
    test::FixedClock clock(QDateTime(QDate(2026, 5, 6), QTime(10, 11, 12), Qt::UTC));
    const auto copy = await(DbSafety::backupBeforeUpgrade(clock));
    QCOMPARE(DbSafety::databasePath(), std::optional<QString>(live()));
    QCOMPARE(copy.has_value(), copied);
    if (copied) {
        QCOMPARE(QFileInfo(*copy).fileName(),
                 DbSafety::upgradeBackupName(int(version), clock.nowUtc().toLocalTime()));
        QCOMPARE(readFile(*copy), readFile(live()));
        QCOMPARE(QDir(backups()).entryList(QDir::Files), QStringList{QFileInfo(*copy).fileName()});
    }
}

void TestDbSafety::copyTakesCompanionsAndPrunesToThree()
{
    QDir().mkpath(backups());
    const QStringList old{
        QStringLiteral("before-upgrade-v2-to-v15-20200101-000000.sqlite"),
        QStringLiteral("before-upgrade-v3-to-v15-20210101-000000.sqlite"),
        QStringLiteral("before-upgrade-v4-to-v15-20220101-000000.sqlite"),
    };
    for (const QString &name : old)
        writeFile(QDir(backups()).filePath(name), "old");
    writeFile(QDir(backups()).filePath(old[0] + QStringLiteral("-wal")), "old wal");
    writeFile(QDir(backups()).filePath(old[0] + QStringLiteral("-shm")), "old shm");
    writeFile(QDir(backups()).filePath(QStringLiteral("before-import-20200101.json")), "{}");

    writeFile(live(), sqliteHeader(12, "main"));
    writeFile(live() + QStringLiteral("-wal"), "wal");
    writeFile(live() + QStringLiteral("-shm"), "shm");
    test::FixedClock clock(QDateTime(QDate(2026, 5, 6), QTime(10, 11, 12), Qt::UTC));
    const auto copy = await(DbSafety::backupBeforeUpgrade(clock));
    QVERIFY(copy);
    QCOMPARE(readFile(*copy + QStringLiteral("-wal")), QByteArray("wal"));
    QCOMPARE(readFile(*copy + QStringLiteral("-shm")), QByteArray("shm"));

    QStringList expected{old[1], old[2], QFileInfo(*copy).fileName(), QFileInfo(*copy).fileName() + "-wal",
                         QFileInfo(*copy).fileName() + "-shm", QStringLiteral("before-import-20200101.json")};
    QStringList present = QDir(backups()).entryList(QDir::Files);
    expected.sort();
    present.sort();
    QCOMPARE(present, expected); // no temporary files left behind either
}

void TestDbSafety::copyReplacesAnEarlierCopyOfTheSameName()
{
    test::FixedClock clock(QDateTime(QDate(2026, 5, 6), QTime(10, 11, 12), Qt::UTC));
    writeFile(live(), sqliteHeader(5, "first"));
    writeFile(live() + QStringLiteral("-wal"), "wal");
    const auto first = await(DbSafety::backupBeforeUpgrade(clock));
    QVERIFY(first);
    QFile::remove(live() + QStringLiteral("-wal"));
    writeFile(live(), sqliteHeader(5, "second"));
    const auto second = await(DbSafety::backupBeforeUpgrade(clock));
    QCOMPARE(second, first);
    QCOMPARE(readFile(*second), readFile(live()));
    QVERIFY(!QFileInfo::exists(*second + QStringLiteral("-wal"))); // the old copy's log is gone too
}

void TestDbSafety::restoreReplacesTheLiveFile_data()
{
    QTest::addColumn<bool>("backupHasWal");
    QTest::newRow("with -wal") << true;
    QTest::newRow("without -wal") << false;
}

void TestDbSafety::restoreReplacesTheLiveFile()
{
    QFETCH(bool, backupHasWal);
    const QString backup = QDir(backups()).filePath(QStringLiteral("before-upgrade-v3-to-v15-20260101-000000.sqlite"));
    writeFile(backup, sqliteHeader(3, "good"));
    writeFile(backup + QStringLiteral("-shm"), "backup shm");
    if (backupHasWal)
        writeFile(backup + QStringLiteral("-wal"), "backup wal");
    writeFile(live(), sqliteHeader(15, "half upgraded"));
    writeFile(live() + QStringLiteral("-wal"), "live wal");
    writeFile(live() + QStringLiteral("-shm"), "live shm");
    writeFile(live() + QStringLiteral("-journal"), "live journal");

    await(DbSafety::restore(backup));
    QCOMPARE(readFile(live()), readFile(backup));
    QVERIFY(!QFileInfo::exists(live() + QStringLiteral("-shm")));
    QVERIFY(!QFileInfo::exists(live() + QStringLiteral("-journal")));
    QCOMPARE(QFileInfo::exists(live() + QStringLiteral("-wal")), backupHasWal);
    if (backupHasWal)
        QCOMPARE(readFile(live() + QStringLiteral("-wal")), QByteArray("backup wal"));
    QCOMPARE(readFile(backup), sqliteHeader(3, "good")); // the copy itself is never changed
}

void TestDbSafety::restoreWithoutAnyLiveFile()
{
    const QString backup = QDir(backups()).filePath(QStringLiteral("before-upgrade-v3-to-v15-20260101-000000.sqlite"));
    writeFile(backup, sqliteHeader(3, "good"));
    try {
        await(DbSafety::restore(backup));
        QFAIL("restore should fail without a live file");
    } catch (const UserError &e) {
        QCOMPARE(e.message(), QStringLiteral("The live database file could not be located."));
    }

    // With the path remembered from start-up, the copy goes back there.
    DbSafety::setDatabasePath(live());
    await(DbSafety::restore(backup));
    QCOMPARE(readFile(live()), readFile(backup));
}

QTEST_GUILESS_MAIN(TestDbSafety)
#include "tst_db_safety.moc"
