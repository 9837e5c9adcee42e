#include "core/whole_file.h"

#include "support/full_disk.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

#include <sys/stat.h>

using namespace peld;

namespace {

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class TestWholeFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writesAndCopiesWhole();
    void aFullDiskGivesTheSystemsReason_data();
    void aFullDiskGivesTheSystemsReason();
    void aMissingFolderIsSaidAsSuch();
    void onlyTheOwnerReadsWhatHoldsRecords_data();
    void onlyTheOwnerReadsWhatHoldsRecords();
};

void TestWholeFile::writesAndCopiesWhole()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    put(path, "old");
    const QByteArray bytes = QByteArray("a,b\r\n").repeated(50000);
    QCOMPARE(writeWholeFile(path, bytes), std::nullopt);
    QCOMPARE(contentOf(path), bytes);

    WholeFileWriter streamed(dir.filePath(QStringLiteral("streamed")));
    QVERIFY(streamed.open());
    QVERIFY(streamed.write("head", 4));
    QVERIFY(streamed.write(bytes));
    QVERIFY(!QFileInfo::exists(streamed.path())); // nothing in place before the commit
    QVERIFY(streamed.commit());
    QCOMPARE(contentOf(streamed.path()), QByteArray("head") + bytes);

    const QString copy = dir.filePath(QStringLiteral("copy"));
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(copyFileContents(path, copy), std::nullopt);
    QCOMPARE(contentOf(copy), bytes);
    QCOMPARE(QFile::permissions(copy), QFile::permissions(path));
    QCOMPARE(entries(dir.path()), (QStringList{"copy", "out.csv", "streamed"}));
}

void TestWholeFile::aFullDiskGivesTheSystemsReason_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("room"); // some room left: a long write is cut short first
    const int limit = int(test::FullDisk::Kind::sizeLimit), full = int(test::FullDisk::Kind::fullFileSystem);
    QTest::newRow("file size limit, a short file") << limit << 100 << 0;
    QTest::newRow("file size limit, a long file") << limit << (4 << 20) << 16384;
    QTest::newRow("full file system, a short file") << full << 100 << 0;
    QTest::newRow("full file system, a long file") << full << (4 << 20) << 16384;
}

void TestWholeFile::aFullDiskGivesTheSystemsReason()
{
    QFETCH(int, kind);
    QFETCH(int, size);
    QFETCH(int, room);
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source"));
    put(source, QByteArray(size, 'x'));
    const QString folder = dir.filePath(QStringLiteral("full"));
    test::FullDisk disk(test::FullDisk::Kind(kind), folder);
    if (const std::optional<QString> why = disk.unavailable())
        QSKIP(qPrintable(*why));
    QDir().mkpath(folder);
    const QString target = QDir(folder).filePath(QStringLiteral("export.csv"));
    put(target, "the file as it was");

    disk.fill(room);
    const std::optional<QString> whole = writeWholeFile(target, QByteArray(size, 'y'));
    WholeFileWriter streamed(QDir(folder).filePath(QStringLiteral("bundle")));
    const bool streamedOk = streamed.open() && streamed.write("PELD", 4) && streamed.write(QByteArray(size, 'z'))
                            && streamed.commit();
    const std::optional<QString> copied = copyFileContents(source, QDir(folder).filePath(QStringLiteral("copy")));
    disk.release();

    QCOMPARE(whole, std::optional<QString>(disk.reason()));
    QVERIFY(!streamedOk);
    QCOMPARE(streamed.failure(), disk.reason());
    QCOMPARE(copied, std::optional<QString>(disk.reason()));
    // A file written whole is never replaced by a part of the new one.
    QCOMPARE(contentOf(target), QByteArray("the file as it was"));
    QVERIFY(!QFileInfo::exists(streamed.path()));
}

void TestWholeFile::aMissingFolderIsSaidAsSuch()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gone/out.csv"));
    QCOMPARE(writeWholeFile(path, "x"), std::optional<QString>(systemReason(ENOENT)));
    QCOMPARE(copyFileContents(dir.filePath(QStringLiteral("missing")), dir.filePath(QStringLiteral("to"))),
             std::optional<QString>(systemReason(ENOENT)));
}

void TestWholeFile::onlyTheOwnerReadsWhatHoldsRecords_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("replaces"); // a file others could read stands at the path
    QTest::addColumn<bool>("othersRead");
    QTest::newRow("written whole") << "whole" << false << false;
    QTest::newRow("written whole over a readable file") << "whole" << true << false;
    QTest::newRow("streamed") << "streamed" << false << false;
    QTest::newRow("streamed over a readable file") << "streamed" << true << false;
    QTest::newRow("copied") << "copy" << false << false;
    QTest::newRow("copied over a readable file") << "copy" << true << false;
    QTest::newRow("an export") << "export" << false << true;
    QTest::newRow("an export over a readable file") << "export" << true << true;
}

void TestWholeFile::onlyTheOwnerReadsWhatHoldsRecords()
{
    QFETCH(QString, how);
    QFETCH(bool, replaces);
    QFETCH(bool, othersRead);
    const mode_t mask = ::umask(022);
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source"));
    put(source, "records");
    test::letOthersRead(source);
    const QString target = dir.filePath(QStringLiteral("target"));
    if (replaces) {
        put(target, "old");
        test::letOthersRead(target);
    }
    bool done = false;
    if (how == QLatin1String("whole")) {
        done = !writeWholeFile(target, "records");
    } else if (how == QLatin1String("streamed")) {
        WholeFileWriter file(target);
        done = file.open() && file.write("records", 7) && file.commit();
    } else if (how == QLatin1String("copy")) {
        done = !copyFileContents(source, target);
    } else {
        done = !writeWholeFile(target, "records", FileAccess::usual);
    }
    ::umask(mask);
    QVERIFY(done);
    QCOMPARE(contentOf(target), QByteArray("records"));
    QCOMPARE(bool(test::othersRights(target) & QFileDevice::ReadOther), othersRead);
    QVERIFY(QFile::permissions(target) & QFileDevice::ReadOwner);
}

QTEST_GUILESS_MAIN(TestWholeFile)
#include "tst_whole_file.moc"
