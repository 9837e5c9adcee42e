#include "core/settings_store.h"
#include "frame/preferences/preference_keys.h"
#include "ui/app/window_place.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>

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

QTEST_MAIN(TestWindowPlace)
#include "tst_window_place.moc"
