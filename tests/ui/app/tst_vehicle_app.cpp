#include "frame/preferences/app_preferences.h"
#include "frame/lock/local_auth_service.h"
#include "frame/update/update_checker.h"
#include "frame/preferences/sync_preferences.h"
#include "records/lookup_service.h"
#include "support/fake_platform.h"
#include "support/lock_screen_parts.h"
#include "support/await.h"
#include "support/fake_biometric_service.h"
#include "support/fake_cloud_drive.h"
#include "support/fake_http_server.h"
#include "support/fake_network_connection.h"
#include "support/fake_notification_service.h"
#include "support/fake_root_services.h"
#include "support/fake_sample_session.h"
#include "support/shell_parts_fixture.h"
#include "support/fixed_clock.h"
#include "support/manual_delay.h"
#include "support/memory_secret_store.h"
#include "support/open_dialog.h"
#include "support/shown_notice.h"
#include "support/shown_windows.h"
#include "sync/auto_sync.h"
#include "support/shown_notice.h"
#include "ui/common/notice.h"
#include "ui/common/notice_host.h"
#include "ui/common/placeholder_page.h"
#include "ui/common/screen_stack.h"
#include "ui/shell/app_shell.h"
#include "ui/lock/forgot_password_screen.h"
#include "ui/lock/lock_screen.h"
#include "ui/shell/more_screen.h"
#include "ui/shell/sample_banner.h"
#include "ui/app/vehicle_app.h"
#include "ui/records/insurance_edit_screen.h"

#include "ui/common/list_row.h"

#include <QCoroFuture>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include "sync/sync_busy.h"

#include <QMessageBox>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace peld;
using peld::test::await;

namespace {
const QByteArray offerFeed = R"({"windows": {"version": "9.0.0", "url": "https://apps.example.com/peld"}})";
constexpr qint64 minuteMs = 60'000;
} // namespace

class TestVehicleApp : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void startsLockedAndUnlocksWithTheNewPassword();
    void logOutReturnsToTheLockScreen();
    void awayLongerThanTheAutoLockTimeLocks_data();
    void awayLongerThanTheAutoLockTimeLocks();
    void firstOfSeveralHidesStartsTheClock();
    void anotherAppInFrontCountsAsAway();
    void noStrayWindowsAndTheFieldHasTheFocus();
    void minimisingCountsAsHiding();
    void sampleModeIsLeftInsteadOfLocked();
    void sampleButtonIsWithdrawnWhileOpening();
    void failedSampleOpeningStaysLocked();
    void eraseAllOrderAndFailures_data();
    void eraseAllOrderAndFailures();
    void forgottenPasswordEraseUsesTheSameFlow();
    void filesTheEraseLeftAreNamedOverTheLock();
    void anUnfinishedEraseOffersOnlyToClose();
    void eraseRefusesWhileASyncRuns();
    void updateOfferOnlyWhileLocked();
    void aFailureOverTheLockScreenIsReadAndKept_data();
    void aFailureOverTheLockScreenIsReadAndKept();
    void disposeStopsNotificationsAndClosesTheDatabaseOnce();
    void disposeWaitsForTheSampleSessionBeingLeft();

