// Runs the real executable on the offscreen platform against a temporary PELD_HOME and
// drives it through its automation hook (PELD_AUTOMATION=1): "screen <name>" lines on
// standard output, commands on standard input.

#include "core/app_paths.h"
#include "core/settings_store.h"
#include "frame/format/typed_date.h"
#include "store/db_safety.h"
#include "support/await.h"
#include "support/full_disk.h"
#include "support/swapped_index.h"
#include "support/test_files.h"

#include <SQLiteCpp/Database.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QLocale>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

using namespace peld;
using peld::test::readFile;
using peld::test::writeFile;

namespace {

// The one in the build folder, or the one PELD_EXECUTABLE names (an installed copy).
QString peldExecutable()
{
    const QString installed = qEnvironmentVariable("PELD_EXECUTABLE");
    if (!installed.isEmpty())
        return installed;
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../src/peld"));
}

QString ownersPassword() { return QStringLiteral("correct horse battery"); }

// A day as the vehicle's page and its fuel rows show it.
QString shownDay(const QDate &day) { return QLocale(QLocale::English).toString(day, QStringLiteral("d MMM yyyy")); }

// One run of the executable.
class PeldRun {
public:
    // With `arguments`, those are all it is told of the window system (Qt's -platform);
    // `environment` (NAME=value) is set last, over all of that.
    explicit PeldRun(const QString &home, const QStringList &arguments = {}, const QStringList &environment = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PELD_HOME"), home);
        if (arguments.isEmpty())
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        else
            env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("PELD_AUTOMATION"), QStringLiteral("1"));
        // No desktop session of whoever runs the tests: their keyring, notification server
        // and display stay out of it, so every machine runs the same application.
        for (const char *name : {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(QString::fromLatin1(name));
        for (const QString &setting : environment)
            env.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.start(peldExecutable(), arguments);
    }
    ~PeldRun()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    // Waits until the screen in view is `name`; false after a while without it.
    bool waitForScreen(const QString &name, int timeoutMs = 180000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            while (process_.canReadLine()) {
                const QString line = QString::fromUtf8(process_.readLine()).trimmed();
                note(line);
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

    // The text of the visible label `name`, once it is not empty; nothing after a while.
    std::optional<QString> readText(const QString &name, int timeoutMs = 120000)
    {
        QDeadlineTimer deadline(timeoutMs);
        const QString prefix = QStringLiteral("text ") + name + QLatin1Char(' ');
        while (!deadline.hasExpired()) {
            send(QStringLiteral("read ") + name);
            QDeadlineTimer answer(2000);
            while (!answer.hasExpired() && !process_.canReadLine())
                process_.waitForReadyRead(100);
            while (process_.canReadLine()) {
                const QString line = QString::fromUtf8(process_.readLine()).chopped(1);
                note(line);
                if (line.startsWith(prefix) && line.size() > prefix.size())
                    return line.mid(prefix.size());
            }
            if (process_.state() == QProcess::NotRunning)
                break;
        }
        return std::nullopt;
    }

    // Whether the visible label `name` comes to read `expected` (or, with `part`, to hold
    // it) within the time; the text it last read (or that it was never there) goes into
    // the report.
    bool waitForText(const QString &name, const QString &expected, int timeoutMs = 120000, bool part = false)
    {
        QDeadlineTimer deadline(timeoutMs);
        std::optional<QString> last;
        while (!deadline.hasExpired()) {
            last = readText(name, int(qMin<qint64>(deadline.remainingTime(), 5000)));
            if (last && (part ? last->contains(expected) : *last == expected))
                return true;
            if (process_.state() == QProcess::NotRunning)
                break;
            if (last)
                process_.waitForReadyRead(200);
        }
        lastRead_ = QStringLiteral("%1 read %2, not %3")
                        .arg(name, last ? QLatin1Char('"') + *last + QLatin1Char('"') : QStringLiteral("nothing"),
                             part ? QStringLiteral("text holding ") + expected : expected);
        return false;
    }

    // The object name of the control with the keyboard focus.
    QString focused()
    {
        send(QStringLiteral("focused"));
        QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            while (process_.canReadLine()) {
                const QString line = QString::fromUtf8(process_.readLine()).chopped(1);
                note(line);
                if (line.startsWith(QLatin1String("focused")))
                    return line.mid(8);
            }
            if (process_.state() == QProcess::NotRunning)
                break;
            process_.waitForReadyRead(100);
        }
        return QStringLiteral("(no answer)");
    }

    // Presses Tab until the control named `name` has the focus; false when it never does.
    bool tabTo(const QString &name, int most = 60)
    {
        for (int i = 0; i < most; ++i) {
            if (focused() == name)
                return true;
            send(QStringLiteral("key Tab"));
        }
        return focused() == name;
    }

    // Tabs to the control named `name` and types `text` there; false when it is never reached.
    bool typeAt(const QString &name, const QString &text)
    {
        if (!tabTo(name))
            return false;
        send(QStringLiteral("keys ") + text);
        return true;
    }

    // Fills in and sends the first run's password form.
    void createPassword(const QString &password)
    {
        send(QStringLiteral("type password ") + password);
        send(QStringLiteral("type confirm ") + password);
        send(QStringLiteral("click submit"));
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
        if (!process_.waitForFinished(120000))
            return -1;
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }

    // Waits for the process to end by itself; its exit status, or -1.
    int waitForExit()
    {
        if (!process_.waitForFinished(120000))
            return -1;
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }

    QString standardError() { return QString::fromUtf8(process_.readAllStandardError()); }

    QString report() const
    {
        return QStringLiteral("%1; lines seen: %2; stderr: %3")
            .arg(lastRead_, seen_.mid(qMax(0, seen_.size() - 80)).join(QStringLiteral(" | ")),
                 QString::fromUtf8(const_cast<QProcess &>(process_).readAllStandardError()).right(2000));
    }

private:
    // Keeps a line for the report; a read answered the same again adds nothing.
    void note(const QString &line)
    {
        if (seen_.isEmpty() || seen_.constLast() != line)
            seen_ << line;
    }

    QProcess process_;
    QString screen_;
    QStringList seen_;
    QString lastRead_;
};

#define VERIFY_SCREEN(run, name) QVERIFY2((run).waitForScreen(name), qPrintable((run).report()))
#define VERIFY_TEXT(run, name, expected) \
    QVERIFY2((run).waitForText(QStringLiteral(name), expected), qPrintable((run).report()))

// From the first start to a saved Ford Focus on the list, with the keyboard alone: the
// password twice, Ctrl+N, the make through its picker, the drop-downs by their first
// letter and the MOT date typed into the picker.
void createVehicleByKeys(PeldRun &run, const QDate &mot)
{
    const QString password = ownersPassword();
#define VERIFY_FOCUS(run, name) QVERIFY2((run).tabTo(QStringLiteral(name)), qPrintable((run).report()))
    VERIFY_SCREEN(run, "lockScreen.create");
    QCOMPARE(run.focused(), QStringLiteral("password"));
    run.send(QStringLiteral("keys ") + password);
    // Past the eye that shows the password.
    VERIFY_FOCUS(run, "confirm");
    run.send(QStringLiteral("keys ") + password);
    run.send(QStringLiteral("key Return"));
    VERIFY_SCREEN(run, "appShell");
    run.send(QStringLiteral("resize 1200 800"));

    // Right after the unlock the list takes Ctrl+N.
    run.send(QStringLiteral("key Ctrl+N"));
    VERIFY_SCREEN(run, "vehicleEditScreen");
    QTRY_COMPARE(run.focused(), QStringLiteral("registration"));
    run.send(QStringLiteral("keys ab12 cde"));
    VERIFY_FOCUS(run, "make");
    run.send(QStringLiteral("key Return")); // the picker, not the save
    QTRY_COMPARE(run.focused(), QStringLiteral("makeSearch"));
    run.send(QStringLiteral("keys Ford"));
    run.send(QStringLiteral("key Down"));
    run.send(QStringLiteral("key Return"));
    QTRY_COMPARE(run.focused(), QStringLiteral("make"));
    run.send(QStringLiteral("key Tab"));
    QCOMPARE(run.focused(), QStringLiteral("model"));
    run.send(QStringLiteral("keys Focus"));
    // The drop-downs choose by the first letter typed.
    for (const auto &[field, keys] : {std::pair{"fuelType", "P"}, std::pair{"gearbox", "M"}, std::pair{"drive", "F"},
                                      std::pair{"doors", "5"}, std::pair{"year", "2019"}, std::pair{"colour", "Blue"}})
        QVERIFY2(run.typeAt(QLatin1String(field), QLatin1String(keys)), qPrintable(run.report()));
    VERIFY_FOCUS(run, "motDue");
    run.send(QStringLiteral("key Return"));
    QTRY_COMPARE(run.focused(), QStringLiteral("typedDate"));
    run.send(QStringLiteral("keys ") + TypedDate().text(mot));
    run.send(QStringLiteral("key Return"));
    QTRY_COMPARE(run.focused(), QStringLiteral("motDue"));
    run.send(QStringLiteral("key Ctrl+S"));
    VERIFY_SCREEN(run, "appShell");
    VERIFY_TEXT(run, "vehicleTitle", QStringLiteral("Ford Focus"));
#undef VERIFY_FOCUS
}

// Three vehicles rows in the table shape of the records file, with ids that begin with
// `prefix`, written first to last or last to first (so that each id is on another row).
void writeVehicles(SQLite::Database &db, const std::string &prefix, bool lastFirst = false)
{
    db.exec(R"(CREATE TABLE "vehicles" ("id" TEXT NOT NULL, "registration" TEXT NULL, PRIMARY KEY ("id")))");
    SQLite::Statement insert(db, "INSERT INTO vehicles VALUES (?, ?)");
    for (int n = 1; n <= 3; ++n) {
        const std::string i = std::to_string(lastFirst ? 4 - n : n);
        insert.bind(1, prefix + i);
        insert.bind(2, "AB12 CD" + i);
        insert.exec();
        insert.reset();
    }
}

} // namespace

class TestPeldExecutable : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void firstRunSetsAPasswordAndTheNextStartAsksForIt();
    void qtsPlatformOptionStandsForADisplay();
    void anAddedVehicleIsThereAfterARestart();
    void aVehicleAndAFillUpWithTheKeyboardAlone();
    void aServiceRecordWithANewGarageAPhotoAndReportsByKeys();
    void theSyncScreenShowsBothCloudCards();
    void unopenableDatabaseShowsTheUpgradeFailedWindow_data();
    void unopenableDatabaseShowsTheUpgradeFailedWindow();
    void aSecondStartLeavesTheRunningOneAlone();
    void theSafetyCopyIsNotPutBackUnderARunningInstance();
    void damagedSettingsAreSetAsideAndSaidOnce();
    void whatAStoppedImportCopiedInGoesAtTheNextStart();
    void anEmptyRecordsFileBehindAPasswordShowsTheUpgradeFailedWindow();
    void aFirstStartOnAFullDiskSaysSo_data();
    void aFirstStartOnAFullDiskSaysSo();

