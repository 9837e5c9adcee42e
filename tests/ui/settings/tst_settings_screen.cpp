#include "core/app_paths.h"
#include "ui/records/insurance_edit_screen.h"
#include "core/errors.h"
#include "frame/preferences/app_preferences.h"
#include "frame/preferences/sync_preferences.h"
#include "frame/lock/local_auth_service.h"
#include "frame/sample/sample_mode.h"
#include "frame/about/settings_links.h"
#include "platform/web_address_policy.h"
#include "core/settings_store.h"
#include "records/location_type_service.h"
#include "records/vehicle_make_service.h"
#include "records/vehicle_type_service.h"
#include "store/db_safety.h"
#include "sync/auto_sync.h"
#include "support/await.h"
#include "support/fake_biometric_service.h"
#include "support/fake_cloud_drive.h"
#include "support/fake_network_connection.h"
#include "support/fake_platform.h"
#include "support/fixed_clock.h"
#include "support/memory_secret_store.h"
#include "support/open_dialog.h"
#include "support/repository_fixture.h"
#include "support/shell_parts_fixture.h"
#include "support/shown_notice.h"
#include "ui/common/app_bar.h"
#include "ui/common/busy_dialog.h"
#include "ui/common/list_row.h"
#include "ui/common/notice.h"
#include "ui/common/placeholder_page.h"
#include "ui/common/screen_stack.h"
#include "ui/settings/delete_all_dialog.h"
#include "ui/settings/feedback_screen.h"
#include "ui/settings/preferences_screen.h"
#include "ui/settings/release_notes_screen.h"
#include "ui/settings/settings_screen.h"

#include <QCheckBox>
#include <QCoroFuture>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QApplication>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <optional>

using namespace peld;
using peld::test::noticeText;
using peld::test::await;

namespace {

QStringList rowNames(const SettingsScreen &screen)
{
    QStringList names;
    for (QWidget *row : screen.rows()) {
        auto *listRow = qobject_cast<ListRow *>(row);
        names.append(listRow && listRow->objectName() != QLatin1String("versionTile") ? listRow->title()
                                                                                      : row->objectName());
    }
    return names;
}

} // namespace

class TestSettingsScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void rowsInOrder_data();
    void rowsInOrder();
    void logOutFollowsTheLockDelay();
    void placesOnDisk();
    void rowsOpenTheirScreens_data();
    void rowsOpenTheirScreens();
    void webAddresses_data();
    void webAddresses();
    void databaseLine_data();
    void databaseLine();
    void deleteAllCancelledErasesNothing();
    void deleteAllWaitsBehindABusyDialog();
    void failedEraseSaysWhy_data();
    void failedEraseSaysWhy();

private:
    SettingsScreen *open(SettingsScreen::Options options = {});

    QTemporaryDir dir;
    test::RepositoryFixture records;
    std::unique_ptr<AppPreferences> preferences;
    test::FakePlatform platform;
    test::FixedClock clock;
    std::unique_ptr<test::ShellPartsFixture> live; // over `dir`, made afresh for every test
    std::optional<ShellServices> services;
    test::MemorySecretStore secrets;
    std::unique_ptr<LocalAuthService> auth;
    test::FakeBiometricService biometric;
    std::unique_ptr<ScreenStack> stack;
    QList<QUrl> opened;
    bool browserAnswers = true;
    int locks = 0;
    QList<bool> erases;
    std::function<QCoro::Task<void>(bool)> erase;
};

void TestSettingsScreen::initTestCase()
{
    auth = std::make_unique<LocalAuthService>(secrets, Pbkdf2(1000));
}

void TestSettingsScreen::init()
{
    opened.clear();
    browserAnswers = true;
    locks = 0;
    erases.clear();
    erase = [](bool) -> QCoro::Task<void> { co_return; };
    preferences = std::make_unique<AppPreferences>();
    services.reset();
    live = std::make_unique<test::ShellPartsFixture>(records.repo, *records.db, dir.path(), clock);
    services.emplace(records.repo, clock, *preferences, platform.pickers(), live->parts(),
                     &openInsuranceForVehicle);
    services->lock = LockServices(*auth, biometric);
}

void TestSettingsScreen::cleanup()
{
    stack.reset();
}

SettingsScreen *TestSettingsScreen::open(SettingsScreen::Options options)
{
    options.openAddress = [this](const QUrl &url) {
        opened.append(url);
        return browserAnswers;
    };
    auto *screen = new SettingsScreen(
        *services, [this] { ++locks; },
        [this](bool deleteCloud) {
            erases.append(deleteCloud);
            return erase(deleteCloud);
        },
        std::move(options));
    stack = std::make_unique<ScreenStack>();
    stack->resetTo(screen);
    stack->resize(600, 900);
    stack->show();
    return screen;
}

