// The data-folder lock between two real processes: this test program starts a second
// copy of itself ("--hold <folder>") that takes the lock and answers on its standard
// output.

#include "platform/instance_lock.h"

#include "support/full_disk.h"
#include "support/test_files.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSet>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#if defined(Q_OS_UNIX)
#include <grp.h>
#include <pwd.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#if defined(Q_OS_LINUX)
#include <sys/mount.h>
#include <sys/sysmacros.h>
#endif

using namespace peld;

namespace {

// The second process: takes the lock, says "held" (or why not), says "raised" for every
// request to come forward, and ends when its standard input closes.
int holdLock(const QString &root)
{
    InstanceLock lock(AppPaths::under(root));
    // Each outcome becomes one word on standard output, which the test reads through
    // Holder::nextLine. "busy" exits with 0, so the parent reads an answer and not an error code.
    // "failed" exits with 1.
    switch (lock.acquire()) {
    case InstanceLock::Outcome::acquired:
        break;
    case InstanceLock::Outcome::heldElsewhere:
        // No flush is needed here: returning from main ends the process, and that flushes stdio.
        std::puts("busy");
        return 0;
    case InstanceLock::Outcome::failed:
        std::puts("failed");
        return 1;
    }
    // The raise listener is registered before "held" is written. So an askToRaise sent after the
    // parent reads "held" comes after listenForRaise was called.
    lock.listenForRaise([] {
        std::puts("raised");
        // Standard output is a pipe to the parent, so it is buffered. Without the flush the parent
        // would wait for this line until its two-minute timeout.
        std::fflush(stdout);
    });
    std::puts("held");
    std::fflush(stdout);
    // Watches descriptor 0. The event loop keeps the lock held until the parent's end of standard
    // input closes.
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, QCoreApplication::instance(), [] {
        char buffer[64];
        // Any line that arrives is read and ignored. Only end of input (fgets returning null)
        // quits the loop. `lock` is then destroyed when this function returns.
        if (std::fgets(buffer, sizeof buffer, stdin) == nullptr)
            QCoreApplication::quit();
    });
    return QCoreApplication::exec();
}

// Another process that takes and gives up the lock over and over until it is killed:
// says "looping" once it has begun.
int acquireOverAndOver(const QString &root)
{
    // "looping" is written before the first acquire. The parent can then kill the process after a
    // random delay, at any point in the construct, acquire and destroy cycle.
    std::puts("looping");
    std::fflush(stdout);
    // Each pass builds a lock, acquires it and destroys it, and the outcome is ignored. The loop
    // never returns: only a kill ends this process.
    for (;;) {
        InstanceLock lock(AppPaths::under(root));
        lock.acquire();
    }
}

#if defined(Q_OS_UNIX)
// The user a start without the right to change its folders runs as: "nobody" when the
// tests run as root (who may write anywhere), else the user running them.
std::pair<uid_t, gid_t> unprivilegedUser()
{
    // When not run as root, the child keeps the test's own identity, so the folder modes the tests
    // set restrict that same user.
    if (::geteuid() != 0)
        return {::geteuid(), ::getegid()};
    const passwd *nobody = ::getpwnam("nobody");
    // Falls back to fixed ids when the user database has no "nobody" entry.
    return nobody ? std::pair{nobody->pw_uid, nobody->pw_gid} : std::pair{uid_t(65534), gid_t(65534)};
}

// A start as that user: says "acquired", "busy" or "failed" and the error on a second line.
int acquireUnprivileged(const QString &root)
{
    // Uses the same identity that handFoldersTo and the other tests hand the folders to.
    const auto [uid, gid] = unprivilegedUser();
    // Groups, then gid, then uid, in that order: once setuid has dropped root, the process can no
    // longer change its groups. Exit code 2 makes unprivilegedStart report "(no answer)".
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0))
        return 2;
    InstanceLock lock(AppPaths::under(root));
    switch (lock.acquire()) {
    case InstanceLock::Outcome::acquired:
        std::puts("acquired");
        break;
    case InstanceLock::Outcome::heldElsewhere:
        std::puts("busy");
        break;
    case InstanceLock::Outcome::failed:
        // The error text goes on its own line, so a test can split the output on newlines and
        // compare both parts.
        std::printf("failed\n%s\n", qPrintable(lock.errorText()));
        break;
    }
    // Returns 0 in every outcome; the word on standard output carries the result.
    return 0;
}
#endif

