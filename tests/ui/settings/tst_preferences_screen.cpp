#include "core/settings_store.h"
#include "ui/records/insurance_edit_screen.h"
#include "frame/preferences/app_preferences.h"
#include "frame/lock/local_auth_service.h"
#include "frame/sample/sample_mode.h"
#include "frame/preferences/sync_preferences.h"
#include "support/await.h"
#include "support/fake_biometric_service.h"
#include "support/fake_cloud_drive.h"
#include "support/fake_network_connection.h"
#include "support/fake_platform.h"
#include "support/fixed_clock.h"
#include "support/fake_notification_service.h"
#include "support/memory_secret_store.h"
#include "support/repository_fixture.h"
#include "support/shell_parts_fixture.h"
#include "support/shown_notice.h"
#include "sync/auto_sync.h"
#include "ui/common/icons.h"
#include "ui/common/list_row.h"
#include "ui/common/notice.h"
#include "ui/common/setting_block.h"
#include "ui/common/setting_dropdown.h"
#include "ui/common/setting_switch_block.h"
#include "ui/common/toggle_switch.h"
#include "ui/settings/preferences_screen.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>

#include <memory>

using namespace peld;
using peld::test::noticeText;

namespace {

// Chooses the entry labelled `label` the way the owner does: from the keyboard.
void choose(SettingDropdown *dropdown, const QString &label)
{
    QComboBox *combo = dropdown->comboBox();
    const int target = combo->findText(label);
    QVERIFY2(target >= 0, qPrintable(label));
    combo->setFocus();
    while (combo->currentIndex() < target)
        QTest::keyClick(combo, Qt::Key_Down);
    while (combo->currentIndex() > target)
        QTest::keyClick(combo, Qt::Key_Up);
}

SettingDropdown *dropdownOf(QWidget *block) { return block->findChild<SettingDropdown *>(); }

// A part of the screen by its object name.
template <typename W = QWidget>
W *part(const QWidget *screen, const QString &name)
{
    W *found = screen->findChild<W *>(name);
    if (!found)
        qWarning("no part named %s", qPrintable(name));
    return found;
}

// The names of the blocks and groups, top to bottom.
QStringList blockNames(const QWidget *screen)
{
    QStringList names;
    const QWidget *column = part(screen, QStringLiteral("distance"))->parentWidget();
    for (const QWidget *child : column->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!child->objectName().isEmpty())
            names.append(child->objectName());
    }
    return names;
}

// The lead-time choices in the order of the reminder types.
QList<SettingDropdown *> leadDayDropdowns(const QWidget *screen)
{
    QList<SettingDropdown *> found;
    for (ReminderType type : allReminderTypes)
        found.append(part<SettingDropdown>(screen, QStringLiteral("leadDays.") + reminderTypeName(type)));
    return found;
}

// Turns the mouse wheel `notches` notches down over the middle of `target`, as the window
// system delivers it (spontaneous: only such wheel events travel on to the parents).
void turnWheel(QWidget *target, int notches)
{
    const QPointF local = QRectF(target->rect()).center();
    for (int i = 0; i < notches; ++i) {
        QWheelEvent wheel(local, target->mapToGlobal(local), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        qApp->notify(target, &wheel); // sendEvent would make it a synthetic one
    }
}


} // namespace

class TestPreferencesScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void blocksInOrder_data();
    void blocksInOrder();
    void choicesAreWrittenToTheSettingsFile();
    void leadDaysPerKind();
    void theCurrencyRowShowsTheChosenSign_data();
    void theCurrencyRowShowsTheChosenSign();
    void followsChangesMadeElsewhere();
    void wheelScrollsThePageUnlessTheControlHasFocus();
    void wifiOnlyWaitsForAutomaticSync();
    void notificationsNotAvailable();
    void eachControlSaysWhatItDoes();
    void notificationsAvailable_data();
    void notificationsAvailable();

