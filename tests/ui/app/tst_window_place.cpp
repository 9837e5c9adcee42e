#include "core/settings_store.h"
#include "frame/preferences/preference_keys.h"
#include "ui/app/window_place.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <string>

using namespace peld;

namespace {

// The settings file of one run, read afresh from disk each time, as the next start reads it.
struct Settings {
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("settings.json")); }
    std::unique_ptr<SettingsStore> open() const { return std::make_unique<SettingsStore>(path()); }
};

QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

QRect defaultPlace()
{
    QRect place(QPoint(0, 0), WindowPlace::defaultSize.boundedTo(available().size()));
    place.moveCenter(available().center());
    return place;
}

// The default size, the whole window (its frame too) centred on the main screen.
void expectDefault(const QWidget &window)
{
    QCOMPARE(window.size(), defaultPlace().size());
    QCOMPARE(window.frameGeometry().topLeft(), defaultPlace().topLeft());
    QVERIFY(!window.isMaximized());
}

// A window as start-up makes it: its place restored before it shows.
std::unique_ptr<QWidget> startWindow(SettingsStore *settings)
{
    auto window = std::make_unique<QWidget>();
    (new WindowPlace(window.get(), settings))->restore();
    window->show();
    return window;
}

// The window of one start under a real window manager, run as a child of the test: its
// place restored from the settings in PELD_PLACE_SETTINGS, shown, and once framed (and
// any "WxH+X+Y" of PELD_PLACE_SET taken) its X window id on standard output. A line on
// standard input closes it, so that it keeps its place, and ends the run.
int placedWindowMain(int argc, char **argv)
{
    QApplication app(argc, argv);
    SettingsStore settings(qEnvironmentVariable("PELD_PLACE_SETTINGS"));
    QWidget window;
    window.setWindowTitle(QStringLiteral("Placed"));
    (new WindowPlace(&window, &settings))->restore();
    window.show();
    const auto waitFor = [&app](const std::function<bool()> &done) {
        for (QDeadlineTimer deadline(30000); !done() && !deadline.hasExpired();)
            app.processEvents(QEventLoop::AllEvents, 50);
        return done();
    };
    if (!waitFor([&window] { return window.isVisible() && window.frameGeometry() != window.geometry(); }))
        return 3;
    const QRegularExpressionMatch set =
        QRegularExpression(QStringLiteral("^(\\d+)x(\\d+)\\+(\\d+)\\+(\\d+)$")).match(qEnvironmentVariable("PELD_PLACE_SET"));
    if (set.hasMatch()) {
        const QRect wanted(set.captured(3).toInt(), set.captured(4).toInt(), set.captured(1).toInt(),
                           set.captured(2).toInt());
        window.setGeometry(wanted);
        waitFor([&] { return window.geometry() == wanted; });
    }
    // What the window asked of the window manager has been done when nothing more comes.
    for (int i = 0; i < 10; ++i)
        app.processEvents(QEventLoop::AllEvents, 50);
    std::printf("%llu\n", static_cast<unsigned long long>(window.winId()));
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    window.close();
    return 0;
}

// A private X display of `size` with openbox managing it, for as long as it lives.
struct ManagedDisplay {
    QProcess server;
    QProcess manager;
    QString name;

    explicit ManagedDisplay(QSize size)
    {
        // Xvfb picks a free display and says which on the descriptor given.
        server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                              QStringLiteral("0"),
                                              QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()),
                                              QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!server.waitForStarted())
            return;
        for (QDeadlineTimer deadline(30000); !server.canReadLine() && !deadline.hasExpired();)
            server.waitForReadyRead(100);
        const QString number = QString::fromLatin1(server.readLine()).trimmed();
        if (number.isEmpty())
            return;
        name = QLatin1Char(':') + number;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), name);
        manager.setProcessEnvironment(env);
        manager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        // openbox manages the screen once it says which window manager runs there.
        for (QDeadlineTimer deadline(30000); !deadline.hasExpired(); QThread::msleep(50)) {
            if (!run({QStringLiteral("xprop"), QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                     .contains(QStringLiteral("window id")))
                continue;
            return;
        }
        name.clear();
    }
    ~ManagedDisplay()
    {
        manager.kill();
        manager.waitForFinished();
        server.kill();
        server.waitForFinished();
    }

    QString run(QStringList command) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), name);
        p.setProcessEnvironment(env);
        p.start(command.takeFirst(), command);
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // The rectangle of the window manager's frame around the window `id`, as the X server
    // has it: the child of the root window that holds it.
    QRect frameOf(quint64 id) const
    {
        static const QRegularExpression rootRe(QStringLiteral("Root window id: (0x[0-9a-f]+)"));
        static const QRegularExpression parentRe(QStringLiteral("Parent window id: (0x[0-9a-f]+)"));
        QString window = QStringLiteral("0x") + QString::number(id, 16);
        for (int depth = 0; depth < 10; ++depth) {
            const QString tree = run({QStringLiteral("xwininfo"), QStringLiteral("-tree"), QStringLiteral("-id"), window});
            const QString root = rootRe.match(tree).captured(1);
            const QString parent = parentRe.match(tree).captured(1);
            if (root.isEmpty() || parent.isEmpty())
                return {};
            if (parent == root)
                break;
            window = parent;
        }
        const QString info = run({QStringLiteral("xwininfo"), QStringLiteral("-id"), window});
        const auto field = [&info](const char *label) {
            return QRegularExpression(QStringLiteral("%1:\\s*(-?\\d+)").arg(QLatin1String(label))).match(info).captured(1).toInt();
        };
        return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"));
    }
};