#if defined(Q_OS_UNIX)
// The folders of the lock files, up to `root`, handed to `uid` and open to others; each
// lock file then readable by its owner alone.
void handFoldersTo(const QStringList &files, const QString &root, uid_t uid, gid_t gid)
{
    // Walks up from each lock file's folder while the path still starts with `root`, `root`
    // included. Example: root /t/r and lock /t/r/a/b/f gives /t/r/a/b, then /t/r/a, then /t/r,
    // then stops at /t. A folder shared by both files is changed twice, with the same result.
    for (const QString &lockFile : files) {
        for (QString folder = QFileInfo(lockFile).absolutePath(); folder.startsWith(root);
             folder = QFileInfo(folder).absolutePath()) {
            QCOMPARE(::chown(QFile::encodeName(folder).constData(), uid, gid), 0);
            // 0755 gives the new owner write access and lets everyone else enter and list the
            // folder.
            QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
        }
        // 0600 leaves a root-owned file unreadable to the unprivileged user.
        QCOMPARE(::chmod(QFile::encodeName(lockFile).constData(), 0600), 0);
    }
}

// What a start as the unprivileged user says ("acquired", "busy"...) over the folder `root`.
QString unprivilegedStart(const QString &root)
{
    QProcess start;
    // Only standard output is read as the answer; the child's error output goes to the test log.
    start.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    start.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--acquire-unprivileged"), root});
    // A timeout or a non-zero exit (such as 2, when dropping privileges fails) yields "(no
    // answer)". That matches no expected word, so the comparison fails with a readable value.
    if (!start.waitForFinished(120000) || start.exitCode() != 0)
        return QStringLiteral("(no answer)");
    return QString::fromUtf8(start.readAllStandardOutput()).trimmed();
}
#endif

// The id of a process that has ended.
qint64 deadProcessId()
{
    // The child is this program with "--end", which main returns from at once.
    QProcess ended;
    ended.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--end")});
    ended.waitForStarted(30000);
    // The id is read while the process runs, because QProcess reports 0 once it has finished. It
    // is kept after the process ends.
    const qint64 pid = ended.processId();
    ended.waitForFinished(30000);
    return pid;
}

// Creates the folder first, since a fresh temporary folder has none of the lock folders. A failing
// QVERIFY returns only from this helper, so callers check QTest::currentTestFailed.
void writeLock(const QString &file, const QByteArray &contents)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(out.write(contents), contents.size());
}

// Opens ReadWrite without Truncate, so the contents stay. Only the modification time moves back an
// hour, making the file look older than one just written.
void makeOld(const QString &file)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
}

// Runs this program with "--hold" as a separate process and reads its answers line by line. The
// destructor kills a still-running child, so a check that returns early never leaves a live holder
// keeping the lock.
class Holder {
public:
    explicit Holder(const QString &root)
    {
        // Only standard output carries answers; error output is forwarded to the test log.
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold"), root});
    }
    ~Holder()
    {
        // A kill gives the child no chance to release its lock, so whatever lock files it made
        // stay on disk.
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(30000);
        }
    }
    // The next line the holder writes, or nothing once it has ended without one.
    QString nextLine()
    {
        // Loops because waitForReadyRead can return with only part of a line. If the child has
        // ended or two minutes pass, it returns a leftover line, or an empty string that equals no
        // expected word.
        while (!process_.canReadLine()) {
            if (process_.state() == QProcess::NotRunning || !process_.waitForReadyRead(120000))
                return process_.canReadLine() ? QString::fromUtf8(process_.readLine()).trimmed() : QString();
        }
        return QString::fromUtf8(process_.readLine()).trimmed();
    }
    void kill()
    {
        // Waiting after the kill ensures the process is gone before the caller goes on.
        process_.kill();
        process_.waitForFinished(30000);
    }

private:
    QProcess process_;
};

} // namespace