    void aDisplayThatDoesNotAnswerIsNamed_data();
    void aDisplayThatDoesNotAnswerIsNamed();
    void anUnansweringDisplayIsNoMatterOffscreen();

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

// Qt's own option names the window system where the environment names none.
void TestPeldExecutable::qtsPlatformOptionStandsForADisplay()
{
    PeldRun run(home->path(), {QStringLiteral("-platform"), QStringLiteral("offscreen")});
    VERIFY_SCREEN(run, "lockScreen.create");
    QCOMPARE(run.quit(), 0);
}

namespace {

// An X11 display number no server of this machine listens on.
QString silentXDisplay()
{
    int number = 4711;
    while (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
        ++number;
    return QStringLiteral(":%1").arg(number);
}

} // namespace

// A display named by the environment whose server does not answer (an ssh session's
// forwarded display that has gone, a compositor that has ended): PELD says which, and
// ends with status 2, before Qt's platform plugin would abort; --version still answers.
void TestPeldExecutable::aDisplayThatDoesNotAnswerIsNamed_data()
{
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said");

    // "%runtime%" stands for a runtime folder of the test's own (made for each row).
    const QString x = silentXDisplay();
    const QString runtime = QStringLiteral("%runtime%");
    const QString gone = runtime + QStringLiteral("/wayland-gone");
    const QString xSaid = QStringLiteral("the X11 display \"%1\" (DISPLAY) does not answer").arg(x);
    QTest::newRow("the X11 display") << QStringList{QStringLiteral("DISPLAY=") + x} << QStringList{} << 2 << xSaid;
    QTest::newRow("the X11 display, a Wayland one beside it outside a Wayland session")
        << QStringList{QStringLiteral("DISPLAY=") + x, QStringLiteral("WAYLAND_DISPLAY=") + gone} << QStringList{} << 2
        << xSaid;
    QTest::newRow("X11 named by QT_QPA_PLATFORM")
        << QStringList{QStringLiteral("QT_QPA_PLATFORM=xcb"), QStringLiteral("DISPLAY=") + x} << QStringList{} << 2 << xSaid;
    QTest::newRow("the Wayland display of a Wayland session")
        << QStringList{QStringLiteral("XDG_SESSION_TYPE=wayland"), QStringLiteral("XDG_RUNTIME_DIR=") + runtime,
                       QStringLiteral("WAYLAND_DISPLAY=wayland-gone")}
        << QStringList{} << 2
        << QStringLiteral("the Wayland display \"wayland-gone\" (WAYLAND_DISPLAY) does not answer");
    QTest::newRow("Wayland named by QT_QPA_PLATFORM, by its path")
        << QStringList{QStringLiteral("QT_QPA_PLATFORM=wayland"), QStringLiteral("WAYLAND_DISPLAY=") + gone}
        << QStringList{} << 2
        << QStringLiteral("the Wayland display \"%1\" (WAYLAND_DISPLAY) does not answer").arg(gone);
    QTest::newRow("Wayland, then X11, neither answering")
        << QStringList{QStringLiteral("QT_QPA_PLATFORM=wayland;xcb"), QStringLiteral("WAYLAND_DISPLAY=") + gone,
                       QStringLiteral("DISPLAY=") + x}
        << QStringList{} << 2 << xSaid;
    QTest::newRow("no display set") << QStringList{} << QStringList{} << 2
                                    << QStringLiteral("no X11 display is set (DISPLAY)");
    QTest::newRow("--version") << QStringList{QStringLiteral("DISPLAY=") + x} << QStringList{QStringLiteral("--version")}
                               << 0 << QStringLiteral("PELD ");
}

void TestPeldExecutable::aDisplayThatDoesNotAnswerIsNamed()
{
    QFETCH(QStringList, environment);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, said);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE",
                             "DBUS_SESSION_BUS_ADDRESS"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("PELD_HOME"), home->path());
    const QString runtime = home->filePath(QStringLiteral("runtime"));
    QVERIFY(QDir().mkpath(runtime));
    for (QString setting : environment)
        env.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1).replace(QStringLiteral("%runtime%"), runtime));
    said.replace(QStringLiteral("%runtime%"), runtime);
    QProcess peld;
    peld.setProcessEnvironment(env);
    peld.start(peldExecutable(), arguments);
    QVERIFY(peld.waitForFinished(60000));
    const QString out = QString::fromUtf8(peld.readAllStandardOutput() + peld.readAllStandardError());
    QCOMPARE(peld.exitStatus(), QProcess::NormalExit);
    QVERIFY2(peld.exitCode() == status, qPrintable(QStringLiteral("status %1: %2").arg(peld.exitCode()).arg(out)));
    QVERIFY2(out.contains(said), qPrintable(out));
    if (status == 2) {
        QVERIFY2(out.startsWith(QLatin1String("PELD needs a desktop display to show its window, and ")), qPrintable(out));
        QVERIFY2(out.contains(QLatin1String("set QT_QPA_PLATFORM=offscreen")), qPrintable(out));
        QVERIFY2(!QFileInfo::exists(AppPaths::under(home->path()).documents()), "a start without a display made folders");
    }
}