// One start of the placed window on `display`; its frame as the window system has it.
QRect startPlaced(const ManagedDisplay &display, const QString &settingsPath, double scale, const QString &set = {})
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PELD_PLACE_CHILD"), QStringLiteral("1"));
    env.insert(QStringLiteral("PELD_PLACE_SETTINGS"), settingsPath);
    env.insert(QStringLiteral("PELD_PLACE_SET"), set);
    env.insert(QStringLiteral("DISPLAY"), display.name);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
    env.remove(QStringLiteral("QT_AUTO_SCREEN_SCALE_FACTOR"));
    // Under AddressSanitizer: the X keyboard library hands strndup a buffer without a
    // closing nul, which strict string checks report although strndup stops at its bound.
    if (env.contains(QStringLiteral("ASAN_OPTIONS")))
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS"))
                       .replace(QStringLiteral("strict_string_checks=1"), QStringLiteral("strict_string_checks=0")));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    for (QDeadlineTimer deadline(60000); !child.canReadLine() && !deadline.hasExpired();) {
        if (!child.waitForReadyRead(100) && child.state() == QProcess::NotRunning)
            break;
    }
    if (child.state() == QProcess::NotRunning && !child.canReadLine())
        qWarning("the placed window's run ended early: %s", child.readAllStandardError().right(2000).constData());
    const quint64 id = child.readLine().trimmed().toULongLong();
    const QRect frame = id ? display.frameOf(id) : QRect();
    child.write("quit\n");
    child.closeWriteChannel();
    if (!child.waitForFinished(30000))
        child.kill();
    return frame;
}

bool canRunAWindowManager()
{
    for (const char *tool : {"Xvfb", "openbox", "xwininfo", "xprop"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            return false;
    }
    return true;
}

} // namespace

class TestWindowPlace : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theFirstStartTakesTheDefaultCentred();
    void sizeAndPlaceComeBack();
    void aMaximisedWindowOpensMaximised();
    void movesAreKeptWithoutAClose();
    void anUnusablePlaceTakesTheDefault_data();
    void anUnusablePlaceTakesTheDefault();
    void theFrameIsFittedInside_data();
    void theFrameIsFittedInside();
    void theFramedWindowFitsTheScreen_data();
    void theFramedWindowFitsTheScreen();
};

void TestWindowPlace::theFirstStartTakesTheDefaultCentred()
{
    Settings s;
    auto settings = s.open();
    auto window = startWindow(settings.get());
    expectDefault(*window);
}

void TestWindowPlace::sizeAndPlaceComeBack()
{
    Settings s;
    const QRect left(available().topLeft() + QPoint(30, 40), QSize(520, 410));
    {
        auto settings = s.open();
        auto window = startWindow(settings.get());
        window->setGeometry(left);
        QTRY_COMPARE(window->geometry(), left);
        window->close();
    }
    QVERIFY(s.open()->text(QStringLiteral("window.geometry")));
    auto settings = s.open();
    auto window = startWindow(settings.get());
    QCOMPARE(window->geometry(), left);
    QVERIFY(!window->isMaximized());
}

void TestWindowPlace::aMaximisedWindowOpensMaximised()
{
    Settings s;
    const QRect normal(available().topLeft() + QPoint(20, 30), QSize(500, 400));
    {
        auto settings = s.open();
        auto window = startWindow(settings.get());
        window->setGeometry(normal);
        QTRY_COMPARE(window->geometry(), normal);
        window->showMaximized();
        QTRY_VERIFY(window->isMaximized());
        window->close();
    }
    auto settings = s.open();
    auto window = startWindow(settings.get());
    QTRY_VERIFY(window->isMaximized());
    // Leaving the maximised state returns to the size it had before.
    window->showNormal();
    QTRY_COMPARE(window->geometry(), normal);
}

void TestWindowPlace::movesAreKeptWithoutAClose()
{
    Settings s;
    const QRect moved(available().topLeft() + QPoint(60, 50), QSize(480, 360));
    auto settings = s.open();
    auto window = startWindow(settings.get());
    window->setGeometry(moved);
    // A moment later the place is on disk, so a run that ends without closing keeps it.
    const QByteArray shown = window->saveGeometry();
    QTRY_COMPARE(preferenceKeys().windowGeometry.stored(*s.open()), std::optional<QByteArray>(shown));
    auto later = s.open();
    auto next = startWindow(later.get());
    QCOMPARE(next->geometry(), moved);
}