// Every test makes its own QTemporaryDir, so no two tests share lock files.
class TestInstanceLock : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aSecondProcessFindsTheLockHeld();
    void theLockOfADeadProcessIsTakenOver();
    void aSecondStartBringsTheRunningWindowForward();
    void thisProcessesOwnLockDoesNotCountAsAnother();
    void aLockNoLiveProcessHoldsIsTakenOver_data();
    void aLockNoLiveProcessHoldsIsTakenOver();
    void aHeldLockIsRefusedWhateverItsFile_data();
    void aHeldLockIsRefusedWhateverItsFile();
    void aLockThatCannotBeTakenNamesTheFileAndTheReason_data();
    void aLockThatCannotBeTakenNamesTheFileAndTheReason();
    void aDiskWithNoRoomLeftIsSaidInOneSentence_data();
    void aDiskWithNoRoomLeftIsSaidInOneSentence();
    void aStaleLockThatCannotBeRemovedNamesTheFileAndTheReason_data();
    void aStaleLockThatCannotBeRemovedNamesTheFileAndTheReason();
    void aLockTheUserCannotReadIsTriedAsALock_data();
    void aLockTheUserCannotReadIsTriedAsALock();
    void aLockOnTheSameInodeOfAnotherDiskHoldsNothingHere();
    void aLiveLockOnALayeredFileSystemIsFound();
    void aStartKilledAtAnyPointNeverLocksTheNextOut();
};

void TestInstanceLock::aSecondProcessFindsTheLockHeld()
{
    QTemporaryDir root;
    const AppPaths paths = AppPaths::under(root.path());
    Holder holder(root.path());
    // Waiting for "held" makes sure the child owns the lock before this process tries it.
    QCOMPARE(holder.nextLine(), QStringLiteral("held"));

    InstanceLock second(paths);
    QCOMPARE(second.acquire(), InstanceLock::Outcome::heldElsewhere);
    QVERIFY(!second.isHeld());
    // The static query agrees with acquire while the holder lives.
    QVERIFY(InstanceLock::heldByAnotherProcess(paths));

    // A third process finds it held as well.
    Holder third(root.path());
    // The third child runs its own acquire and answers "busy", so the refusal does not depend on
    // the process asking.
    QCOMPARE(third.nextLine(), QStringLiteral("busy"));

    // Another data folder is not affected.
    QTemporaryDir elsewhere;
    InstanceLock other(AppPaths::under(elsewhere.path()));
    // The lock belongs to one data folder: a lock under another root is free.
    QCOMPARE(other.acquire(), InstanceLock::Outcome::acquired);
}

void TestInstanceLock::theLockOfADeadProcessIsTakenOver()
{
    QTemporaryDir root;
    const AppPaths paths = AppPaths::under(root.path());
    {
        Holder holder(root.path());
        QCOMPARE(holder.nextLine(), QStringLiteral("held"));
        holder.kill(); // ends without releasing: the lock files stay behind
    }
    // The killed holder left every lock file in place, so takeover must not depend on the files
    // being gone.
    for (const QString &file : InstanceLock::lockFiles(paths))
        QVERIFY2(QFileInfo::exists(file), qPrintable(file));
    QVERIFY(!InstanceLock::heldByAnotherProcess(paths));
    InstanceLock next(paths);
    // Shows the dead holder's leftover files do not block a new acquire.
    QCOMPARE(next.acquire(), InstanceLock::Outcome::acquired);
}

void TestInstanceLock::aSecondStartBringsTheRunningWindowForward()
{
    QTemporaryDir root;
    const AppPaths paths = AppPaths::under(root.path());
    // With nobody listening, askToRaise returns false.
    QVERIFY(!InstanceLock::askToRaise(paths)); // nobody listens yet
    Holder holder(root.path());
    QCOMPARE(holder.nextLine(), QStringLiteral("held"));
    QVERIFY(InstanceLock::askToRaise(paths));
    // The request reached the holder's listener callback, which printed "raised".
    QCOMPARE(holder.nextLine(), QStringLiteral("raised"));
}

void TestInstanceLock::thisProcessesOwnLockDoesNotCountAsAnother()
{
    QTemporaryDir root;
    const AppPaths paths = AppPaths::under(root.path());
    {
        InstanceLock lock(paths);
        QCOMPARE(lock.acquire(), InstanceLock::Outcome::acquired);
        // This process's own lock does not count as another's.
        QVERIFY(!InstanceLock::heldByAnotherProcess(paths));
        Holder holder(root.path());
        // Another process is still refused while this one holds the lock.
        QCOMPARE(holder.nextLine(), QStringLiteral("busy"));
    }
    // Released with the object: the next process gets it.
    Holder holder(root.path());
    // Leaving the scope destroyed `lock`, and the destructor released it, so a new child gets
    // "held".
    QCOMPARE(holder.nextLine(), QStringLiteral("held"));
}