private:
    PreferencesScreen *open(NotificationService &service);
    QString storedFile() const { return dir.filePath(QStringLiteral("settings.json")); }

    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<AppPreferences> preferences;
    test::FakePlatform platform;
    test::MemorySecretStore secrets;
    std::unique_ptr<LocalAuthService> auth;
    test::FakeBiometricService biometric;
    // Switched on, over no drives: an attempt always ends "nothing to do".
    SyncPreferences autoSyncOn;
    test::FakeNetworkConnection network;
    test::FixedClock clock;
    AutoSync autoSync{AutoSync::Parts{{}, autoSyncOn, network, clock}};
    // The drives the shell hands on beside it; the automatic sync above does not use them.
    test::FakeCloudDrive oneDrive{QStringLiteral("OneDrive")};
    test::FakeCloudDrive googleDrive{QStringLiteral("Google Drive")};
    test::FakeNotificationService notifications;
    test::RepositoryFixture records;
    test::ShellPartsFixture live{records};
    SampleMode &sampleMode = live.sampleMode;
    std::unique_ptr<PreferencesScreen> screen;
};

void TestPreferencesScreen::initTestCase()
{
    auth = std::make_unique<LocalAuthService>(secrets, Pbkdf2(1000));
    autoSyncOn.setAuto(true);
}

void TestPreferencesScreen::init()
{
    QFile::remove(storedFile());
    store = std::make_unique<SettingsStore>(storedFile());
    preferences = std::make_unique<AppPreferences>();
    preferences->useStore(store.get());
    preferences->loadAll();
    sampleMode.setActive(false);
    notifications.isAvailable = true;
    notifications.isEnabled = true;
    notifications.testAnswer = true;
    notifications.enabledCalls.clear();
    notifications.testsSent = 0;
    autoSync.resetInMemory();
}

void TestPreferencesScreen::cleanup()
{
    screen.reset();
}

PreferencesScreen *TestPreferencesScreen::open(NotificationService &service)
{
    ShellServices services(records.repo, clock, *preferences, platform.pickers(), live.parts(service),
                           &openInsuranceForVehicle);
    services.lock = LockServices(*auth, biometric);
    services.cloud = CloudDrives(oneDrive, googleDrive, autoSync);
    screen = std::make_unique<PreferencesScreen>(services);
    screen->resize(600, 900);
    screen->show();
    return screen.get();
}

void TestPreferencesScreen::blocksInOrder_data()
{
    QTest::addColumn<bool>("sample");
    QTest::addColumn<QStringList>("blocks");
    QTest::newRow("normal") << false
                            << QStringList{"distance", "displayMode", "currency", "notifications", "autoLock",
                                           "biometric", "reports", "updates", "autoSync"};
    QTest::newRow("sample") << true
                            << QStringList{"distance", "displayMode", "currency", "autoLock", "reports", "updates"};
}

void TestPreferencesScreen::blocksInOrder()
{
    QFETCH(bool, sample);
    QFETCH(QStringList, blocks);
    sampleMode.setActive(sample);
    open(notifications);
    QCOMPARE(blockNames(screen.get()), blocks);
    QCOMPARE(qobject_cast<SettingBlock *>(part(screen.get(), "distance"))->title(), QStringLiteral("Distance units"));
    QCOMPARE(qobject_cast<SettingBlock *>(part(screen.get(), "autoLock"))->title(), QStringLiteral("Lock after"));
}

