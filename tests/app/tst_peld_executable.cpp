// Runs the real executable on the offscreen platform against a temporary PELD_HOME and
// drives it through its automation hook (PELD_AUTOMATION=1): "screen <name>" lines on
// standard output, commands on standard input.

#include "core/app_paths.h"
#include "core/settings_store.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace peld;

namespace {

QString peldExecutable()
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../src/peld"));
}

// One run of the executable.
class PeldRun {
public:
    explicit PeldRun(const QString &home)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PELD_HOME"), home);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("PELD_AUTOMATION"), QStringLiteral("1"));
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.start(peldExecutable(), {});
    }
    ~PeldRun()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    // Waits until the screen in view is `name`; false after a while without it.
    bool waitForScreen(const QString &name, int timeoutMs = 30000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            while (process_.canReadLine()) {
                const QString line = QString::fromUtf8(process_.readLine()).trimmed();
                seen_ << line;
                if (line.startsWith(QLatin1String("screen ")))
                    screen_ = line.mid(7);
                if (line.startsWith(QLatin1String("missing ")))
                    return false;
            }
            if (screen_ == name)
                return true;
            if (process_.state() == QProcess::NotRunning)
                return false;
            process_.waitForReadyRead(200);
        }
        return false;
    }

    void send(const QString &command)
    {
        process_.write((command + QLatin1Char('\n')).toUtf8());
        process_.waitForBytesWritten(2000);
    }

    // Quits and gives the exit status (-1 when it did not end).
    int quit()
    {
        send(QStringLiteral("quit"));
        if (!process_.waitForFinished(20000))
            return -1;
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }

    QString report() const
    {
        return QStringLiteral("screens seen: %1; stderr: %2")
            .arg(seen_.join(QStringLiteral(" | ")),
                 QString::fromUtf8(const_cast<QProcess &>(process_).readAllStandardError()).right(2000));
    }

private:
    QProcess process_;
    QString screen_;
    QStringList seen_;
};

#define VERIFY_SCREEN(run, name) QVERIFY2((run).waitForScreen(name), qPrintable((run).report()))

} // namespace

class TestPeldExecutable : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void firstRunSetsAPasswordAndTheNextStartAsksForIt();

private:
    std::unique_ptr<QTemporaryDir> home;
};

void TestPeldExecutable::init()
{
    QVERIFY(QFileInfo(peldExecutable()).isExecutable());
    home = std::make_unique<QTemporaryDir>();
    // Tests reach no other host: the update check at start is switched off.
    SettingsStore(AppPaths::under(home->path()).settingsFile()).setFlag(QStringLiteral("pref.update.enabled"), false);
}

void TestPeldExecutable::firstRunSetsAPasswordAndTheNextStartAsksForIt()
{
    const QString password = QStringLiteral("correct horse battery");
    {
        PeldRun run(home->path());
        VERIFY_SCREEN(run, "lockScreen.create");
        run.send(QStringLiteral("type password ") + password);
        run.send(QStringLiteral("type confirm ") + password);
        run.send(QStringLiteral("click submit"));
        VERIFY_SCREEN(run, "appShell");
        run.send(QStringLiteral("click destinationMore"));
        run.send(QStringLiteral("click logOut"));
        VERIFY_SCREEN(run, "lockScreen.unlock");
        QCOMPARE(run.quit(), 0);
    }
    {
        PeldRun run(home->path());
        VERIFY_SCREEN(run, "lockScreen.unlock");
        run.send(QStringLiteral("type password ") + password);
        run.send(QStringLiteral("click submit"));
        VERIFY_SCREEN(run, "appShell");
        QCOMPARE(run.quit(), 0);
    }
    // Everything it wrote is under PELD_HOME, and the password itself is nowhere.
    const QString secrets = AppPaths::under(home->path()).secretsFile();
    QVERIFY(QFileInfo(secrets).isFile());
    QDirIterator files(home->path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile f(files.next());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY2(!f.readAll().contains(password.toUtf8()), qPrintable(f.fileName()));
    }
}

QTEST_GUILESS_MAIN(TestPeldExecutable)
#include "tst_peld_executable.moc"