void TestInstanceLock::aLockNoLiveProcessHoldsIsTakenOver_data()
{
    // Rows name index 0 "support" and index 1 "documents".
    QTest::addColumn<int>("place"); // which of the two lock files
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("old");
    // Contents that name a process which has already ended.
    const QByteArray dead = QByteArray::number(deadProcessId()) + "\npeld\n\n";
    // A live process that is not PELD: this test program.
    const QByteArray unrelated = QByteArray::number(QCoreApplication::applicationPid()) + "\npeld\n\n";
    // Each of the five cases is tried on both lock files, ten rows in all.
    for (int place : {0, 1}) {
        const char *where = place == 0 ? "support" : "documents";
        QTest::addRow("%s: empty, just written", where) << place << QByteArray() << false;
        QTest::addRow("%s: empty, old", where) << place << QByteArray() << true;
        // The explicit length keeps the zero byte and what follows; without it QByteArray would
        // stop at the zero.
        QTest::addRow("%s: garbage", where) << place << QByteArray("\xff\x00not a lock\n\n\n", 16) << false;
        QTest::addRow("%s: a dead process", where) << place << dead << false;
        // The named process is alive, so the age of the file is set back as well.
        QTest::addRow("%s: a process that is not PELD", where) << place << unrelated << true;
    }
}

void TestInstanceLock::aLockNoLiveProcessHoldsIsTakenOver()
{
    QFETCH(int, place);
    QFETCH(QByteArray, contents);
    QFETCH(bool, old);
    QTemporaryDir root;
    const AppPaths paths = AppPaths::under(root.path());
    // Only the chosen file is written; the other lock file does not exist.
    const QString file = InstanceLock::lockFiles(paths).at(place);
    writeLock(file, contents);
    if (old)
        makeOld(file);
    // QVERIFY in a helper returns only from that helper, so a failure there is caught here before
    // going on.
    if (QTest::currentTestFailed())
        return;

    QVERIFY(!InstanceLock::heldByAnotherProcess(paths));
    InstanceLock next(paths);
    QCOMPARE(next.acquire(), InstanceLock::Outcome::acquired);
    // The file is this process's now: another start is refused.
    Holder second(root.path());
    // After the takeover this process holds the lock, so a new child is refused.
    QCOMPARE(second.nextLine(), QStringLiteral("busy"));
}

void TestInstanceLock::aHeldLockIsRefusedWhateverItsFile_data()
{
    QTest::addColumn<QString>("change");
    // "none" leaves the files untouched, "old" sets them an hour back, and "emptied" truncates
    // them and sets them back.
    QTest::newRow("as written") << "none";
    QTest::newRow("an hour old") << "old";
    QTest::newRow("emptied and old") << "emptied";
}

void TestInstanceLock::aHeldLockIsRefusedWhateverItsFile()
{
    QFETCH(QString, change);
    QTemporaryDir root;
    const AppPaths paths = AppPaths::under(root.path());
    Holder holder(root.path());
    QCOMPARE(holder.nextLine(), QStringLiteral("held"));
    // Both files are changed while the holder still has its locks, so neither content nor age may
    // decide the outcome.
    for (const QString &file : InstanceLock::lockFiles(paths)) {
        if (change == u"emptied") {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Truncating in place keeps the same file, and so the holder's lock on it.
            QVERIFY(f.resize(0));
        }
        if (change != u"none")
            makeOld(file);
    }
    InstanceLock second(paths);
    QCOMPARE(second.acquire(), InstanceLock::Outcome::heldElsewhere);
    QVERIFY(InstanceLock::heldByAnotherProcess(paths));
    for (const QString &file : InstanceLock::lockFiles(paths))
        QVERIFY2(QFileInfo::exists(file), qPrintable(file));
}

void TestInstanceLock::aLockThatCannotBeTakenNamesTheFileAndTheReason_data()
{
    QTest::addColumn<QString>("obstacle");
    // Index into lockFiles of the file the obstacle replaces.
    QTest::addColumn<int>("place");
    // The expected text after the colon in the error message.
    QTest::addColumn<QString>("reason");
    const QString notAFile = QStringLiteral("something other than a file is in its place");
    QTest::newRow("a folder in its place") << "folder" << 1 << notAFile;
#if defined(Q_OS_UNIX)
    QTest::newRow("a named pipe in its place") << "pipe" << 0 << notAFile;
    // A symbolic link named like the lock file that points at the /dev/zero device.
    QTest::newRow("a link to a device") << "device" << 1 << notAFile;
#endif
#if defined(Q_OS_LINUX)
    // The reason text comes from a FullDisk built with an empty path, only to read its reason; the
    // row compares against that same text.
    QTest::newRow("a full disk") << "full" << 0 << test::FullDisk(test::FullDisk::Kind::sizeLimit, {}).reason();
#endif
}