// A window system without a display starts whatever display the environment names.
void TestPeldExecutable::anUnansweringDisplayIsNoMatterOffscreen()
{
    PeldRun run(home->path(), {}, {QStringLiteral("DISPLAY=") + silentXDisplay()});
    VERIFY_SCREEN(run, "lockScreen.create");
    QCOMPARE(run.quit(), 0);
}

void TestPeldExecutable::firstRunSetsAPasswordAndTheNextStartAsksForIt()
{
    const QString password = ownersPassword();
    {
        PeldRun run(home->path());
        VERIFY_SCREEN(run, "lockScreen.create");
        run.createPassword(password);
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
    const AppPaths paths = AppPaths::under(home->path());
    const QString secrets = paths.secretsFile();
    QVERIFY(QFileInfo(secrets).isFile());
    // The records and the secrets are the owner's alone.
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    for (const QString &path : {secrets, QDir(paths.documents()).filePath(QStringLiteral("tessaly.sqlite")),
                                paths.documents()})
        QVERIFY2((QFile::permissions(path) & others) == 0, qPrintable(path));
    QDirIterator files(home->path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile f(files.next());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY2(!f.readAll().contains(password.toUtf8()), qPrintable(f.fileName()));
    }
}


void TestPeldExecutable::anAddedVehicleIsThereAfterARestart()
{
    const QString password = ownersPassword();
    const QDate mot = QDate::currentDate().addDays(200);
    const QString motText = shownDay(mot);
    const QString fuelTitle = shownDay(QDate::currentDate()) + QStringLiteral(" • 40.50 L");
    {
        PeldRun run(home->path());
        VERIFY_SCREEN(run, "lockScreen.create");
        run.createPassword(password);
        VERIFY_SCREEN(run, "appShell");
        run.send(QStringLiteral("resize 1200 800"));
        run.send(QStringLiteral("click addVehicle"));
        VERIFY_SCREEN(run, "vehicleEditScreen");
        for (const QString &command :
             {QStringLiteral("type registration ab12 cde"), QStringLiteral("type make Ford"),
              QStringLiteral("type model Focus"), QStringLiteral("choose fuelType Petrol"),
              QStringLiteral("choose gearbox Manual"), QStringLiteral("choose drive FWD"),
              QStringLiteral("choose doors 5"), QStringLiteral("type year 2019"), QStringLiteral("type colour Blue"),
              QStringLiteral("date motDue ") + mot.toString(Qt::ISODate), QStringLiteral("click saveButton")})
            run.send(command);
        VERIFY_SCREEN(run, "appShell");
        VERIFY_TEXT(run, "vehicleTitle", QStringLiteral("Ford Focus"));
        VERIFY_TEXT(run, "vehicleSubtitle", QStringLiteral("AB12 CDE • 2019"));
        run.send(QStringLiteral("click vehicleRow"));
        VERIFY_TEXT(run, "valueMotDue", motText);
        // A picture dropped on the vehicle's page becomes one of its photos.
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        const QString photo = QDir(home->path()).filePath(QStringLiteral("front view.png"));
        QVERIFY(picture.save(photo));
        run.send(QStringLiteral("drop vehicleDetailScreen ") + photo);
        VERIFY_TEXT(run, "notice", QStringLiteral("Added 1 photo"));
        // A fill-up through the fuel section's dialog is listed once it is stored.
        VERIFY_TEXT(run, "fuelHeading", QStringLiteral("Fuel"));
        for (const QString &command : {QStringLiteral("click addFuelRecord"), QStringLiteral("type fuelMileage 12000"),
                                       QStringLiteral("type fuelQuantity 40,5"), QStringLiteral("type fuelCost 61.20"),
                                       QStringLiteral("click saveFuelRecord")})
            run.send(command);
        VERIFY_TEXT(run, "fuelRows", fuelTitle + QStringLiteral(", 12000 mi • £61.20"));
        QCOMPARE(run.quit(), 0);
    }
    {
        PeldRun run(home->path());
        VERIFY_SCREEN(run, "lockScreen.unlock");
        run.send(QStringLiteral("type password ") + password);
        run.send(QStringLiteral("click submit"));
        VERIFY_SCREEN(run, "appShell");
        run.send(QStringLiteral("resize 1200 800"));
        VERIFY_TEXT(run, "vehicleTitle", QStringLiteral("Ford Focus"));
        run.send(QStringLiteral("click vehicleRow"));
        VERIFY_TEXT(run, "valueMotDue", motText);
        VERIFY_TEXT(run, "valueRegistration", QStringLiteral("AB12 CDE"));
        VERIFY_TEXT(run, "fuelRows", fuelTitle + QStringLiteral(", 12000 mi • £61.20"));
        QCOMPARE(run.quit(), 0);
    }
}

void TestPeldExecutable::aVehicleAndAFillUpWithTheKeyboardAlone()
{
    const QDate mot = QDate::currentDate().addDays(200);
    const QString motText = shownDay(mot);
    const QString fuelTitle = shownDay(QDate::currentDate()) + QStringLiteral(" • 40.50 L");
#define VERIFY_FOCUS(run, name) QVERIFY2((run).tabTo(QStringLiteral(name)), qPrintable((run).report()))
    PeldRun run(home->path());
    createVehicleByKeys(run, mot);
    if (QTest::currentTestFailed())
        return;
    VERIFY_TEXT(run, "vehicleSubtitle", QStringLiteral("AB12 CDE • 2019"));

    // Its page beside the list, then a fill-up through the fuel section's dialog.
    VERIFY_FOCUS(run, "vehicleRow");
    run.send(QStringLiteral("key Return"));
    VERIFY_TEXT(run, "valueMotDue", motText);
    VERIFY_FOCUS(run, "addFuelRecord");
    run.send(QStringLiteral("key Space"));
    for (const auto &[field, keys] :
         {std::pair{"fuelMileage", "12000"}, std::pair{"fuelQuantity", "40,5"}, std::pair{"fuelCost", "61.20"}})
        QVERIFY2(run.typeAt(QLatin1String(field), QLatin1String(keys)), qPrintable(run.report()));
    run.send(QStringLiteral("key Return"));
    VERIFY_TEXT(run, "fuelRows", fuelTitle + QStringLiteral(", 12000 mi • £61.20"));

    // The destinations: the rail is one stop in the tab order; the arrows move along it
    // and Enter chooses, putting the keyboard into the destination.
    VERIFY_FOCUS(run, "destinationVehicles");
    run.send(QStringLiteral("key Down 3"));
    QCOMPARE(run.focused(), QStringLiteral("destinationSettings"));
    run.send(QStringLiteral("key Return"));
    VERIFY_TEXT(run, "syncBetweenDevices", QStringLiteral("Sync between devices"));
    QVERIFY(!run.focused().startsWith(QLatin1String("destination")));
    VERIFY_FOCUS(run, "destinationSettings");
    run.send(QStringLiteral("key Home"));
    run.send(QStringLiteral("key Space"));
    VERIFY_TEXT(run, "vehicleTitle", QStringLiteral("Ford Focus"));
    run.send(QStringLiteral("key Ctrl+N"));
    VERIFY_SCREEN(run, "vehicleEditScreen");
    // Nothing typed: Escape closes the form at once.
    run.send(QStringLiteral("key Escape"));
    VERIFY_SCREEN(run, "appShell");
    QCOMPARE(run.quit(), 0);
#undef VERIFY_FOCUS
}

void TestPeldExecutable::aServiceRecordWithANewGarageAPhotoAndReportsByKeys()
{
#define VERIFY_FOCUS(run, name) QVERIFY2((run).tabTo(QStringLiteral(name)), qPrintable((run).report()))
    const QString picture = QDir(home->path()).absoluteFilePath(QStringLiteral("front.png"));
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    QVERIFY(image.save(picture));
    PeldRun run(home->path());
    createVehicleByKeys(run, QDate::currentDate().addDays(200));
    if (QTest::currentTestFailed())
        return;
    run.send(QStringLiteral("resize 1200 800"));
    VERIFY_FOCUS(run, "vehicleRow");
    run.send(QStringLiteral("key Return"));
    VERIFY_TEXT(run, "noServiceRecords", QStringLiteral("No service records yet."));

    // A service record, with a garage added on the way through the drop-down.
    VERIFY_FOCUS(run, "addServiceRecord");
    run.send(QStringLiteral("key Return"));
    QTRY_COMPARE(run.focused(), QStringLiteral("serviceMileage"));
    run.send(QStringLiteral("keys 15000"));
    VERIFY_FOCUS(run, "serviceGarage");
    run.send(QStringLiteral("key Down")); // "(none)", then "Add a new garage..."
    VERIFY_SCREEN(run, "garageEditScreen");
    QTRY_COMPARE(run.focused(), QStringLiteral("garageName"));
    run.send(QStringLiteral("keys Quick Fit"));
    run.send(QStringLiteral("key Ctrl+S"));
    VERIFY_SCREEN(run, "appShell");
    // Back in the dialog, on the drop-down, which shows the new garage; no garage screen is left.
    QTRY_COMPARE(run.focused(), QStringLiteral("serviceGarage"));
    run.send(QStringLiteral("key Return"));
    // The list shows the new record once its save lands.
    QVERIFY2(run.waitForText(QStringLiteral("serviceRows"), QStringLiteral("Quick Fit"), 120000, true),
             qPrintable(run.report()));
    QCOMPARE(run.focused().startsWith(QLatin1String("<none>")), false);

    // A photo through the file dialog: the path typed key by key (its completions open
    // under the field), Enter; the keys work on at once.
    VERIFY_FOCUS(run, "addPhoto");
    run.send(QStringLiteral("key Return"));
    QTRY_COMPARE(run.focused(), QStringLiteral("fileNameEdit"));
    run.send(QStringLiteral("keys ") + picture);
    run.send(QStringLiteral("key Return"));
    QTRY_COMPARE(run.focused(), QStringLiteral("addPhoto"));

    // Reports: the destination opens on a control of its own, and Tab leaves the table.
    VERIFY_FOCUS(run, "destinationVehicles");
    run.send(QStringLiteral("key Down 2"));
    QCOMPARE(run.focused(), QStringLiteral("destinationReports"));
    run.send(QStringLiteral("key Return"));
    QTRY_VERIFY(!run.focused().startsWith(QLatin1String("destination")));
    QVERIFY(!run.focused().contains(QLatin1String("Log out")));
    // Once the report is made, its table is among the stops.
    VERIFY_TEXT(run, "reportTitle", QStringLiteral("MOT due by vehicle"));
    VERIFY_FOCUS(run, "reportTable");
    run.send(QStringLiteral("key Down"));
    QCOMPARE(run.focused(), QStringLiteral("reportTable"));
    run.send(QStringLiteral("key Tab"));
    QVERIFY2(run.focused() != QLatin1String("reportTable"), qPrintable(run.report()));
    run.send(QStringLiteral("key Shift+Tab"));
    QCOMPARE(run.focused(), QStringLiteral("reportTable"));
    QCOMPARE(run.quit(), 0);
#undef VERIFY_FOCUS
}

void TestPeldExecutable::theSyncScreenShowsBothCloudCards()
{
    const QString password = ownersPassword();
    PeldRun run(home->path());
    VERIFY_SCREEN(run, "lockScreen.create");
    run.createPassword(password);
    VERIFY_SCREEN(run, "appShell");
    run.send(QStringLiteral("click destinationSettings"));
    run.send(QStringLiteral("click syncBetweenDevices"));
    // Both drives, each signed out on a new device (only the secret store is asked).
    VERIFY_TEXT(run, "oneDriveCard.cardTitle", "OneDrive sync");
    VERIFY_TEXT(run, "oneDriveCard.signIn", "Sign in to OneDrive");
    VERIFY_TEXT(run, "googleDriveCard.cardTitle", "Google Drive sync");
    VERIFY_TEXT(run, "googleDriveCard.signIn", "Sign in to Google Drive");
    QCOMPARE(run.quit(), 0);
}

void TestPeldExecutable::damagedSettingsAreSetAsideAndSaidOnce()
{
    // Cut short after the entry that keeps the update check (and so the network) off.
    const QByteArray damaged =
        R"({"pref.update.enabled": {"type": "flag", "value": false}, "pref.distanceUnit": {"type": "te)";
    const QString settings = AppPaths::under(home->path()).settingsFile();
    {
        QFile f(settings);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(damaged);
    }
    {
        PeldRun run(home->path());
        VERIFY_SCREEN(run, "lockScreen.create");
        const std::optional<QString> said = run.readText(QStringLiteral("notice"));
        QVERIFY2(said, qPrintable(run.report()));
        QVERIFY2(said->contains(QStringLiteral("settings.json.damaged-")), qPrintable(*said));
        QCOMPARE(run.quit(), 0);
    }
    // The damaged file is kept aside as it was; the fresh one holds what could be read.
    const QStringList aside = QDir(QFileInfo(settings).absolutePath())
                                  .entryList({QStringLiteral("settings.json.damaged-*")}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    QCOMPARE(readFile(QFileInfo(settings).absoluteDir().filePath(aside.first())), damaged);
    QCOMPARE(SettingsStore(settings).flag(QStringLiteral("pref.update.enabled")), std::optional<bool>(false));

    // Said once: the next start has nothing to say.
    PeldRun again(home->path());
    VERIFY_SCREEN(again, "lockScreen.create");
    QVERIFY(!again.readText(QStringLiteral("notice"), 3000));
    QCOMPARE(again.quit(), 0);
}

// The records file lost its contents (zero bytes) on a device that has a password: the
// owner is told, and the file is not made into a new, empty store.
void TestPeldExecutable::anEmptyRecordsFileBehindAPasswordShowsTheUpgradeFailedWindow()
{
    {
        PeldRun run(home->path());
        VERIFY_SCREEN(run, "lockScreen.create");
        run.createPassword(ownersPassword());
        VERIFY_SCREEN(run, "appShell");
        QCOMPARE(run.quit(), 0);
    }
    const QString live = QDir(AppPaths::under(home->path()).documents()).filePath(QStringLiteral("tessaly.sqlite"));
    QVERIFY(QFile::resize(live, 0));

    PeldRun run(home->path());
    VERIFY_SCREEN(run, "upgradeFailedApp");
    QCOMPARE(run.readText(QStringLiteral("error")),
             QStringLiteral("The records file %1 was empty, although a password is set on this device: its records are "
                            "missing.")
                 .arg(QDir::toNativeSeparators(live)));
    QCOMPARE(QFileInfo(live).size(), 0);
    QCOMPARE(run.quit(), 0);
}

void TestPeldExecutable::whatAStoppedImportCopiedInGoesAtTheNextStart()
{
    // An import killed while copying: the names it was bringing in are on its list, and
    // no row names them.
    const QDir photos(QDir(AppPaths::under(home->path()).documents()).filePath(QStringLiteral("tessaly_photos")));
    QVERIFY(photos.mkpath(QStringLiteral(".")));
    writeFile(photos.filePath(QStringLiteral(".merge-copies")), "brought-in-1.jpg\nbrought-in-2.png\n");
    writeFile(photos.filePath(QStringLiteral("brought-in-1.jpg")), "half a copied photo");
    writeFile(photos.filePath(QStringLiteral("brought-in-2.png")), "a copied photo");
    writeFile(photos.filePath(QStringLiteral("not-on-the-list.jpg")), "someone else's file");

    PeldRun run(home->path());
    VERIFY_SCREEN(run, "lockScreen.create");
    QCOMPARE(photos.entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("not-on-the-list.jpg")});
    QCOMPARE(run.quit(), 0);
}