void TestPreferencesScreen::choicesAreWrittenToTheSettingsFile()
{
    open(notifications);
    SettingDropdown *currency = dropdownOf(part(screen.get(), "currency"));
    QStringList kr;
    for (const SettingDropdown::Item &item : currency->items()) {
        if (item.label.contains(QLatin1String("(kr)")))
            kr.append(item.label);
    }
    QCOMPARE(kr, (QStringList{"Swedish krona (kr)", "Norwegian krone (kr)", "Danish krone (kr)"}));
    QCOMPARE(currency->items().at(6).label, QStringLiteral("Swiss franc (CHF)"));

    choose(dropdownOf(part(screen.get(), "distance")), QStringLiteral("Kilometres (km)"));
    choose(dropdownOf(part(screen.get(), "displayMode")), QStringLiteral("System default"));
    choose(currency, QStringLiteral("Norwegian krone (kr)"));
    choose(dropdownOf(part(screen.get(), "autoLock")), QStringLiteral("15 minutes"));
    choose(dropdownOf(part(screen.get(), "reports")), QStringLiteral("All time"));
    auto *updates = qobject_cast<SettingSwitchBlock *>(part(screen.get(), "updates"));
    QTest::mouseClick(updates->word(), Qt::LeftButton);
    QCOMPARE(updates->word()->text(), QStringLiteral("Off"));
    QCOMPARE(currency->shownText(), QStringLiteral("Norwegian krone (kr)"));

    // A fresh reader of the same file sees every choice, each with its own kind.
    const SettingsStore reread(storedFile());
    QCOMPARE(reread.text("pref.distanceUnit"), QStringLiteral("km"));
    QCOMPARE(reread.text("pref.displayMode"), QStringLiteral("system"));
    QCOMPARE(reread.text("pref.currency"), QStringLiteral("NOK"));
    QCOMPARE(reread.integer("pref.autoLockMinutes"), 15);
    QCOMPARE(reread.text("pref.report.period"), QStringLiteral("allTime"));
    QCOMPARE(reread.flag("pref.update.enabled"), false);
}

void TestPreferencesScreen::theCurrencyRowShowsTheChosenSign_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("icon");
    QTest::newRow("euro") << "Euro (€)" << "euro";
    QTest::newRow("US dollar") << "US dollar ($)" << "attach_money";
    QTest::newRow("Australian dollar") << "Australian dollar (A$)" << "attach_money";
    QTest::newRow("Swiss franc") << "Swiss franc (CHF)" << "currency_franc";
    QTest::newRow("Danish krone") << "Danish krone (kr)" << "payments";
    QTest::newRow("back to pounds") << "Pound sterling (£)" << "currency_pound";
}

void TestPreferencesScreen::theCurrencyRowShowsTheChosenSign()
{
    QFETCH(QString, choice);
    QFETCH(QString, icon);
    preferences->currency.set(currencyFromCode(QStringLiteral("SEK")));
    open(notifications);
    auto *block = qobject_cast<SettingBlock *>(part(screen.get(), "currency"));
    QVERIFY(block);
    QCOMPARE(block->iconName(), QStringLiteral("payments"));
    choose(dropdownOf(block), choice);
    QCOMPARE(block->iconName(), icon);
    QVERIFY(!materialPixmap(icon, Qt::black, 24).isNull());
}

void TestPreferencesScreen::leadDaysPerKind()
{
    open(notifications);
    const QList<SettingDropdown *> days = leadDayDropdowns(screen.get());
    QCOMPARE(days.size(), 4);
    for (SettingDropdown *d : days)
        QCOMPARE(d->shownText(), QStringLiteral("30 days"));
    choose(days.at(1), QStringLiteral("60 days")); // Tax
    QCOMPARE(days.at(0)->shownText(), QStringLiteral("30 days"));
    QCOMPARE(days.at(1)->shownText(), QStringLiteral("60 days"));
    QCOMPARE(days.at(2)->shownText(), QStringLiteral("30 days"));
    QCOMPARE(SettingsStore(storedFile()).integer("pref.lead.tax"), 60);
    QCOMPARE(SettingsStore(storedFile()).integer("pref.lead.mot"), std::nullopt);
    QStringList labels;
    for (QLabel *label : part(screen.get(), "notifications")->findChildren<QLabel *>()) {
        if (label->property("role").toString() == QLatin1String("small"))
            labels.append(label->text());
    }
    QCOMPARE(labels, (QStringList{"MOT", "Tax", "Insurance renewal", "Service"}));
}