void TestInstanceLock::aLockThatCannotBeTakenNamesTheFileAndTheReason()
{
    QFETCH(QString, obstacle);
    QFETCH(int, place);
    QFETCH(QString, reason);
    QTemporaryDir root;
    const AppPaths paths = AppPaths::under(root.path());
    const QString file = InstanceLock::lockFiles(paths).at(place);
    // Both lock folders exist, so an obstacle can take the lock file's place.
    QVERIFY(QDir().mkpath(paths.appSupport()) && QDir().mkpath(paths.documents()));
    if (obstacle == u"folder")
        QVERIFY(QDir().mkpath(file));
#if defined(Q_OS_UNIX)
    if (obstacle == u"pipe")
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    if (obstacle == u"device")
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), file));
#endif
    // A disk is set up for every row but filled only for "full". It is released right after
    // acquire and before any check that could return early, so a failed comparison never leaves it
    // filled.
    test::FullDisk disk(test::FullDisk::Kind::sizeLimit, root.path());
    InstanceLock lock(paths);
    if (obstacle == u"full")
        disk.fill();
    const InstanceLock::Outcome outcome = lock.acquire();
    disk.release();
    QCOMPARE(outcome, InstanceLock::Outcome::failed);
    // The message names the file in native separators, then the reason, then a period.
    QCOMPARE(lock.errorText(), QStringLiteral("The lock file %1 could not be created: %2.")
                                   .arg(QDir::toNativeSeparators(file), reason));
    QVERIFY(!lock.isHeld());
}

void TestInstanceLock::aDiskWithNoRoomLeftIsSaidInOneSentence_data()
{
    QTest::addColumn<int>("place");
    QTest::newRow("support") << 0;
    QTest::newRow("documents") << 1;
}

void TestInstanceLock::aDiskWithNoRoomLeftIsSaidInOneSentence()
{
    QFETCH(int, place);
    QTemporaryDir root;
    const AppPaths paths = AppPaths::under(root.path());
    // The folder of the chosen lock file, not the file, sits on the disk that is made full.
    const QString folder = QFileInfo(InstanceLock::lockFiles(paths).at(place)).absolutePath();
    test::FullDisk disk(test::FullDisk::Kind::fullFileSystem, folder);
    // Skips with the disk's own explanation when a full disk cannot be made here.
    if (const std::optional<QString> why = disk.unavailable())
        QSKIP(qPrintable(*why));
    disk.fill();
    InstanceLock lock(paths);
    const InstanceLock::Outcome outcome = lock.acquire();
    disk.release();
    QCOMPARE(outcome, InstanceLock::Outcome::failed);
    // This message names the folder and asks to free space, unlike the size-limit case, which uses
    // the "could not be created" form.
    QCOMPARE(lock.errorText(), QStringLiteral("The disk that holds %1 is full: free some space on it, then start PELD again.")
                                   .arg(QDir::toNativeSeparators(folder)));
}

void TestInstanceLock::aStaleLockThatCannotBeRemovedNamesTheFileAndTheReason_data()
{
    QTest::addColumn<int>("place");
    QTest::newRow("support") << 0;
    QTest::newRow("documents") << 1;
}