private:
    void open(bool withSample = false);
    LockScreen *lockScreen() const { return qobject_cast<LockScreen *>(app->stack()->widget(0)); }
    AppShell *shell() const { return qobject_cast<AppShell *>(app->stack()->widget(0)); }
    void awayFor(qint64 ms)
    {
        app->handleLifecycle(AppLifecycle::hidden);
        clock.advanceMs(ms);
        app->handleLifecycle(AppLifecycle::resumed);
    }

    QStringList log;
    test::FixedClock clock;
    test::ManualDelay delay;
    test::FakeBiometricService biometric;
    std::unique_ptr<AppPreferences> preferences;
    test::FakePlatform platform;
    std::unique_ptr<test::RepositoryFixture> records; // the live records the shell shows
    std::unique_ptr<test::ShellPartsFixture> live;     // the services over them
    std::unique_ptr<test::MemorySecretStore> secrets;
    std::unique_ptr<test::FakeRecordDatabase> database;
    std::unique_ptr<test::FakeNotificationService> notifications;
    // Automatic sync switched on, over the two drives below.
    SyncPreferences autoSyncOn;
    test::FakeNetworkConnection network;
    std::unique_ptr<AutoSync> autoSync;
    std::unique_ptr<LookupService> lookup;
    std::unique_ptr<test::FakeCloudDrive> oneDrive, googleDrive;
    test::FakeEraseService *erase = nullptr;
    std::unique_ptr<test::FakeHttpServer> server;
    std::unique_ptr<UpdateChecker> checker;
    std::function<QCoro::Task<std::unique_ptr<SampleSession>>()> opener;
    SyncBusy syncBusy;
    std::unique_ptr<VehicleApp> app;
};