void TestPreferencesScreen::followsChangesMadeElsewhere()
{
    open(notifications);
    preferences->leadTimes.set(ReminderType::service, 7);
    QCOMPARE(leadDayDropdowns(screen.get()).at(3)->shownText(), QStringLiteral("7 days"));
    preferences->autoLock.set(30);
    QCOMPARE(dropdownOf(part(screen.get(), "autoLock"))->shownText(), QStringLiteral("30 minutes"));

    QVERIFY(!part<QLabel>(screen.get(), "autoSyncStatus")->isVisible());
    test::await(autoSync.attempt());
    QVERIFY(part<QLabel>(screen.get(), "autoSyncStatus")->isVisible());
    QCOMPARE(part<QLabel>(screen.get(), "autoSyncStatus")->text(),
             QStringLiteral("Last automatic sync: ") + clock.nowUtc().toLocalTime().toString("d/M/yyyy HH:mm") +
                 QStringLiteral(" - nothing to do (not signed in to OneDrive or Google Drive)"));
    autoSync.resetInMemory();
    QVERIFY(!part<QLabel>(screen.get(), "autoSyncStatus")->isVisible());
}

void TestPreferencesScreen::wheelScrollsThePageUnlessTheControlHasFocus()
{
    open(notifications);
    screen->resize(600, 400);
    QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
    const QByteArray before = [this] {
        QFile file(storedFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QScrollBar *page = screen->findChild<QScrollArea *>()->verticalScrollBar();
    const QList<QComboBox *> controls = screen->findChildren<QComboBox *>();
    QCOMPARE(controls.size(), 9); // distance, display, currency, lock after, four lead times, report period
    // The screen opens with the keyboard on its first drop-down; here none has it.
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    for (QComboBox *control : controls) {
        const int index = control->currentIndex();
        page->setValue(page->minimum());
        turnWheel(control, 3);
        QVERIFY2(control->currentIndex() == index, qPrintable(control->parentWidget()->objectName()));
        QVERIFY(!control->hasFocus());
        QVERIFY(page->value() > page->minimum());
    }
    const QByteArray after = [this] {
        QFile file(storedFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QCOMPARE(after, before);
    QCOMPARE(preferences->autoLock.minutes(), 5);
    QCOMPARE(preferences->leadTimes.daysFor(ReminderType::insurance), 30);

    // Clicked into, the control takes the wheel as usual.
    QComboBox *lock = dropdownOf(part(screen.get(), "autoLock"))->comboBox();
    lock->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(lock->hasFocus());
    turnWheel(lock, 1);
    QCOMPARE(preferences->autoLock.minutes(), 15);
}

void TestPreferencesScreen::wifiOnlyWaitsForAutomaticSync()
{
    open(notifications);
    SettingSwitchBlock *wifi = part<SettingSwitchBlock>(screen.get(), "wifiOnlySwitch");
    QVERIFY(!wifi->isBlockEnabled());
    QCOMPARE(wifi->word()->text(), QStringLiteral("On")); // still shows its position
    QTest::mouseClick(wifi->word(), Qt::LeftButton);
    QVERIFY(preferences->sync.wifiOnly());

    QTest::mouseClick(part<SettingSwitchBlock>(screen.get(), "autoSyncSwitch")->toggle(), Qt::LeftButton);
    QVERIFY(preferences->sync.isAuto());
    QVERIFY(wifi->isBlockEnabled());
    QTest::mouseClick(wifi->word(), Qt::LeftButton);
    QVERIFY(!preferences->sync.wifiOnly());
    QCOMPARE(wifi->word()->text(), QStringLiteral("Off"));
    const SettingsStore reread(storedFile());
    QCOMPARE(reread.flag("pref.sync.auto"), true);
    QCOMPARE(reread.flag("pref.sync.wifiOnly"), false);
}

void TestPreferencesScreen::notificationsNotAvailable()
{
    notifications.isAvailable = false;
    open(notifications);
    SettingSwitchBlock *toggle = part<SettingSwitchBlock>(screen.get(), "notificationsSwitch");
    QCOMPARE(toggle->description(), QStringLiteral("Notifications are not available on this device yet"));
    QVERIFY(!toggle->isBlockEnabled());
    QCOMPARE(toggle->word()->text(), QStringLiteral("Off"));
    QTest::mouseClick(toggle->word(), Qt::LeftButton);
    QVERIFY(notifications.enabledCalls.isEmpty());
    QVERIFY(!part<ListRow>(screen.get(), "sendTestNotification")->isEnabled());
    QTest::mouseClick(part<ListRow>(screen.get(), "sendTestNotification"), Qt::LeftButton);
    QCOMPARE(notifications.testsSent, 0);
    // The lead days still work.
    QVERIFY(leadDayDropdowns(screen.get()).at(0)->comboBox()->isEnabled());
}

void TestPreferencesScreen::eachControlSaysWhatItDoes()
{
    notifications.isAvailable = false;
    open(notifications);
    // A screen reader reads a block's sentence with its control, as the keyboard lands on it.
    int described = 0;
    for (SettingBlock *block : screen->findChildren<SettingBlock *>()) {
        QWidget *control = nullptr;
        if (auto *toggle = qobject_cast<SettingSwitchBlock *>(block))
            control = toggle->toggle();
        else if (SettingDropdown *dropdown = dropdownOf(block); dropdown && block->child() == dropdown)
            control = dropdown->comboBox();
        if (!control)
            continue;
        QVERIFY2(!block->description().isEmpty(), qPrintable(block->title()));
        QCOMPARE(control->accessibleDescription(), block->description());
        ++described;
    }
    // Five drop-downs and at least six switches (the biometric row's among them).
    QVERIFY2(described >= 11, qPrintable(QString::number(described)));
    // The lead days keep naming what they are for.
    QCOMPARE(leadDayDropdowns(screen.get()).at(0)->comboBox()->accessibleDescription(),
             QStringLiteral("Warn me before the due date"));
    // A sentence that changes is read as it is now.
    notifications.isAvailable = true;
    Q_EMIT notifications.changed();
    SettingSwitchBlock *toggle = part<SettingSwitchBlock>(screen.get(), "notificationsSwitch");
    QCOMPARE(toggle->toggle()->accessibleDescription(),
             QStringLiteral("Shown while the app is open and unlocked"));
}

void TestPreferencesScreen::notificationsAvailable_data()
{
    QTest::addColumn<bool>("testAnswer");
    QTest::addColumn<QString>("notice");
    QTest::newRow("shown") << true << "Test notification sent";
    QTest::newRow("failed") << false << "Could not show a notification";
}

void TestPreferencesScreen::notificationsAvailable()
{
    QFETCH(bool, testAnswer);
    QFETCH(QString, notice);
    notifications.testAnswer = testAnswer;
    open(notifications);
    SettingSwitchBlock *toggle = part<SettingSwitchBlock>(screen.get(), "notificationsSwitch");
    QCOMPARE(toggle->description(), QStringLiteral("Shown while the app is open and unlocked"));
    QCOMPARE(toggle->word()->text(), QStringLiteral("On"));
    QTest::mouseClick(toggle->toggle(), Qt::LeftButton);
    QCOMPARE(notifications.enabledCalls, QList<bool>{false});
    QCOMPARE(toggle->word()->text(), QStringLiteral("Off"));

    QTest::mouseClick(part<ListRow>(screen.get(), "sendTestNotification"), Qt::LeftButton);
    QTRY_COMPARE(noticeText(screen.get()), notice);
    QCOMPARE(notifications.testsSent, 1);
}

QTEST_MAIN(TestPreferencesScreen)
#include "tst_preferences_screen.moc"