// A dead start's lock in a folder the user may read and not change: the next start is
// told which file is in the way and why, not that PELD is already open.
void TestInstanceLock::aStaleLockThatCannotBeRemovedNamesTheFileAndTheReason()
{
#if defined(Q_OS_UNIX)
    QFETCH(int, place);
    QTemporaryDir root;
    const AppPaths paths = AppPaths::under(root.path());
    const QStringList files = InstanceLock::lockFiles(paths);
    const QString file = files.at(place);
    // The file names a process that has ended and is dated an hour back.
    writeLock(file, QByteArray::number(deadProcessId()) + "\npeld\n\n");
    makeOld(file);
    const auto [uid, gid] = unprivilegedUser();
    QStringList folders;
    // Both folders are created, since writeLock made only the chosen one, and every folder up to
    // `root` is handed to the user.
    for (const QString &lockFile : files) {
        QVERIFY(QDir().mkpath(QFileInfo(lockFile).absolutePath()));
        for (QString folder = QFileInfo(lockFile).absolutePath(); folder.startsWith(root.path());
             folder = QFileInfo(folder).absolutePath()) {
            QCOMPARE(::chown(QFile::encodeName(folder).constData(), uid, gid), 0);
            QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
        }
    }
    const QByteArray obstacle = QFile::encodeName(QFileInfo(file).absolutePath());
    // 0555 lets the user enter and read the folder but not create or delete in it, so the stale
    // file cannot be removed.
    QCOMPARE(::chmod(obstacle.constData(), 0555), 0);

    QProcess start;
    start.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    start.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--acquire-unprivileged"), root.path()});
    QVERIFY(start.waitForFinished(120000));
    ::chmod(obstacle.constData(), 0755);
    QCOMPARE(start.exitCode(), 0);
    const QStringList said = QString::fromUtf8(start.readAllStandardOutput()).trimmed().split(u'\n');
    QCOMPARE(said, QStringList({QStringLiteral("failed"),
                                QStringLiteral("The lock file %1 could not be created: %2.")
                                    .arg(QDir::toNativeSeparators(file), systemReason(EACCES))}));
    // The unremovable stale file is still there after the failed start.
    QVERIFY(QFileInfo::exists(file));
#else
    QSKIP("needs a system where a folder can be made read-only for its user");
#endif
}

void TestInstanceLock::aLockTheUserCannotReadIsTriedAsALock_data()
{
    QTest::addColumn<QString>("whose"); // "another user's" at 0600, or the user's own at 0000
    QTest::addColumn<bool>("live");
    QTest::addColumn<QString>("said");
    for (const char *whose : {"another user's", "own"}) {
        QTest::addRow("%s, left by a dead start", whose) << whose << false << "acquired";
        // A live holder's files must give "busy", and a dead start's files "acquired", in both
        // ownership cases.
        QTest::addRow("%s, held by a live start", whose) << whose << true << "busy";
    }
}

// Both lock files are ones the starting user may not read: a dead start's are taken over,
// a live one's are refused, never the other way round.
void TestInstanceLock::aLockTheUserCannotReadIsTriedAsALock()
{
#if defined(Q_OS_UNIX)
    QFETCH(QString, whose);
    QFETCH(bool, live);
    QFETCH(QString, said);
    const auto [uid, gid] = unprivilegedUser();
    // Handing files to another user needs chown, which only root may do here.
    if (::geteuid() != 0)
        QSKIP("needs a second user account: run as root");
    QTemporaryDir root;
    const AppPaths paths = AppPaths::under(root.path());
    const QStringList files = InstanceLock::lockFiles(paths);
    std::unique_ptr<Holder> holder;
    if (live) {
        // The holder runs as root, so its lock files are root-owned.
        holder = std::make_unique<Holder>(root.path());
        QCOMPARE(holder->nextLine(), QStringLiteral("held"));
    } else {
        for (const QString &file : files) {
            // The dead start's files are written by this root process and dated an hour back.
            writeLock(file, QByteArray::number(deadProcessId()) + "\npeld\n\n");
            makeOld(file);
        }
    }
    handFoldersTo(files, root.path(), uid, gid);
    for (const QString &lockFile : files) {
        const QByteArray file = QFile::encodeName(lockFile);
        if (whose == u"own")
            QCOMPARE(::chown(file.constData(), uid, gid), 0);
        // "own" makes the file the user's own but with mode 0000, so not even its owner can read
        // it; "another user's" stays root-owned at 0600.
        QCOMPARE(::chmod(file.constData(), whose == u"own" ? 0000 : 0600), 0);
    }

    // The unprivileged start must take over dead files and refuse live ones without being able to
    // read either.
    QCOMPARE(unprivilegedStart(root.path()), said);
    if (live) {
        // The holder still has its locks: a start of its own user is refused as well.
        for (const QString &file : files)
            QVERIFY2(QFileInfo::exists(file), qPrintable(file));
        Holder another(root.path());
        QCOMPARE(another.nextLine(), QStringLiteral("busy"));
    }
#else
    QSKIP("needs a system with user accounts and file modes");
#endif
}