void TestSettingsScreen::rowsInOrder_data()
{
    QTest::addColumn<bool>("sample");
    QTest::addColumn<QStringList>("rows");
    const QStringList tail{"User guide", "Release notes", "Third-party notices", "versionTile", "makerLine"};
    QTest::newRow("normal") << false
                            << QStringList{"Log out",
                                           "Preferences",
                                           "Request a feature / report an issue",
                                           "recoveryCode",
                                           "Vehicle types",
                                           "Vehicle manufacturers",
                                           "Location types",
                                           "Vehicle lookup - for future version",
                                           "Sync between devices",
                                           "Photo storage folder",
                                           "Document storage folder",
                                           "Database and safety copies",
                                           "Delete all data"}
                                   + tail;
    QTest::newRow("sample") << true
                            << QStringList{"Log out", "Preferences", "Sample data", "Request a feature / report an issue",
                                           "Vehicle lookup - for future version"}
                                   + tail;
}

void TestSettingsScreen::rowsInOrder()
{
    QFETCH(bool, sample);
    QFETCH(QStringList, rows);
    live->sampleMode.setActive(sample);
    SettingsScreen *screen = open();
    QCOMPARE(rowNames(*screen), rows);
    QCOMPARE(screen->appBar()->title(), QStringLiteral("Settings"));

    ListRow *lookup = screen->row(QStringLiteral("Vehicle lookup - for future version"));
    QVERIFY(!lookup->isEnabled());
    QTest::mouseClick(lookup, Qt::LeftButton);
    QCOMPARE(stack->depth(), 1);
    if (!sample) {
        QCOMPARE(screen->row(QStringLiteral("Delete all data"))->titleLabel()->property("role").toString(),
                 QStringLiteral("error"));
    } else {
        ListRow *info = screen->row(QStringLiteral("Sample data"));
        QVERIFY(info->subtitle().contains(QLatin1String("made up")));
        QVERIFY(!info->isTappable());
    }
    QCOMPARE(screen->makerLine()->text().contains(QLatin1String("Orvelle 2026")), true);
}

void TestSettingsScreen::logOutFollowsTheLockDelay()
{
    SettingsScreen *screen = open();
    ListRow *logOut = screen->row(QStringLiteral("Log out"));
    QCOMPARE(logOut->subtitle(), QStringLiteral("You are also logged out after 5 minutes in the background"));
    preferences->autoLock.set(15);
    QCOMPARE(logOut->subtitle(), QStringLiteral("You are also logged out after 15 minutes in the background"));
    preferences->autoLock.set(1);
    QCOMPARE(logOut->subtitle(), QStringLiteral("You are also logged out after 1 minute in the background"));
    // A screen reader reads the line under the title with the row, as it is now.
    QCOMPARE(logOut->accessibleDescription(), logOut->subtitle());
    for (const char *title : {"Preferences", "Release notes", "Delete all data"}) {
        ListRow *row = screen->row(QString::fromLatin1(title));
        QVERIFY2(!row->subtitle().isEmpty(), title);
        QCOMPARE(row->accessibleDescription(), row->subtitle());
    }
    auto *version = screen->findChild<ListRow *>(QStringLiteral("versionTile"));
    QCOMPARE(version->accessibleDescription(), QStringLiteral("Version 0.46.0 - data is stored locally on this device"));

    QTest::mouseClick(logOut, Qt::LeftButton);
    QTest::mouseClick(screen->appBar()->findChild<QToolButton *>(QStringLiteral("logOut")), Qt::LeftButton);
    QCOMPARE(locks, 2);

    // Once round the screen by Tab, "Log out" is one stop: the row, which says when it
    // happens by itself.
    stack->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(stack.get()));
    logOut->setFocus(Qt::TabFocusReason);
    QStringList heard;
    QList<QWidget *> stops;
    for (int i = 0; i < 60 && !stops.contains(QApplication::focusWidget()); ++i) {
        QWidget *now = QApplication::focusWidget();
        stops.append(now);
        heard.append(now->accessibleName());
        QTest::keyClick(now, Qt::Key_Tab);
    }
    QCOMPARE(heard.count(QStringLiteral("Log out")), 1);
    QCOMPARE(stops.constFirst(), static_cast<QWidget *>(logOut));
    QCOMPARE(locks, 2);
}