void TestWindowPlace::anUnusablePlaceTakesTheDefault_data()
{
    QTest::addColumn<QString>("kept");
    const auto savedAt = [](const QRect &place) {
        QWidget window;
        window.setGeometry(place);
        return QString::fromLatin1(window.saveGeometry().toBase64());
    };
    const QRect screen = available();
    QTest::newRow("far right of every screen") << savedAt(QRect(screen.right() + 4000, 100, 600, 400));
    QTest::newRow("far above every screen") << savedAt(QRect(100, screen.top() - 5000, 600, 400));
    QTest::newRow("a corner only on screen")
        << savedAt(QRect(screen.topLeft() - QPoint(590, 390), QSize(600, 400)));
    QTest::newRow("not Base64") << QStringLiteral("%%% not a place %%%");
    QTest::newRow("Base64 of something else") << QString::fromLatin1(QByteArray("hello there").toBase64());
    QTest::newRow("empty") << QString();
}

void TestWindowPlace::anUnusablePlaceTakesTheDefault()
{
    QFETCH(QString, kept);
    Settings s;
    s.open()->setText(QStringLiteral("window.geometry"), kept);
    auto settings = s.open();
    auto window = startWindow(settings.get());
    expectDefault(*window);
}

void TestWindowPlace::theFrameIsFittedInside_data()
{
    QTest::addColumn<QRect>("inner");
    QTest::addColumn<bool>("centre");
    QTest::addColumn<QRect>("fitted");
    // A frame of 4 at the sides and below and a title bar of 24, on a screen of 1280x720.
    QTest::newRow("the default, too high by its title bar")
        << QRect(144, 0, 1000, 720) << true << QRect(140, 24, 1000, 692);
    QTest::newRow("fits already, kept") << QRect(104, 124, 600, 400) << false << QRect(104, 124, 600, 400);
    QTest::newRow("from a bigger screen") << QRect(64, 64, 1800, 1000) << false << QRect(4, 24, 1272, 692);
    QTest::newRow("over the right edge, moved in") << QRect(1004, 124, 600, 400) << false << QRect(676, 124, 600, 400);
    QTest::newRow("over the bottom edge, moved up") << QRect(104, 600, 600, 400) << false << QRect(104, 316, 600, 400);
}

void TestWindowPlace::theFrameIsFittedInside()
{
    QFETCH(QRect, inner);
    QFETCH(bool, centre);
    QFETCH(QRect, fitted);
    const QRect frame = inner.marginsAdded(QMargins(4, 24, 4, 4));
    const QRect available(0, 0, 1280, 720);
    const QRect got = WindowPlace::fittedInner(frame, inner, available, QSize(200, 100), centre);
    QCOMPARE(got, fitted);
    QVERIFY(available.contains(got.marginsAdded(QMargins(4, 24, 4, 4))));
}

void TestWindowPlace::theFramedWindowFitsTheScreen_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("keptFromBigger");
    const struct {
        const char *name;
        QSize size;
        double scale;
    } screens[] = {{"1280x720", {1280, 720}, 1}, {"1366x768", {1366, 768}, 1}, {"1400x900 at scale 2", {1400, 900}, 2}};
    for (const auto &s : screens) {
        QTest::addRow("%s, first start", s.name) << s.size << s.scale << false;
        QTest::addRow("%s, kept from a bigger screen", s.name) << s.size << s.scale << true;
    }
}

// Under openbox on screens of a laptop's sizes, the whole window, its frame as the window
// system has it, lies on the screen: at the first start, and when the place kept was made
// on a bigger screen.
void TestWindowPlace::theFramedWindowFitsTheScreen()
{
    QFETCH(QSize, screen);
    QFETCH(double, scale);
    QFETCH(bool, keptFromBigger);
    if (!canRunAWindowManager())
        QSKIP("needs Xvfb, openbox, xwininfo and xprop");
    Settings s;
    if (keptFromBigger) {
        const ManagedDisplay big(QSize(3840, 2400));
        QVERIFY(!big.name.isEmpty());
        const QRect there = startPlaced(big, s.path(), scale, QStringLiteral("1800x1000+100+100"));
        QVERIFY(there.width() > 1800 * scale);
        QVERIFY(s.open()->text(QStringLiteral("window.geometry")));
    }
    const ManagedDisplay display(screen);
    QVERIFY(!display.name.isEmpty());
    const QRect frame = startPlaced(display, s.path(), scale);
    QVERIFY(frame.isValid());
    const QRect whole(QPoint(0, 0), screen);
    QVERIFY2(whole.contains(frame), qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                                                   .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
    // Not shrunk for nothing: the first start keeps its default width where it fits.
    if (!keptFromBigger && screen.width() / scale > WindowPlace::defaultSize.width() + 40)
        QVERIFY(frame.width() >= WindowPlace::defaultSize.width() * scale);
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet("PELD_PLACE_CHILD"))
        return placedWindowMain(argc, argv);
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestWindowPlace test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_window_place.moc"