// The lock files a dead start left, which the starting user may not read, on a disk of
// their own; an unrelated process holds a lock on a file of another disk that has the same
// inode number as each of them. The start takes the dead start's files over.
void TestInstanceLock::aLockOnTheSameInodeOfAnotherDiskHoldsNothingHere()
{
#if defined(Q_OS_LINUX)
    if (::geteuid() != 0)
        QSKIP("needs a second user account and two file systems of its own: run as root");
    const auto [uid, gid] = unprivilegedUser();
    QTemporaryDir root;
    const QString home = QDir(root.path()).filePath(QStringLiteral("home"));
    const QString other = QDir(root.path()).filePath(QStringLiteral("other"));
    // Each one numbers its own inodes from the start.
    test::FullDisk homeDisk(test::FullDisk::Kind::fullFileSystem, home, 1024 * 1024);
    test::FullDisk otherDisk(test::FullDisk::Kind::fullFileSystem, other, 1024 * 1024);
    for (const test::FullDisk *disk : {&homeDisk, &otherDisk}) {
        if (const std::optional<QString> why = disk->unavailable())
            QSKIP(qPrintable(*why));
    }
    const QStringList files = InstanceLock::lockFiles(AppPaths::under(home));
    QSet<quint64> inodes;
    for (const QString &file : files) {
        // Each file names an ended process and is dated back; its inode number is recorded.
        writeLock(file, QByteArray::number(deadProcessId()) + "\npeld\n\n");
        makeOld(file);
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &info), 0);
        inodes.insert(quint64(info.st_ino));
    }
    // Folders up to `root` go to the user, and the lock files become root-owned and unreadable to
    // them.
    handFoldersTo(files, root.path(), uid, gid);
    // Files on the other disk until one has each of those inode numbers; those are held.
    std::vector<int> held;
    // Closing the descriptors drops their flock locks on every way out, failed checks included.
    const auto closeHeld = qScopeGuard([&held] {
        for (const int fd : held)
            ::close(fd);
    });
    // Creates up to a thousand files on the other disk. A file whose inode matches a recorded one
    // and can be flocked stays open and locked; the rest are closed but left on disk, so their
    // inode numbers stay taken.
    for (int n = 0; n < 1000 && held.size() < size_t(inodes.size()); ++n) {
        const QByteArray path = QFile::encodeName(QDir(other).filePath(QStringLiteral("namesake-%1").arg(n)));
        // O_CLOEXEC keeps the locked descriptors out of the children this test starts.
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(fd >= 0);
        struct stat info {};
        QCOMPARE(::fstat(fd, &info), 0);
        if (inodes.contains(quint64(info.st_ino)) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            held.push_back(fd);
        else
            ::close(fd);
    }
    // Fails unless every recorded inode number got a locked namesake.
    QCOMPARE(held.size(), size_t(inodes.size()));

    // Locks on the other disk with matching inode numbers must not count as holding the lock here.
    QCOMPARE(unprivilegedStart(home), QStringLiteral("acquired"));
#else
    QSKIP("needs the kernel's list of locks");
#endif
}