void TestVehicleApp::init()
{
    log.clear();
    clock = test::FixedClock();
    secrets = std::make_unique<test::MemorySecretStore>();
    database = std::make_unique<test::FakeRecordDatabase>(log);
    notifications = std::make_unique<test::FakeNotificationService>();
    notifications->log = &log;
    LookupCredentials held = LookupService::emptyCredentials();
    held.dvlaKey = QStringLiteral("dvla-key");
    lookup = std::make_unique<LookupService>(held);
    connect(lookup.get(), &LookupService::changed, this, [this] {
        if (lookup->credentials() == LookupService::emptyCredentials())
            log << QStringLiteral("lookup.clear");
    });
    oneDrive = std::make_unique<test::FakeCloudDrive>(QStringLiteral("OneDrive"));
    googleDrive = std::make_unique<test::FakeCloudDrive>(QStringLiteral("Google Drive"));
    oneDrive->log = googleDrive->log = &log;
    autoSyncOn.setAuto(true);
    autoSync = std::make_unique<AutoSync>(
        AutoSync::Parts{{oneDrive.get(), googleDrive.get()}, autoSyncOn, network, clock});
    preferences = std::make_unique<AppPreferences>();
    records = std::make_unique<test::RepositoryFixture>();
    live = std::make_unique<test::ShellPartsFixture>(*records);
    server = std::make_unique<test::FakeHttpServer>();
    QVERIFY(server->listen());
    server->respond("/latest.json", test::FakeResponse::json(R"({"windows": {"version": "0.1.0", "url": "https://x.example"}})"));
    checker = std::make_unique<UpdateChecker>(server->url(QStringLiteral("/latest.json")));
    opener = [this]() -> QCoro::Task<std::unique_ptr<SampleSession>> {
        log << QStringLiteral("sample.open");
        co_return std::make_unique<test::FakeSampleSession>(log);
    };
}

void TestVehicleApp::cleanup()
{
    app.reset();
    autoSync.reset();
    live.reset();
    records.reset();
}

void TestVehicleApp::open(bool withSample)
{
    VehicleApp::Services services{{records->repo, clock, *preferences, platform.pickers(),
                                   live->parts(*notifications), &openInsuranceForVehicle},
                                  *database,
                                  *lookup,
                                  syncBusy};
    services.cloud = CloudDrives(*oneDrive, *googleDrive, *autoSync);
    VehicleApp::Environment env(*secrets, delay);
    env.passwordKdf = Pbkdf2(1000);
    env.biometric = &biometric;
    env.updateChecker = checker.get();
    env.openAddress = [this](const QUrl &url) {
        log << QStringLiteral("open ") + url.toString();
        return true;
    };
    if (withSample)
        env.openSample = opener;
    env.makeEraseService = [this](const VehicleApp::Services &given) -> std::unique_ptr<EraseService> {
        if (&given.database != database.get())
            return nullptr;
        auto made = std::make_unique<test::FakeEraseService>(log);
        erase = made.get();
        erase->onErase = [this] { secrets->values.clear(); };
        return made;
    };
    app = std::make_unique<VehicleApp>(services, std::move(env));
    app->resize(800, 700);
    app->show();
    QVERIFY(QTest::qWaitForWindowExposed(app.get()));
    QVERIFY(lockScreen());
    QTRY_VERIFY(lockScreen()->isSetUp().has_value());
    log.removeAll(QStringLiteral("db.refresh")); // the window's first activation counts as a return
}

void TestVehicleApp::startsLockedAndUnlocksWithTheNewPassword()
{
    open();
    QCOMPARE(app->state(), VehicleApp::State::locked);
    QCOMPARE(app->windowTitle(), QStringLiteral("PELD"));
    QCOMPARE(lockScreen()->isSetUp(), false);
    QVERIFY(!test::sampleButton(lockScreen())->isVisible()); // no sample data in this build
    QTest::keyClicks(test::passwordField(lockScreen()), QStringLiteral("correct horse"));
    QTest::keyClicks(test::confirmField(lockScreen()), QStringLiteral("correct horse"));
    QTest::mouseClick(test::submitButton(lockScreen()), Qt::LeftButton);
    QTRY_COMPARE(app->state(), VehicleApp::State::unlocked);
    QVERIFY(shell());
    QCOMPARE(shell()->selectedIndex(), int(AppShell::vehicles));
    QVERIFY(!app->sampleBanner()->isVisible());
    // Automatic sync asks each drive in turn whether it is signed in.
    QCOMPARE(log, (QStringList{"notifications.start", "OneDrive.isSignedIn", "Google Drive.isSignedIn"}));
    QVERIFY(await(app->auth().verify(QStringLiteral("correct horse"))));
}

void TestVehicleApp::logOutReturnsToTheLockScreen()
{
    open();
    app->onUnlocked();
    shell()->setSelectedIndex(AppShell::more);
    auto *more = qobject_cast<MoreScreen *>(shell()->currentScreen());
    QTest::mouseClick(more->rows().first(), Qt::LeftButton);
    QCOMPARE(app->stack()->depth(), 2);
    log.clear();
    // The log-out button is on the More list; go back to it first.
    app->stack()->goBack();
    QTest::mouseClick(more->findChild<QToolButton *>(QStringLiteral("logOut")), Qt::LeftButton);
    QCOMPARE(app->state(), VehicleApp::State::locked);
    QCOMPARE(app->stack()->depth(), 1);
    QVERIFY(lockScreen());
    QCOMPARE(log, QStringList{"notifications.stop"});

    // Unlocking again builds a fresh shell with Vehicles selected.
    app->onUnlocked();
    QCOMPARE(shell()->selectedIndex(), int(AppShell::vehicles));
}

void TestVehicleApp::awayLongerThanTheAutoLockTimeLocks_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<qint64>("awayMs");
    QTest::addColumn<bool>("locks");
    QTest::newRow("default, exactly 5 minutes") << 0 << 5 * minuteMs << false;
    QTest::newRow("default, one moment longer") << 0 << 5 * minuteMs + 1 << true;
    QTest::newRow("1 minute, exactly") << 1 << minuteMs << false;
    QTest::newRow("1 minute, one moment longer") << 1 << minuteMs + 1 << true;
    QTest::newRow("30 minutes, 29") << 30 << 29 * minuteMs << false;
}

void TestVehicleApp::awayLongerThanTheAutoLockTimeLocks()
{
    QFETCH(int, minutes);
    QFETCH(qint64, awayMs);
    QFETCH(bool, locks);
    if (minutes)
        preferences->autoLock.set(minutes);
    open();
    app->onUnlocked();
    shell()->setSelectedIndex(AppShell::reports);
    log.clear();
    awayFor(awayMs);
    QCOMPARE(app->state(), locks ? VehicleApp::State::locked : VehicleApp::State::unlocked);
    QStringList expected{"db.refresh"};
    if (locks)
        expected << "notifications.stop";
    QCOMPARE(log, expected);
    // The refresh dates the policies by the root's own clock.
    QVERIFY(!database->clocks.isEmpty());
    QCOMPARE(database->clocks.last(), static_cast<const Clock *>(&clock));
    if (!locks)
        QCOMPARE(shell()->selectedIndex(), int(AppShell::reports));

    // A return while locked refreshes too, and never starts anything.
    log.clear();
    app->lock();
    log.clear();
    awayFor(60 * minuteMs);
    QCOMPARE(log, QStringList{"db.refresh"});
}

void TestVehicleApp::firstOfSeveralHidesStartsTheClock()
{
    open();
    app->onUnlocked();
    app->handleLifecycle(AppLifecycle::hidden);
    clock.advanceMs(3 * minuteMs);
    app->handleLifecycle(AppLifecycle::paused);
    app->handleLifecycle(AppLifecycle::hidden);
    clock.advanceMs(2 * minuteMs + 1);
    app->handleLifecycle(AppLifecycle::resumed);
    QCOMPARE(app->state(), VehicleApp::State::locked);

    // After a return the clock starts afresh.
    app->onUnlocked();
    awayFor(4 * minuteMs);
    app->handleLifecycle(AppLifecycle::resumed);
    clock.advanceMs(2 * minuteMs);
    app->handleLifecycle(AppLifecycle::resumed);
    QCOMPARE(app->state(), VehicleApp::State::unlocked);
}

void TestVehicleApp::anotherAppInFrontCountsAsAway()
{
    open();
    app->onUnlocked();
    log.clear();
    app->handleLifecycle(AppLifecycle::inactive);
    clock.advanceMs(3 * minuteMs);
    app->handleLifecycle(AppLifecycle::hidden); // the clock runs from the first step away
    clock.advanceMs(2 * minuteMs + 1);
    app->handleLifecycle(AppLifecycle::detached);
    app->handleLifecycle(AppLifecycle::resumed);
    QCOMPARE(app->state(), VehicleApp::State::locked);

    // A short look at another window does not lock.
    app->onUnlocked();
    app->handleLifecycle(AppLifecycle::inactive);
    clock.advanceMs(5 * minuteMs);
    app->handleLifecycle(AppLifecycle::resumed);
    QCOMPARE(app->state(), VehicleApp::State::unlocked);
}

void TestVehicleApp::noStrayWindowsAndTheFieldHasTheFocus()
{
    test::ShownWindows shown;
    open(true);
    QTRY_VERIFY(test::passwordField(lockScreen())->hasFocus());
    app->onUnlocked();
    // The keys go into the destination shown at once: Ctrl+N adds a vehicle.
    QTRY_VERIFY(shell() && shell()->currentScreen()->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::ControlModifier);
    QTRY_COMPARE(app->stack()->top()->objectName(), QStringLiteral("vehicleEditScreen"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_COMPARE(app->stack()->depth(), 1);
    for (int destination = AppShell::vehicles; destination <= AppShell::more; ++destination)
        shell()->setSelectedIndex(destination);
    auto *more = qobject_cast<MoreScreen *>(shell()->currentScreen());
    QVERIFY(more);
    for (int i = 0; i < more->rows().size(); ++i) {
        QTest::mouseClick(more->rows().at(i), Qt::LeftButton);
        QCoreApplication::processEvents();
        app->stack()->goBack();
    }
    QTest::mouseClick(more->findChild<QToolButton *>(QStringLiteral("logOut")), Qt::LeftButton);
    QCOMPARE(app->state(), VehicleApp::State::locked);
    // Keys typed at once after the log-out go into the password field.
    QTRY_VERIFY(test::passwordField(lockScreen())->hasFocus());
    QTest::mouseClick(test::sampleButton(lockScreen()), Qt::LeftButton);
    QTRY_COMPARE(app->state(), VehicleApp::State::sample);
    QCoreApplication::processEvents();
    QCOMPARE(shown.namesExcept({app.get()}), QStringList());
}

void TestVehicleApp::minimisingCountsAsHiding()
{
    open();
    app->onUnlocked();
    app->setWindowState(Qt::WindowMinimized);
    clock.advanceMs(5 * minuteMs + 1);
    app->setWindowState(Qt::WindowNoState);
    QTRY_COMPARE(app->state(), VehicleApp::State::locked);
}

void TestVehicleApp::sampleModeIsLeftInsteadOfLocked()
{
    open(true);
    QVERIFY(test::sampleButton(lockScreen())->isVisible());
    QTest::mouseClick(test::sampleButton(lockScreen()), Qt::LeftButton);
    QTRY_COMPARE(app->state(), VehicleApp::State::sample);
    QVERIFY(shell());
    QVERIFY(app->sampleBanner()->isVisible());
    QCOMPARE(log, QStringList{"sample.open"}); // neither notifications nor sync start

    log.clear();
    awayFor(5 * minuteMs + 1);
    QCOMPARE(app->state(), VehicleApp::State::locked);
    QVERIFY(lockScreen());
    QVERIFY(!app->sampleBanner()->isVisible());
    QCOMPARE(log, (QStringList{"db.refresh", "sampleDb.refresh"}));
    QTRY_COMPARE(log.count(QStringLiteral("sample.close")), 1); // after the next frame

    // "Exit sample data" and "Log out" end the sample mode the same way.
    app->openSample();
    QTRY_COMPARE(app->state(), VehicleApp::State::sample);
    QTest::mouseClick(app->sampleBanner()->exitButton(), Qt::LeftButton);
    QCOMPARE(app->state(), VehicleApp::State::locked);
    app->openSample();
    QTRY_COMPARE(app->state(), VehicleApp::State::sample);
    app->lock();
    QCOMPARE(app->state(), VehicleApp::State::locked);
    QTRY_COMPARE(log.count(QStringLiteral("sample.close")), 3);
    QVERIFY(!log.contains(QStringLiteral("notifications.stop")));
}

void TestVehicleApp::sampleButtonIsWithdrawnWhileOpening()
{
    auto pending = std::make_shared<QPromise<void>>();
    pending->start();
    int opened = 0;
    opener = [&, pending]() -> QCoro::Task<std::unique_ptr<SampleSession>> {
        ++opened;
        co_await pending->future();
        co_return std::make_unique<test::FakeSampleSession>(log);
    };
    open(true);
    QTest::mouseClick(test::sampleButton(lockScreen()), Qt::LeftButton);
    QVERIFY(app->isOpeningSample());
    QVERIFY(!test::sampleButton(lockScreen())->isVisible());
    app->openSample();
    QCOMPARE(opened, 1);
    pending->finish();
    QTRY_COMPARE(app->state(), VehicleApp::State::sample);
    QVERIFY(!app->isOpeningSample());
}

void TestVehicleApp::failedSampleOpeningStaysLocked()
{
    opener = []() -> QCoro::Task<std::unique_ptr<SampleSession>> {
        throw UserError(QStringLiteral("No space left on the disk."));
        co_return std::unique_ptr<SampleSession>();
    };
    open(true);
    QTest::mouseClick(test::sampleButton(lockScreen()), Qt::LeftButton);
    QTRY_VERIFY(!app->isOpeningSample());
    QCOMPARE(app->state(), VehicleApp::State::locked);
    QVERIFY(test::sampleButton(lockScreen())->isVisible());
    Notice *notice = Notice::of(app.get());
    QVERIFY(notice && notice->isVisible());
    QCOMPARE(notice->text(), QStringLiteral("Could not open the sample data: No space left on the disk."));
}

void TestVehicleApp::eraseAllOrderAndFailures_data()
{
    QTest::addColumn<bool>("deleteCloud");
    QTest::addColumn<bool>("oneDriveSignedIn");
    QTest::addColumn<bool>("googleSignedIn");
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("expected");
    const QStringList signOuts{"OneDrive.signOut", "Google Drive.signOut"};
    const QStringList deviceErase{"erase.everything", "lookup.clear", "notifications.stop"};
    QTest::newRow("device only") << false << true << true << "" << ""
                                 << signOuts + deviceErase;
    QTest::newRow("cloud, nobody signed in")
        << true << false << false << "" << ""
        << QStringList{"OneDrive.isSignedIn", "Google Drive.isSignedIn"} + signOuts + deviceErase;
    QTest::newRow("cloud, both signed in")
        << true << true << true << "" << ""
        << QStringList{"OneDrive.isSignedIn", "OneDrive.deleteCloudCopy", "Google Drive.isSignedIn",
                       "Google Drive.deleteCloudCopy"} +
               signOuts + deviceErase;
    QTest::newRow("OneDrive removal fails: nothing erased, Google Drive untouched")
        << true << true << true << "delete" << "Could not reach OneDrive."
        << QStringList{"OneDrive.isSignedIn", "OneDrive.deleteCloudCopy"};
    QTest::newRow("OneDrive sign-out fails: Google Drive's is left out, the erase goes on")
        << false << true << true << "signOut" << ""
        << QStringList{"OneDrive.signOut"} + deviceErase;
    QTest::newRow("device erase fails: stays unlocked")
        << false << false << false << "erase" << "Could not empty the photo folder."
        << signOuts + QStringList{"erase.everything"};
}

void TestVehicleApp::eraseAllOrderAndFailures()
{
    QFETCH(bool, deleteCloud);
    QFETCH(bool, oneDriveSignedIn);
    QFETCH(bool, googleSignedIn);
    QFETCH(QString, failing);
    QFETCH(QString, error);
    QFETCH(QStringList, expected);
    oneDrive->signedIn = oneDriveSignedIn;
    googleDrive->signedIn = googleSignedIn;
    oneDrive->failDelete = failing == "delete";
    oneDrive->failSignOut = failing == "signOut";
    open();
    erase->fail = failing == "erase";
    await(app->auth().setUp(QStringLiteral("a long password")));
    app->onUnlocked();
    shell()->setSelectedIndex(AppShell::settings);
    app->stack()->push(new PlaceholderPage(QStringLiteral("Settings detail")));
    log.clear();

    QString failure;
    try {
        await(app->eraseAll(deleteCloud));
    } catch (const UserError &e) {
        failure = e.message();
    }
    QCOMPARE(failure, error);
    QCOMPARE(log, expected);
    if (error.isEmpty()) {
        QCOMPARE(app->state(), VehicleApp::State::locked);
        QCOMPARE(app->stack()->depth(), 1);
        // With no password stored any more the lock screen asks for a new one.
        QTRY_COMPARE(lockScreen()->isSetUp(), false);
    } else {
        QCOMPARE(app->state(), VehicleApp::State::unlocked);
        QCOMPARE(app->stack()->depth(), 2);
    }
}

void TestVehicleApp::eraseRefusesWhileASyncRuns()
{
    oneDrive->signedIn = googleDrive->signedIn = true;
    open();
    await(app->auth().setUp(QStringLiteral("a long password")));
    app->onUnlocked();
    log.clear();
    std::optional<SyncBusy::Guard> running = syncBusy.tryAcquire();
    QVERIFY(running);
    QString failure;
    try {
        await(app->eraseAll(true));
    } catch (const UserError &e) {
        failure = e.message();
    }
    QCOMPARE(failure, QStringLiteral("A sync is already running."));
    QCOMPARE(log, QStringList());
    QCOMPARE(app->state(), VehicleApp::State::unlocked);

    // Once the sync has ended the erase goes ahead, holding the flag while it runs.
    running.reset();
    erase->onErase = [this] {
        log << (syncBusy.isBusy() ? QStringLiteral("busy") : QStringLiteral("free"));
        secrets->values.clear();
    };
    await(app->eraseAll(false));
    QVERIFY(log.contains(QStringLiteral("busy")));
    QVERIFY(!syncBusy.isBusy());
    QCOMPARE(app->state(), VehicleApp::State::locked);
}

void TestVehicleApp::forgottenPasswordEraseUsesTheSameFlow()
{
    oneDrive->signedIn = googleDrive->signedIn = true;
    await(LocalAuthService(*secrets, Pbkdf2(1000)).setUp(QStringLiteral("a long password")));
    open();
    QCOMPARE(lockScreen()->isSetUp(), true);
    QTest::mouseClick(test::forgotButton(lockScreen()), Qt::LeftButton);
    auto *forgot = qobject_cast<ForgotPasswordScreen *>(app->stack()->top());
    QVERIFY(forgot);
    QTRY_VERIFY(forgot->hasCode().has_value());
    log.clear();
    QTest::mouseClick(forgot->eraseHeader(), Qt::LeftButton);
    QTest::keyClicks(forgot->eraseField(), QStringLiteral(" erase "));
    QTest::mouseClick(forgot->eraseButton(), Qt::LeftButton);
    QTRY_COMPARE(app->stack()->depth(), 1);
    QCOMPARE(log, (QStringList{"OneDrive.signOut", "Google Drive.signOut", "erase.everything", "lookup.clear",
                               "notifications.stop"}));
    QCOMPARE(app->state(), VehicleApp::State::locked);
    QTRY_COMPARE(lockScreen()->isSetUp(), false);
}

void TestVehicleApp::filesTheEraseLeftAreNamedOverTheLock()
{
    open();
    const QString stuck = QDir::toNativeSeparators(QStringLiteral("/home/owner/Documents/tessaly_photos/stuck.jpg"));
    erase->leftBehind = {stuck};
    await(app->auth().setUp(QStringLiteral("a long password")));
    app->onUnlocked();
    await(app->eraseAll(false));
    // The device is as new all the same: locked, asking for a new password.
    QCOMPARE(app->state(), VehicleApp::State::locked);
    QTRY_COMPARE(lockScreen()->isSetUp(), false);
    QCOMPARE(test::noticeText(app.get()), QStringLiteral("PELD could not delete 1 file: ") + stuck);
}

void TestVehicleApp::anUnfinishedEraseOffersOnlyToClose()
{
    open();
    erase->unfinished = true;
    await(app->auth().setUp(QStringLiteral("a long password")));
    app->onUnlocked();
    await(app->eraseAll(false));
    // The password is gone but the records may not be: no new password can be set over
    // them in this run; the window offers only to close.
    QCOMPARE(app->state(), VehicleApp::State::locked);
    auto *box = app->findChild<QMessageBox *>();
    QVERIFY(box);
    QTRY_VERIFY(box->isVisible());
    QVERIFY(box->text().startsWith(QLatin1String("Could not delete the records: disk I/O error.")));
    QCOMPARE(box->buttons().size(), 1);
    QCOMPARE(box->buttons().constFirst()->text(), QStringLiteral("Close PELD"));
    QVERIFY(!lockScreen()->isEnabledTo(app.get()));
    box->buttons().constFirst()->click();
    QTRY_VERIFY(!app->window()->isVisible());
}

void TestVehicleApp::updateOfferOnlyWhileLocked()
{
    server->respond("/latest.json", test::FakeResponse::json(offerFeed));
    open();
    // The automatic check after the first frame finds the offer while the lock screen shows.
    QTRY_VERIFY(test::openDialog("confirmDialog"));
    QCOMPARE(server->requests().size(), 1);
    // Unlocking closes it.
    app->onUnlocked();
    QVERIFY(!test::openDialog("confirmDialog"));
    QTRY_VERIFY(!app->isCheckingUpdate());

    // A check that finds an offer once unlocked shows nothing.
    await(app->checkForUpdate(true));
    QCOMPARE(server->requests().size(), 2);
    QVERIFY(!test::openDialog("confirmDialog"));

    // From the lock screen: "Yes" opens the store page.
    app->lock();
    QTest::mouseClick(test::footerButton(lockScreen()), Qt::LeftButton);
    QTRY_VERIFY(test::openDialog("confirmDialog"));
    test::openDialog("confirmDialog")->findChild<QPushButton *>(QStringLiteral("accept"))->click();
    QTRY_VERIFY(log.contains(QStringLiteral("open https://apps.example.com/peld")));
}

void TestVehicleApp::aFailureOverTheLockScreenIsReadAndKept_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("width");
    for (const bool dark : {false, true})
        for (const int width : {600, 1400})
            QTest::addRow("%s, %d wide", dark ? "dark" : "light", width) << dark << width;
}

void TestVehicleApp::aFailureOverTheLockScreenIsReadAndKept()
{
    QFETCH(bool, dark);
    QFETCH(int, width);
    preferences->displayMode.set(dark ? DisplayMode::dark : DisplayMode::light);
    open();
    app->resize(width, 700);
    QTRY_VERIFY(!app->isCheckingUpdate()); // the automatic check after the first frame
    const QString setAside =
        QStringLiteral("Your settings file could not be read, so it was set aside as settings.json.damaged-20260314 "
                       "and PELD started with the usual settings.");
    showNotice(app.get(), setAside, NoticeKind::failure);
    QCOMPARE(test::unreadableNotice(app.get()), QString());
    NoticeHost *host = NoticeHost::of(app.get());

    // The owner's own update check says what it does, after the failure, not over it.
    QTest::mouseClick(test::footerButton(lockScreen()), Qt::LeftButton);
    QTRY_VERIFY(!app->isCheckingUpdate());
    QCOMPARE(test::noticeText(app.get()), setAside);
    QCOMPARE(host->waiting(), 1); // "Checking..." gave way to its outcome
    showNotice(lockScreen(), QStringLiteral("Copied ABCD"), NoticeKind::info, copiedNoticeTopic());
    QCOMPARE(test::noticeText(app.get()), setAside);

    // Unlocking puts the shell in the window: the failure stays on top of it, readable.
    app->onUnlocked();
    QVERIFY(shell());
    QCOMPARE(test::noticeText(app.get()), setAside);
    QCOMPARE(test::unreadableNotice(app.get()), QString());

    QVERIFY(QMetaObject::invokeMethod(host->timer(), "timeout"));
    QVERIFY(test::noticeText(app.get()).startsWith(QStringLiteral("You have the latest version of PELD")));
    QVERIFY(QMetaObject::invokeMethod(host->timer(), "timeout"));
    QCOMPARE(test::noticeText(app.get()), QStringLiteral("Copied ABCD"));
}

void TestVehicleApp::disposeStopsNotificationsAndClosesTheDatabaseOnce()
{
    open();
    app->onUnlocked();
    log.clear();
    await(app->dispose());
    await(app->dispose());
    app.reset();
    QCOMPARE(log, (QStringList{"notifications.dispose", "db.close"}));
}

void TestVehicleApp::disposeWaitsForTheSampleSessionBeingLeft()
{
    open(true);
    app->openSample();
    QTRY_COMPARE(app->state(), VehicleApp::State::sample);
    log.clear();
    app->exitSample();
    const QFuture<void> disposed = app->dispose();
    QVERIFY(!disposed.isFinished());
    QVERIFY(!log.contains(QStringLiteral("sample.close")));
    await(disposed);
    QCOMPARE(log, (QStringList{"notifications.dispose", "db.close", "sample.close"}));
}

QTEST_MAIN(TestVehicleApp)
#include "tst_vehicle_app.moc"