void TestPeldExecutable::unopenableDatabaseShowsTheUpgradeFailedWindow_data()
{
    QTest::addColumn<int>("storedVersion"); // 0: not a database at all
    QTest::addColumn<bool>("safetyCopy");
    QTest::addColumn<bool>("damaged"); // a page of its rows overwritten
    QTest::addColumn<bool>("earlierCopy"); // a before-upgrade copy left by an earlier start
    // The page of the vehicles' id index replaced by another file's: none, one with other ids,
    // or one with the same ids on other rows; or "swapped": two of its own entries swapped.
    QTest::addColumn<QString>("lentIndex");
    QTest::newRow("schema step fails from version 9") << 9 << true << false << false << QString();
    QTest::newRow("schema step fails with an earlier copy") << 9 << true << false << true << QString();
    QTest::newRow("made by a newer version") << 16 << false << false << false << QString();
    QTest::newRow("newer version with an earlier copy") << 16 << false << false << true << QString();
    QTest::newRow("not a database") << 0 << false << false << false << QString();
    QTest::newRow("a damaged page") << 15 << false << true << false << QString();
    QTest::newRow("a damaged page with an earlier copy") << 15 << false << true << true << QString();
    QTest::newRow("a damaged id index") << 15 << false << true << false << QStringLiteral("w-");
    QTest::newRow("a damaged id index with an earlier copy") << 15 << false << true << true << QStringLiteral("w-");
    QTest::newRow("an id index naming other rows") << 15 << false << true << false << QStringLiteral("v-");
    QTest::newRow("an id index out of order") << 15 << false << true << false << QStringLiteral("swapped");
}