// A layered file system over two disks gives its files the device of a layer in their
// status, while the kernel lists their locks under the device of the layered one: a live
// start's locks there, which the starting user may not read, are still found held.
void TestInstanceLock::aLiveLockOnALayeredFileSystemIsFound()
{
#if defined(Q_OS_LINUX)
    if (::geteuid() != 0)
        QSKIP("needs a second user account and file systems of its own: run as root");
    const auto [uid, gid] = unprivilegedUser();
    QTemporaryDir root;
    const QString lower = QDir(root.path()).filePath(QStringLiteral("lower"));
    const QString upper = QDir(root.path()).filePath(QStringLiteral("upper"));
    const QString home = QDir(root.path()).filePath(QStringLiteral("home"));
    test::FullDisk lowerDisk(test::FullDisk::Kind::fullFileSystem, lower, 1024 * 1024);
    test::FullDisk upperDisk(test::FullDisk::Kind::fullFileSystem, upper, 1024 * 1024);
    for (const test::FullDisk *disk : {&lowerDisk, &upperDisk}) {
        if (const std::optional<QString> why = disk->unavailable())
            QSKIP(qPrintable(*why));
    }
    // The overlay needs its lower, upper and work folders and its mount point to exist before
    // mounting.
    for (const QString &folder : {QDir(lower).filePath(QStringLiteral("files")), QDir(upper).filePath(QStringLiteral("files")),
                                  QDir(upper).filePath(QStringLiteral("work")), home})
        QVERIFY(QDir().mkpath(folder));
    const QByteArray options = "lowerdir=" + QFile::encodeName(QDir(lower).filePath(QStringLiteral("files")))
                               + ",upperdir=" + QFile::encodeName(QDir(upper).filePath(QStringLiteral("files")))
                               + ",workdir=" + QFile::encodeName(QDir(upper).filePath(QStringLiteral("work")));
    // The mount is tried as root; any failure skips the test with the system's reason.
    if (::mount("overlay", QFile::encodeName(home).constData(), "overlay", 0, options.constData()) != 0)
        QSKIP(qPrintable(QStringLiteral("no layered file system can be mounted here: %1").arg(systemReason(errno))));
    // The detached unmount succeeds even if something still has files open under `home`. It runs
    // on every return, after the holder's scope has ended.
    const auto unmount = qScopeGuard([&home] { ::umount2(QFile::encodeName(home).constData(), MNT_DETACH); });

    const QStringList files = InstanceLock::lockFiles(AppPaths::under(home));
    {
        Holder holder(home);
        QCOMPARE(holder.nextLine(), QStringLiteral("held"));
        // The case itself: the status names another device than the list of locks does.
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(files.first()).constData(), &info), 0);
        // Builds the device and inode the way the kernel lock list writes them: two-digit
        // hexadecimal major and minor, then the decimal inode.
        const QByteArray statusDevice = QByteArray::number(major(info.st_dev), 16).rightJustified(2, '0') + ':'
                                        + QByteArray::number(minor(info.st_dev), 16).rightJustified(2, '0') + ':'
                                        + QByteArray::number(quint64(info.st_ino));
        // Shows the stat device is not the one the lock list uses for this file, so the case under
        // test holds.
        QVERIFY(!test::readFile(QStringLiteral("/proc/locks")).contains(" " + statusDevice + " "));
        // Done after the holder made the files, so they are root-owned, 0600 and unreadable to the
        // user.
        handFoldersTo(files, root.path(), uid, gid);
        // Even with devices that differ, the unprivileged start must find the live lock.
        QCOMPARE(unprivilegedStart(home), QStringLiteral("busy"));
        for (const QString &file : files)
            QVERIFY2(QFileInfo::exists(file), qPrintable(file));
    }
#else
    QSKIP("needs the kernel's list of locks");
#endif
}

void TestInstanceLock::aStartKilledAtAnyPointNeverLocksTheNextOut()
{
    QTemporaryDir root;
    const AppPaths paths = AppPaths::under(root.path());
    // Twelve rounds. Each kills an acquiring child between 0 and 19999 microseconds after it
    // reports "looping".
    for (int round = 0; round < 12; ++round) {
        {
            QProcess looping;
            looping.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            looping.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--acquire-loop"), root.path()});
            // Waits for "looping", so the kill comes after the child has reached its loop.
            QVERIFY(looping.waitForReadyRead(120000));
            QThread::usleep(QRandomGenerator::global()->bounded(20000));
            looping.kill();
            // The child must be gone before this process tries the lock.
            QVERIFY(looping.waitForFinished(30000));
        }
        InstanceLock next(paths);
        // Whatever point the kill hit, this process must get the lock; `next` releases it at the
        // end of the round.
        QCOMPARE(next.acquire(), InstanceLock::Outcome::acquired);
    }
}

// Picks a child mode from the arguments, else runs the tests. Child modes are matched only with
// exactly their argument count.
int main(int argc, char *argv[])
{
    // Needs no QCoreApplication: it only ends at once, giving deadProcessId a process id that no
    // longer runs.
    if (argc == 2 && std::strcmp(argv[1], "--end") == 0)
        return 0;
    if (argc == 3 && std::strcmp(argv[1], "--acquire-loop") == 0) {
        // The child modes build a QCoreApplication; holdLock needs it for its event loop and its
        // socket notifier.
        QCoreApplication app(argc, argv);
        return acquireOverAndOver(QString::fromLocal8Bit(argv[2]));
    }
#if defined(Q_OS_UNIX)
    if (argc == 3 && std::strcmp(argv[1], "--acquire-unprivileged") == 0) {
        QCoreApplication app(argc, argv);
        return acquireUnprivileged(QString::fromLocal8Bit(argv[2]));
    }
#endif
    if (argc == 3 && std::strcmp(argv[1], "--hold") == 0) {
        QCoreApplication app(argc, argv);
        return holdLock(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    TestInstanceLock test;
    // Passes the arguments on, so QTest options such as a single test function still work.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_instance_lock.moc"