void TestSettingsScreen::placesOnDisk()
{
    live->safety.setDatabasePath(dir.filePath(QStringLiteral("tessaly.sqlite")));
    SettingsScreen::Options options;
    options.photoFolder = dir.filePath(QStringLiteral("tessaly_photos"));
    options.documentFolder = dir.filePath(QStringLiteral("tessaly_documents"));
    SettingsScreen *screen = open(options);
    QCOMPARE(screen->row(QStringLiteral("Photo storage folder"))->subtitle(), options.photoFolder);
    QCOMPARE(screen->row(QStringLiteral("Document storage folder"))->subtitle(), options.documentFolder);
    ListRow *database = screen->row(QStringLiteral("Database and safety copies"));
    QCOMPARE(database->subtitle(),
             databaseLineText(live->safety.databasePath(), live->safety.backupsDirectory()));
    QVERIFY(database->subtitle().startsWith(QStringLiteral("Database: ") + dir.filePath("tessaly.sqlite") + u'\n'));
    QVERIFY(database->subtitleLabel()->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    QTest::mouseClick(database, Qt::LeftButton);
    QCOMPARE(stack->depth(), 1);
}

void TestSettingsScreen::rowsOpenTheirScreens_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("screen");
    QTest::newRow("preferences") << "Preferences" << "preferencesScreen";
    QTest::newRow("feedback") << "Request a feature / report an issue" << "feedbackScreen";
    QTest::newRow("release notes") << "Release notes" << "releaseNotesScreen";
    QTest::newRow("third-party notices") << "Third-party notices" << "thirdPartyNoticesScreen";
    QTest::newRow("vehicle types") << "Vehicle types" << "vehicleTypesScreen";
    QTest::newRow("vehicle makes") << "Vehicle manufacturers" << "vehicleMakesScreen";
    QTest::newRow("location types") << "Location types" << "locationTypesScreen";
    QTest::newRow("sync") << "Sync between devices" << "syncScreen";
}

void TestSettingsScreen::rowsOpenTheirScreens()
{
    QFETCH(QString, row);
    QFETCH(QString, screen);
    SettingsScreen *screenUnderTest = open();
    QTest::mouseClick(screenUnderTest->row(row), Qt::LeftButton);
    QCOMPARE(stack->depth(), 2);
    QWidget *top = stack->top();
    if (auto *page = qobject_cast<PlaceholderPage *>(top))
        QCOMPARE(page->appBar()->title(), screen);
    else
        QCOMPARE(top->objectName(), screen);
    QVERIFY(stack->goBack());
    QCOMPARE(stack->top(), screenUnderTest);
}

void TestSettingsScreen::webAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("answers");
    QTest::addColumn<bool>("triesBrowser");
    QTest::addColumn<bool>("notice");
    QTest::newRow("https opened") << "https://www.orvelle.co.uk/peld/user_guide" << true << true << false;
    QTest::newRow("browser refuses") << "https://www.orvelle.co.uk/peld/user_guide" << false << true << true;
    QTest::newRow("plain http") << "http://www.orvelle.co.uk/peld/user_guide" << true << false << true;
    QTest::newRow("https without host") << "https:///peld" << true << false << true;
    QTest::newRow("not an address") << "no address at all" << true << false << true;
}

void TestSettingsScreen::webAddresses()
{
    QFETCH(QString, address);
    QFETCH(bool, answers);
    QFETCH(bool, triesBrowser);
    QFETCH(bool, notice);
    browserAnswers = answers;
    SettingsScreen *screen = open();
    screen->openWebAddress(address);
    QCOMPARE(opened, triesBrowser ? QList<QUrl>{QUrl(address)} : QList<QUrl>{});
    QCOMPARE(noticeText(screen), notice ? "Could not open the link. The address is " + address : QString());
}

void TestSettingsScreen::databaseLine_data()
{
    QTest::addColumn<std::optional<QString>>("database");
    QTest::addColumn<std::optional<QString>>("backups");
    QTest::addColumn<QString>("text");
    QTest::newRow("both known") << std::optional<QString>("C:/Docs/tessaly.sqlite")
                                << std::optional<QString>("C:/Docs/PELD/backups")
                                << "Database: C:/Docs/tessaly.sqlite\nSafety copies (made before an upgrade): "
                                   "C:/Docs/PELD/backups";
    QTest::newRow("neither known") << std::optional<QString>() << std::optional<QString>()
                                   << "Database: not found\nSafety copies (made before an upgrade): unknown";
}

