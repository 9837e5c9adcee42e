// Runs the desktop notifier against a real notification server: the test starts itself
// again inside a private D-Bus session, where a small server of ours owns the
// notification service.
#include "platform/freedesktop_notifier.h"
#include "platform/system_notifier.h"
#include "support/await.h"
#include "support/fake_desktop_notifier.h"
#include "support/notification_server.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace peld;
using namespace peld::test;

namespace {

const char kInsideSession[] = "PELD_NOTIFIER_TEST_SESSION";

// What a failed show says, or nothing when it was taken.
QString showFailure(DesktopNotifier &notifier, const QString &title, const QString &body)
{
    try {
        await(notifier.show(title, body));
    } catch (const NotifierError &e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

} // namespace

class TestFreedesktopNotifier : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsThroughTheNotificationServer();
};

void TestFreedesktopNotifier::showsThroughTheNotificationServer()
{
    if (qEnvironmentVariableIsEmpty(kInsideSession)) {
        const QString dbus = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
        if (dbus.isEmpty())
            QSKIP("dbus-run-session is not installed, so no private session bus can start");
        QTemporaryDir dir;
        const QString started = dir.filePath(QStringLiteral("session-started"));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kInsideSession), QStringLiteral("1"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        // The marker file tells a bus that never started from a test that failed.
        const QString script = QStringLiteral("[ -n \"$DBUS_SESSION_BUS_ADDRESS\" ] || exit 77; : > \"$1\"; "
                                              "exec \"$0\" showsThroughTheNotificationServer");
        child.start(dbus, {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                           QCoreApplication::applicationFilePath(), started});
        QVERIFY(child.waitForFinished(120000));
        if (!QFile::exists(started))
            QSKIP(qPrintable(QStringLiteral("the private session bus did not start (dbus-run-session exit code %1)")
                                 .arg(child.exitCode())));
        QCOMPARE(child.exitCode(), 0);
        return;
    }

    // No server yet: the set-up fails, and so does the choice of notifier without a tray.
    FreedesktopNotifier notifier;
    QVERIFY_THROWS_EXCEPTION(NotifierError, await(notifier.setUp(QStringLiteral("PELD"))));

    NotificationServer server;
    QVERIFY2(server.registerOnBus(), qPrintable(server.error()));
    await(notifier.setUp(QStringLiteral("PELD")));
    QCOMPARE(showFailure(notifier, QStringLiteral("2 vehicle reminders"), QStringLiteral("line one\nline two")),
             QString());
    QCOMPARE(server.received.size(), 1);
    QCOMPARE(server.received.first().appName, QStringLiteral("PELD"));
    QCOMPARE(server.received.first().summary, QStringLiteral("2 vehicle reminders"));
    QCOMPARE(server.received.first().body, QStringLiteral("line one\nline two"));
    // Without a desktop file name the notification names no entry and no icon.
    QCOMPARE(server.received.first().appIcon, QString());
    QCOMPARE(server.received.first().desktopEntry, QString());

    // A server that refuses is a failure, with its reason.
    server.refusing = true;
    QCOMPARE(showFailure(notifier, QStringLiteral("PELD"), QStringLiteral("refused")),
             QStringLiteral("Notifications are blocked"));
    QCOMPARE(server.received.size(), 1);

    // Where the server answers, it is the one chosen over the tray.
    server.refusing = false;
    auto *fallback = new FakeDesktopNotifier;
    SystemNotifier chosen(std::make_unique<FreedesktopNotifier>(), std::unique_ptr<DesktopNotifier>(fallback));
    await(chosen.setUp(QStringLiteral("PELD")));
    QCOMPARE(showFailure(chosen, QStringLiteral("PELD"), QStringLiteral("chosen")), QString());
    QCOMPARE(server.received.size(), 2);
    QVERIFY(fallback->shown.isEmpty());

    // Vehicle names in the body: sent as they are to a server that shows bodies as plain
    // text, escaped for one that reads markup in them. The summary is never markup.
    const QString hostile = QStringLiteral("<h1 style='color:red'>PAID</h1> B&Q Transit: MOT due today");
    const QString title = QStringLiteral("R&D <b>van</b>");
    QCOMPARE(showFailure(notifier, title, hostile), QString());
    QCOMPARE(server.received.last().body, hostile);
    server.capabilities = QStringList{QStringLiteral("body"), QStringLiteral("body-markup")};
    FreedesktopNotifier markupNotifier;
    await(markupNotifier.setUp(QStringLiteral("PELD")));
    QCOMPARE(showFailure(markupNotifier, title, hostile), QString());
    QCOMPARE(server.received.last().summary, title);
    QCOMPARE(server.received.last().body,
             QStringLiteral("&lt;h1 style='color:red'&gt;PAID&lt;/h1&gt; B&amp;Q Transit: MOT due today"));
    QCOMPARE(showFailure(markupNotifier, title, QStringLiteral("line one\nline two")), QString());
    QCOMPARE(server.received.last().body, QStringLiteral("line one\nline two"));

    // The desktop entry and the icon the notification server shows it with: both named by
    // the application id, read when the notifier is set up.
    QGuiApplication::setDesktopFileName(QStringLiteral("uk.example.Vehicles"));
    FreedesktopNotifier named;
    await(named.setUp(QStringLiteral("PELD")));
    QCOMPARE(showFailure(named, QStringLiteral("MOT due"), QStringLiteral("named")), QString());
    QCOMPARE(server.received.last().appName, QStringLiteral("PELD"));
    QCOMPARE(server.received.last().appIcon, QStringLiteral("uk.example.Vehicles"));
    QCOMPARE(server.received.last().desktopEntry, QStringLiteral("uk.example.Vehicles"));
}

QTEST_GUILESS_MAIN(TestFreedesktopNotifier)
#include "tst_freedesktop_notifier.moc"
