// The data-folder lock between two real processes: this test program starts a second
// copy of itself ("--hold <folder>") that takes the lock and answers on its standard
// output.

#include "platform/instance_lock.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <memory>

using namespace peld;

namespace {

// The second process: takes the lock, says "held" (or why not), says "raised" for every
// request to come forward, and ends when its standard input closes.
int holdLock(const QString &root)
{
    InstanceLock lock(AppPaths::under(root));
    switch (lock.acquire()) {
    case InstanceLock::Outcome::acquired:
        break;
    case InstanceLock::Outcome::heldElsewhere:
        std::puts("busy");
        return 0;
    case InstanceLock::Outcome::failed:
        std::puts("failed");
        return 1;
    }
    lock.listenForRaise([] {
        std::puts("raised");
        std::fflush(stdout);
    });
    std::puts("held");
    std::fflush(stdout);
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, QCoreApplication::instance(), [] {
        char buffer[64];
        if (std::fgets(buffer, sizeof buffer, stdin) == nullptr)
            QCoreApplication::quit();
    });
    return QCoreApplication::exec();
}

class Holder {
public:
    explicit Holder(const QString &root)
    {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold"), root});
    }
    ~Holder()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(30000);
        }
    }
    // The next line the holder writes, or nothing once it has ended without one.
    QString nextLine()
    {
        while (!process_.canReadLine()) {
            if (process_.state() == QProcess::NotRunning || !process_.waitForReadyRead(120000))
                return process_.canReadLine() ? QString::fromUtf8(process_.readLine()).trimmed() : QString();
        }
        return QString::fromUtf8(process_.readLine()).trimmed();
    }
    void kill()
    {
        process_.kill();
        process_.waitForFinished(30000);
    }

private:
    QProcess process_;
};

} // namespace

class TestInstanceLock : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aSecondProcessFindsTheLockHeld();
    void theLockOfADeadProcessIsTakenOver();
    void aSecondStartBringsTheRunningWindowForward();
    void thisProcessesOwnLockDoesNotCountAsAnother();
};

void TestInstanceLock::aSecondProcessFindsTheLockHeld()
{
    QTemporaryDir root;
    const AppPaths paths = AppPaths::under(root.path());
    Holder holder(root.path());
    QCOMPARE(holder.nextLine(), QStringLiteral("held"));

    InstanceLock second(paths);
    QCOMPARE(second.acquire(), InstanceLock::Outcome::heldElsewhere);
    QVERIFY(!second.isHeld());
    QVERIFY(InstanceLock::heldByAnotherProcess(paths));

    // A third process finds it held as well.
    Holder third(root.path());
    QCOMPARE(third.nextLine(), QStringLiteral("busy"));

    // Another data folder is not affected.
    QTemporaryDir elsewhere;
    InstanceLock other(AppPaths::under(elsewhere.path()));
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
    for (const QString &file : InstanceLock::lockFiles(paths))
        QVERIFY2(QFileInfo::exists(file), qPrintable(file));
    QVERIFY(!InstanceLock::heldByAnotherProcess(paths));
    InstanceLock next(paths);
    QCOMPARE(next.acquire(), InstanceLock::Outcome::acquired);
}

void TestInstanceLock::aSecondStartBringsTheRunningWindowForward()
{
    QTemporaryDir root;
    const AppPaths paths = AppPaths::under(root.path());
    QVERIFY(!InstanceLock::askToRaise(paths)); // nobody listens yet
    Holder holder(root.path());
    QCOMPARE(holder.nextLine(), QStringLiteral("held"));
    QVERIFY(InstanceLock::askToRaise(paths));
    QCOMPARE(holder.nextLine(), QStringLiteral("raised"));
}

void TestInstanceLock::thisProcessesOwnLockDoesNotCountAsAnother()
{
    QTemporaryDir root;
    const AppPaths paths = AppPaths::under(root.path());
    {
        InstanceLock lock(paths);
        QCOMPARE(lock.acquire(), InstanceLock::Outcome::acquired);
        QVERIFY(!InstanceLock::heldByAnotherProcess(paths));
        Holder holder(root.path());
        QCOMPARE(holder.nextLine(), QStringLiteral("busy"));
    }
    // Released with the object: the next process gets it.
    Holder holder(root.path());
    QCOMPARE(holder.nextLine(), QStringLiteral("held"));
}

int main(int argc, char *argv[])
{
    if (argc == 3 && std::strcmp(argv[1], "--hold") == 0) {
        QCoreApplication app(argc, argv);
        return holdLock(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    TestInstanceLock test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_instance_lock.moc"