void TestPeldExecutable::unopenableDatabaseShowsTheUpgradeFailedWindow()
{
    QFETCH(int, storedVersion);
    QFETCH(bool, safetyCopy);
    QFETCH(bool, damaged);
    QFETCH(bool, earlierCopy);
    QFETCH(QString, lentIndex);
    const bool damagedIndex = !lentIndex.isEmpty();
    const bool swappedIndex = lentIndex == QStringLiteral("swapped");
    const QString live = QDir(AppPaths::under(home->path()).documents()).filePath(QStringLiteral("tessaly.sqlite"));
    const QString backups = QDir(home->path()).filePath(QStringLiteral("documents/PELD/backups"));
    const QString earlier = QDir(backups).filePath(QStringLiteral("before-upgrade-v14-to-v15-20260302-101500.sqlite"));
    QVERIFY(QDir().mkpath(QFileInfo(live).absolutePath()));
    if (storedVersion > 0) {
        {
            SQLite::Database db(live.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            db.exec("PRAGMA page_size = 4096");
            db.exec("CREATE TABLE old_vehicles (registration TEXT)");
            db.exec("INSERT INTO old_vehicles VALUES ('AB12 CDE')");
            if (damaged && !damagedIndex)
                db.exec("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 2000) "
                        "INSERT INTO old_vehicles SELECT printf('%050d', n) FROM c");
            if (damagedIndex)
                writeVehicles(db, "v-");
            db.exec("PRAGMA user_version = " + std::to_string(storedVersion));
        }
        if (earlierCopy) {
            // The file as it was before its page was damaged, and an older copy beside it.
            QVERIFY(QDir().mkpath(backups));
            QVERIFY(QFile::setPermissions(backups, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
            QVERIFY(QFile::copy(live, earlier));
            writeFile(QDir(backups).filePath(QStringLiteral("before-upgrade-v13-to-v15-20260101-090000.sqlite")),
                      "an older copy");
        }
        if (swappedIndex) {
            const std::optional<QString> failed =
                test::swapIndexEntries(live, QStringLiteral("sqlite_autoindex_vehicles_1"), 1, 2);
            QVERIFY2(!failed, qPrintable(failed.value_or(QString())));
        } else if (damagedIndex) {
            // A twin file, made the same way with other ids of the same length (or with the
            // same ids written last to first), lends the page of its index: a page SQLite
            // wrote itself, whole and well formed, whose entries are not this file's rows.
            const QString twin = home->filePath(QStringLiteral("twin.sqlite"));
            int indexPage = 0;
            {
                SQLite::Database db(twin.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
                db.exec("PRAGMA page_size = 4096");
                db.exec("CREATE TABLE old_vehicles (registration TEXT)");
                db.exec("INSERT INTO old_vehicles VALUES ('AB12 CDE')");
                writeVehicles(db, lentIndex.toStdString(), lentIndex == QStringLiteral("v-"));
                indexPage = db.execAndGet("SELECT rootpage FROM sqlite_master WHERE name = 'sqlite_autoindex_vehicles_1'")
                                .getInt();
            }
            QVERIFY(indexPage > 1);
            const QByteArray lent = readFile(twin).mid((indexPage - 1) * 4096, 4096);
            QCOMPARE(lent.size(), 4096);
            QFile f(live);
            QVERIFY(f.open(QIODevice::ReadWrite) && f.seek((indexPage - 1) * 4096));
            QCOMPARE(f.write(lent), qint64(4096));
        } else if (damaged) {
            QFile f(live);
            QVERIFY(f.open(QIODevice::ReadWrite) && f.seek(4 * 4096));
            f.write(QByteArray(4096, '\x5a'));
        }
    } else {
        QFile f(live);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("these are not the records you are looking for").repeated(40));
    }
    const QByteArray before = readFile(live);

    if (damagedIndex) {
        // The page check alone passes the file.
        SQLite::Database db(live.toStdString(), SQLite::OPEN_READONLY);
        QCOMPARE(db.execAndGet("PRAGMA quick_check").getString(), std::string("ok"));
        if (lentIndex == QStringLiteral("v-")) {
            // Every id is in the index; only the rows its entries name are wrong.
            const char *ids = "SELECT group_concat(id) FROM (SELECT id FROM vehicles %s ORDER BY id)";
            QCOMPARE(db.execAndGet(QString::asprintf(ids, "INDEXED BY sqlite_autoindex_vehicles_1").toStdString()).getString(),
                     db.execAndGet(QString::asprintf(ids, "NOT INDEXED").toStdString()).getString());
            QCOMPARE(db.execAndGet("SELECT registration FROM vehicles WHERE id = 'v-1'").getString(), std::string("AB12 CD3"));
        }
        if (swappedIndex) {
            // Every id is in the index with its own row, yet a lookup by one of them misses it.
            const char *pairs = "SELECT group_concat(p) FROM (SELECT p FROM (SELECT id || ':' || rowid AS p FROM "
                                "vehicles %s) ORDER BY p)";
            QCOMPARE(db.execAndGet(QString::asprintf(pairs, "INDEXED BY sqlite_autoindex_vehicles_1").toStdString()).getString(),
                     db.execAndGet(QString::asprintf(pairs, "NOT INDEXED").toStdString()).getString());
            QCOMPARE(db.execAndGet("SELECT count(*) FROM vehicles WHERE id = 'v-2'").getInt(), 0);
        }
    }

    PeldRun run(home->path());
    VERIFY_SCREEN(run, "upgradeFailedApp");
    if (damaged)
        QVERIFY(run.readText(QStringLiteral("error")));
    if (damagedIndex)
        QCOMPARE(run.readText(QStringLiteral("error")),
                 swappedIndex ? QStringLiteral("The records file is damaged: the entries of the index of vehicles are "
                                               "out of order.")
                              : QStringLiteral("The records file is damaged: the index of vehicles does not match its "
                                               "rows."));
    const QStringList copies = QDir(QDir(home->path()).filePath(QStringLiteral("documents/PELD/backups")))
                                   .entryList({QStringLiteral("before-upgrade-v*.sqlite")}, QDir::Files);
    QCOMPARE(copies.size(), (safetyCopy ? 1 : 0) + (earlierCopy ? 2 : 0));
    if (damaged && earlierCopy) {
        // The newest earlier copy is offered; putting it back keeps the damaged file.
        QCOMPARE(run.readText(QStringLiteral("backupPath")), earlier);
        const QByteArray earlierBytes = readFile(earlier);
        run.send(QStringLiteral("click restore"));
        QCOMPARE(run.readText(QStringLiteral("message")),
                 QStringLiteral("The safety copy has been put back. Close PELD completely and open it again."));
        QCOMPARE(readFile(live), earlierBytes);
        const QStringList kept = QDir(backups).entryList({QStringLiteral("damaged-*.sqlite")}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(readFile(QDir(backups).filePath(kept.first())), before);
        // The records file another program made with the usual mode: the copy kept of it and
        // the one put back in its place are the owner's alone.
        QCOMPARE(test::othersRights(QDir(backups).filePath(kept.first())), QFileDevice::Permissions());
        QCOMPARE(test::othersRights(live), QFileDevice::Permissions());
        QCOMPARE(run.quit(), 0);
        PeldRun next(home->path());
        VERIFY_SCREEN(next, "lockScreen.create");
        QCOMPARE(next.quit(), 0);
        QVERIFY(QFileInfo::exists(QDir(backups).filePath(kept.first())));
        return;
    }
    if (safetyCopy) {
        const QString folder = QDir(home->path()).filePath(QStringLiteral("documents/PELD/backups"));
        QCOMPARE(QFile::permissions(folder) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
        // Putting the copy back gives the file exactly as the older version left it.
        run.send(QStringLiteral("click restore"));
        QCOMPARE(run.readText(QStringLiteral("message")),
                 QStringLiteral("The safety copy has been put back. Close PELD completely and open it again."));
        const std::optional<QString> made = run.readText(QStringLiteral("backupPath"));
        QVERIFY(made && made->contains(QStringLiteral("before-upgrade-v9-to-v15-")));
        QCOMPARE(readFile(live), readFile(*made));
        QCOMPARE(test::othersRights(*made), QFileDevice::Permissions());
    } else {
        // Only a damaged file is offered a copy of an earlier start.
        QVERIFY(!run.readText(QStringLiteral("backupPath"), 3000));
        QCOMPARE(readFile(live), before); // nothing was changed or deleted
    }
    QCOMPARE(run.quit(), 0);
}

void TestPeldExecutable::aSecondStartLeavesTheRunningOneAlone()
{
    const AppPaths paths = AppPaths::under(home->path());
    PeldRun first(home->path());
    VERIFY_SCREEN(first, "lockScreen.create");
    first.send(QStringLiteral("click trySample"));
    VERIFY_SCREEN(first, "appShell");
    const QString sampleFolder = QDir(paths.appSupport()).filePath(QStringLiteral("peld_sample_data"));
    QVERIFY(QFileInfo(sampleFolder).isDir());
    const QStringList before = QDir(home->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    PeldRun second(home->path());
    QCOMPARE(second.waitForExit(), 0);
    QVERIFY2(second.standardError().contains(QStringLiteral("PELD is already open on this computer.")),
             qPrintable(second.report()));

    // The first one's sample session and files are as they were, and it goes on working.
    QVERIFY(QFileInfo(sampleFolder).isDir());
    QCOMPARE(QDir(home->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    first.send(QStringLiteral("click exitSample"));
    VERIFY_SCREEN(first, "lockScreen.create");
    QCOMPARE(first.quit(), 0);

    // Once it has ended, the next start runs as usual.
    PeldRun third(home->path());
    VERIFY_SCREEN(third, "lockScreen.create");
    QCOMPARE(third.quit(), 0);
}

void TestPeldExecutable::theSafetyCopyIsNotPutBackUnderARunningInstance()
{
    const AppPaths paths = AppPaths::under(home->path());
    const QString live = QDir(paths.documents()).filePath(QStringLiteral("tessaly.sqlite"));
    QVERIFY(QDir().mkpath(paths.documents()));
    {
        SQLite::Database db(live.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("CREATE TABLE old_vehicles (registration TEXT)");
        db.exec("PRAGMA user_version = 9");
    }
    PeldRun run(home->path());
    VERIFY_SCREEN(run, "upgradeFailedApp");
    const QStringList copies = QDir(DbSafety::backupsFolder(paths)).entryList({QStringLiteral("before-upgrade-v*")});
    QCOMPARE(copies.size(), 1);
    const QByteArray before = readFile(live);

    const DbSafety safety(paths);
    const QString copy = QDir(DbSafety::backupsFolder(paths)).filePath(copies.first());
    const QString failure = test::failureOf(safety.restore(copy));
    QCOMPARE(failure, QStringLiteral("PELD is open in another window on this computer. Close it first, then put the "
                                     "safety copy back."));
    QCOMPARE(readFile(live), before);
    QCOMPARE(run.quit(), 0);
}

void TestPeldExecutable::aFirstStartOnAFullDiskSaysSo_data()
{
    QTest::addColumn<int>("kilobytesFree");
    for (int free : {0, 8, 40})
        QTest::addRow("%d KB free", free) << free;
}

// Nothing is there yet to bring back: the owner is told which disk to free, whether or
// not the lock file still fitted.
void TestPeldExecutable::aFirstStartOnAFullDiskSaysSo()
{
    QFETCH(int, kilobytesFree);
    const QString documents = AppPaths::under(home->path()).documents();
    test::FullDisk disk(test::FullDisk::Kind::fullFileSystem, documents, 1024 * 1024);
    if (const std::optional<QString> why = disk.unavailable())
        QSKIP(qPrintable(*why));
    disk.fill(qint64(kilobytesFree) * 1024);

    PeldRun run(home->path());
    // (The report of VERIFY_SCREEN would take what it wrote.)
    QVERIFY(run.waitForScreen(QStringLiteral("startupError")));
    run.quit();
    const QString said = run.standardError();
    QVERIFY2(said.contains(QStringLiteral("PELD could not start: The disk that holds %1 is full: free some space on it, "
                                          "then start PELD again.")
                               .arg(QDir::toNativeSeparators(documents))),
             qPrintable(said));
}

QTEST_GUILESS_MAIN(TestPeldExecutable)
#include "tst_peld_executable.moc"