void TestSettingsScreen::databaseLine()
{
    QFETCH(std::optional<QString>, database);
    QFETCH(std::optional<QString>, backups);
    QFETCH(QString, text);
    QCOMPARE(databaseLineText(database, backups), text);
}

void TestSettingsScreen::deleteAllCancelledErasesNothing()
{
    SettingsScreen *screen = open();
    QTest::mouseClick(screen->row(QStringLiteral("User guide")), Qt::LeftButton);
    QCOMPARE(opened, QList<QUrl>{QUrl(userGuideUri())});
    QVERIFY(isSafeWebAddress(userGuideUri(), PlainHttp::Never) && isSafeWebAddress(orvelleWebsiteUri(), PlainHttp::Never));

    QTest::mouseClick(screen->row(QStringLiteral("Delete all data")), Qt::LeftButton);
    auto *dialog = screen->findChild<DeleteAllDialog *>();
    QVERIFY(dialog && dialog->isVisible());
    QTest::keyClicks(dialog->confirmationField(), QStringLiteral("ERASE"));
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!screen->findChild<DeleteAllDialog *>());
    QVERIFY(erases.isEmpty());
    QVERIFY(!screen->findChild<BusyDialog *>());
}

void TestSettingsScreen::deleteAllWaitsBehindABusyDialog()
{
    // An erase that only ends when the test says so.
    auto finished = std::make_shared<QPromise<void>>();
    finished->start();
    erase = [finished](bool) -> QCoro::Task<void> { co_await finished->future(); };
    SettingsScreen *screen = open();
    QFuture<void> flow = screen->deleteAll();
    auto *dialog = screen->findChild<DeleteAllDialog *>();
    QTest::keyClicks(dialog->confirmationField(), QStringLiteral("erase"));
    QTest::mouseClick(dialog->deleteButton(), Qt::LeftButton);
    QTRY_COMPARE(erases, QList<bool>{false});
    BusyDialog *busy = screen->findChild<BusyDialog *>();
    QVERIFY(busy && busy->isVisible());
    QCOMPARE(busy->findChild<QLabel *>()->text(), QStringLiteral("Deleting... please wait"));
    QTest::keyClick(busy, Qt::Key_Escape);
    busy->close();
    QVERIFY(busy->isVisible());

    finished->finish();
    await(std::move(flow));
    // Success leaves the busy dialog to the lock that follows the erase.
    QVERIFY(busy->isVisible());
    QCOMPARE(noticeText(screen), QString());
}

void TestSettingsScreen::failedEraseSaysWhy_data()
{
    QTest::addColumn<bool>("deleteCloud");
    QTest::addColumn<QString>("notice");
    QTest::newRow("device only") << false << "Could not delete everything: The folder is in use.";
    QTest::newRow("with the cloud copy")
        << true << "Not deleted: could not remove the cloud copy, and nothing was erased on this device. The folder "
                   "is in use.";
}

void TestSettingsScreen::failedEraseSaysWhy()
{
    QFETCH(bool, deleteCloud);
    QFETCH(QString, notice);
    erase = [](bool) -> QCoro::Task<void> {
        throw UserError(QStringLiteral("The folder is in use."));
        co_return;
    };
    test::FakeCloudDrive oneDrive(QStringLiteral("OneDrive"), true);
    test::FakeCloudDrive googleDrive(QStringLiteral("Google Drive"));
    SyncPreferences autoSyncOff;
    test::FakeNetworkConnection network;
    AutoSync autoSync{AutoSync::Parts{{&oneDrive, &googleDrive}, autoSyncOff, network, clock}};
    services->cloud = CloudDrives(oneDrive, googleDrive, autoSync);
    const auto forget = qScopeGuard([this] { services->cloud.reset(); });
    SettingsScreen *screen = open();
    QFuture<void> flow = screen->deleteAll();
    auto *dialog = screen->findChild<DeleteAllDialog *>();
    await(dialog->signedInKnown());
    if (deleteCloud)
        QTest::mouseClick(dialog->cloudTick(), Qt::LeftButton, {}, QPoint(8, dialog->cloudTick()->height() / 2));
    QTest::keyClicks(dialog->confirmationField(), QStringLiteral("ERASE"));
    QTest::mouseClick(dialog->deleteButton(), Qt::LeftButton);
    await(std::move(flow));
    QCOMPARE(erases, QList<bool>{deleteCloud});
    QTRY_VERIFY(!screen->findChild<BusyDialog *>());
    QCOMPARE(noticeText(screen), notice);
}

QTEST_MAIN(TestSettingsScreen)
#include "tst_settings_screen.moc"
