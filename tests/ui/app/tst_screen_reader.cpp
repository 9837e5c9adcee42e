// What a screen reader finds on each screen, read through Qt's accessibility interface
// (on Linux the AT-SPI bridge hands the same to Orca): every control has a name, every
// line of information is read out as it is shown, the destinations answer the press and
// toggle actions and say which one is shown, and every dialog is on the tree with its
// title, texts and controls.

#include "frame/format/date_format.h"
#include "frame/lock/local_auth_service.h"
#include "support/accessible_tree.h"
#include "support/alert_spy.h"
#include "support/fake_biometric_service.h"
#include "support/fake_cloud_drive.h"
#include "support/fake_save_location_picker.h"
#include "support/manual_delay.h"
#include "support/memory_secret_store.h"
#include "support/open_dialog.h"
#include "support/shown_windows.h"
#include "support/sync_fixture.h"
#include "support/vehicle_files_fixture.h"
#include "ui/accessibility/accessible_widgets.h"
#include "ui/common/confirm_dialog.h"
#include "ui/common/date_field.h"
#include "ui/common/elided_label.h"
#include "ui/common/notice.h"
#include "ui/common/notice_host.h"
#include "ui/common/toggle_switch.h"
#include "ui/lock/recovery_code_tile.h"
#include "ui/kit/form_field.h"
#include "ui/kit/record_card.h"
#include "ui/common/theme.h"
#include "ui/accessibility/error_line.h"
#include "ui/common/keyboard_focus.h"
#include "ui/lock/forgot_password_screen.h"
#include "ui/lock/lock_screen.h"
#include "ui/records/breakdown_cover_edit_screen.h"
#include "ui/records/breakdown_cover_screen.h"
#include "ui/records/garage_edit_screen.h"
#include "ui/records/garage_screen.h"
#include "ui/records/insurance_edit_screen.h"
#include "ui/records/insurance_screen.h"
#include "ui/records/location_edit_screen.h"
#include "ui/records/location_screen.h"
#include "ui/records/make_picker_dialog.h"
#include "ui/vehicles/service_record_dialog.h"
#include "ui/settings/delete_all_dialog.h"
#include "ui/settings/preferences_screen.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/bottom_bar.h"
#include "ui/shell/navigation_cell.h"
#include "ui/shell/navigation_rail.h"
#include "ui/sync/code_dialog.h"
#include "ui/sync/export_screen.h"
#include "ui/sync/sync_screen.h"
#include "ui/vehicles/fuel_record_dialog.h"
#include "ui/vehicles/photo_viewer.h"
#include "ui/vehicles/vehicle_detail_screen.h"
#include "ui/vehicles/vehicle_edit_screen.h"
#include "ui/vehicles/vehicle_list_screen.h"

#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QComboBox>
#include <QTableView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QApplication>
#include <QVBoxLayout>

#include <memory>

using namespace peld;
using namespace peld::test;

namespace {

// A coroutine that finishes at once and ignores its flag; the shell, lock and forgotten-password
// screens are given it as their erase callback, so nothing they start in that slot does any work.
QCoro::Task<void> noErase(bool) { co_return; }

// The fixture's vehicle with its records, so the screens show rows and cards.
void addRecords(VehicleFilesFixture &f)
{
    // The fixture's full vehicle draft is made plain before saving: no location, owned and not
    // sold.
    VehicleDraft vehicle = fullVehicleDraft();
    vehicle.locationId.reset();
    vehicle.owned = true;
    vehicle.soldDate.reset();
    // Every save here is awaited before the next one, so each record is written before the screens
    // are built.
    await(f.repo.saveVehicle(vehicle, std::nullopt));
    // The policy runs from 1 Jan 2026 to 1 Jan 2027.
    InsuranceDraft policy = policyDraft(f.vehicleId, day(2026, 1, 1), day(2027, 1, 1));
    await(f.repo.saveInsurancePolicy(policy, std::nullopt));
    GarageDraft garage;
    garage.name = QStringLiteral("Quick Fit");
    garage.phone = QStringLiteral("01632 960001");
    await(f.repo.saveGarage(garage, std::nullopt));
    LocationDraft location;
    location.name = QStringLiteral("Home");
    location.locationType = QStringLiteral("Garage");
    location.postcode = QStringLiteral("AB1 2CD");
    await(f.repo.saveLocation(location, std::nullopt));
    BreakdownDraft cover;
    cover.provider = QStringLiteral("AA");
    cover.membershipNumber = QStringLiteral("123");
    cover.serviceTypes = QStringLiteral("Roadside");
    cover.renewalDate = day(2026, 9, 1);
    cover.emergencyPhone = QStringLiteral("0800 000000");
    await(f.repo.saveBreakdownCover(cover, std::nullopt));
    ServiceRecordDraft service;
    service.date = day(2026, 2, 1);
    service.mileage = 12000;
    service.costPence = 15000;
    service.notes = QStringLiteral("Oil and filter");
    await(f.repo.addServiceRecord(f.vehicleId, service));
    FuelRecordDraft fuel;
    fuel.date = day(2026, 3, 1);
    fuel.kind = QStringLiteral("Fuel");
    fuel.mileage = 12500;
    fuel.quantity = 40.5;
    fuel.costPence = 6120;
    await(f.repo.addFuelRecord(f.vehicleId, fuel));
    // Called once after every record is in, so screens opened later read all seven kinds of row.
    settle(*f.db);
}

// What a screen reader on Linux takes for a window (a frame) below `root`: Orca drops the
// keyboard moves of whatever sits under one it did not see open.
QStringList windowsInside(QWidget *root)
{
    // Each interface reachable from `root` is checked by role. An entry is the class name, a space
    // and the object name; a widget of class QWidget named "panel" gives "QWidget panel".
    QStringList found;
    for (QAccessibleInterface *iface : reachable(accessibleOf(root))) {
        // `root` itself is skipped, since the window being read is allowed to be a window; only
        // Window and Border roles under it count.
        if (iface->object() == root || (iface->role() != QAccessible::Window && iface->role() != QAccessible::Border))
            continue;
        found << QString::fromLatin1(iface->object()->metaObject()->className()) + QLatin1Char(' ') +
                     iface->object()->objectName();
    }
    return found;
}

// Every drop-down shown says what it is for and what it shows: its name is its label (the
// label whose buddy it is, related to it as its label wherever it sits, without the " *"),
// or its own name where it has no label, and its value and text are the shown choice.
QStringList dropDownsNotTold(QWidget *root)
{
    // Each entry reads "objectName (shown text): problem". Only the first check that fails is
    // reported for each box.
    QStringList wrong;
    for (QComboBox *box : root->findChildren<QComboBox *>()) {
        // A box hidden inside `root` is never read out, so it is not checked.
        if (!box->isVisibleTo(root))
            continue;
        QAccessibleInterface *iface = accessibleOf(box);
        // With no current item (index -1) the box shows its placeholder, so that is what the value
        // and text must match.
        const QString shown = box->currentIndex() >= 0 ? box->currentText() : box->placeholderText();
        const QString name = iface->text(QAccessible::Name);
        QString label;
        // The search covers the whole window, not just `root`, because the label may sit outside
        // the widget being read. If several labels name the box as their buddy, the last one found
        // wins.
        for (QLabel *candidate : box->window()->findChildren<QLabel *>())
            if (candidate->buddy() == box)
                label = candidate->text();
        const auto labels = iface->relations(QAccessible::Label);
        // Only the first Label relation counts; with none, `related` stays empty.
        const QString related = labels.isEmpty() ? QString() : labels.constFirst().first->text(QAccessible::Name);
        QAccessibleTextInterface *text = iface->textInterface();
        // The checks run in order: the name must be set, differ from the shown text and not end in
        // " *"; then Value, then the full text must equal the shown text; last, a box with a buddy
        // label must have a related label whose name equals its own. A box named "Distance units
        // *" fails at the first check and is reported as named "Distance units *".
        const QString problem =
            name.isEmpty() || name == shown || name.endsWith(QLatin1String(" *")) ? QStringLiteral("named \"%1\"").arg(name)
            : iface->text(QAccessible::Value) != shown                          ? QStringLiteral("value")
            : !text || text->text(0, text->characterCount()) != shown            ? QStringLiteral("text")
            : !label.isEmpty() && related != name                                ? QStringLiteral("label \"%1\"").arg(related)
                                                                                 : QString();
        if (!problem.isEmpty())
            wrong << QStringLiteral("%1 (%2): %3").arg(box->objectName(), shown, problem);
    }
    return wrong;
}

// Finds an open dialog by object name through `openDialog`, checking every 10 ms for up to 20 s.
// Returns nullptr on timeout, so the caller's QVERIFY fails instead of the run hanging.
QDialog *waitForDialog(const char *name)
{
    QDialog *dialog = nullptr;
    QDeadlineTimer deadline(20000);
    while (!(dialog = openDialog(name)) && !deadline.hasExpired())
        QTest::qWait(10);
    return dialog;
}

} // namespace

// Test cases that build real screens and dialogs over a fresh fixture for each test and read them
// through QAccessibleInterface, the same tree the platform bridge exports. `init` builds the
// fixture and the auth service before every slot, and `cleanup` takes them down again.
class TestScreenReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before any test builds a widget.
    void initTestCase();
    // Runs before each test, so every test starts from the same records and a password store with
    // no password in it.
    void init();
    // Runs after each test, even a failed one, so dialogs and screens do not carry over into the
    // next row.
    void cleanup();
    void everyControlIsNamedAndEveryLineReadOut_data();
    void everyControlIsNamedAndEveryLineReadOut();
    void destinationsAnswerTheActionsAndSayWhichIsShown_data();
    void destinationsAnswerTheActionsAndSayWhichIsShown();
    void dialogsAreOnTheTreeWithTitleTextsAndControls_data();
    void dialogsAreOnTheTreeWithTitleTextsAndControls();
    void theSyncOutcomeIsReadOut();
    void dateButtonsAreNamedByTheirField();
    void theEyeButtonSaysWhatItDoes();
    void noticesAreAlertsAndAnnounced();
    void lockErrorsBelongToTheirField_data();
    void lockErrorsBelongToTheirField();
    void forgottenPasswordErrorsAreHeardAtTheirField_data();
    void forgottenPasswordErrorsAreHeardAtTheirField();
    void preferenceDropDownsAreNamedByTheirLabel();
    void aCutOffLabelDescribesItselfInPlainText();
    void switchesCardsAndRowsAnswerPressWithTheirState_data();
    void switchesCardsAndRowsAnswerPressWithTheirState();
    void aCorrectedFieldLosesItsError();
    void keyMovesAreToldOnTheControlTheyMove();
    void anEmptyListIsSaidAtOneStop_data();
    void anEmptyListIsSaidAtOneStop();
    void returnOnAVehicleRowSaysWhatItShowed();
    void aDialogsHintsAreHeardWithTheirFieldsOnly();
    void aCardMenuOpenedByKeysStartsOnItsFirstEntry_data();
    void aCardMenuOpenedByKeysStartsOnItsFirstEntry();

private:
    // Opens what the row names; gives the widget to read (a window or a screen).
    QWidget *open(const QString &what);
    // Puts a fresh AppShell at the given window width. Returns nullptr if the shell never reaches
    // that width.
    AppShell *openShell(int width);

    // The data, window and services every screen is built on; rebuilt in `init` and destroyed in
    // `cleanup`.
    std::unique_ptr<VehicleFilesFixture> f;
    // The store is created before `auth` and must outlive it, because `auth` is built over a
    // reference to it.
    std::unique_ptr<test::MemorySecretStore> secrets;
    std::unique_ptr<LocalAuthService> auth;
    test::FakeBiometricService biometric;
    // Shared by the lock and forgotten-password screens. Their waits stay pending until a test
    // calls `finishAll`, so a test decides when a delayed answer arrives.
    test::ManualDelay delay;
    // Created only by the "sync" row of `open`; it stays empty otherwise.
    std::unique_ptr<SyncDevice> device;
    test::FakeSaveLocationPicker savePicker;
    // The two fake drives are built with opposite flags and are handed to the sync screen and to
    // the delete-all dialog.
    std::unique_ptr<FakeCloudDrive> oneDrive, googleDrive;
    std::unique_ptr<QWidget> loose; // a screen or dialog shown on its own
};

void TestScreenReader::initTestCase()
{
    // The theme is applied before any widget exists, so every screen is built under it.
    applyTheme(buildAppTheme());
    exposeAccessibleWidgets();
}

void TestScreenReader::init()
{
    f = std::make_unique<VehicleFilesFixture>();
    // The window starts at 1200 by 800; `openShell` changes the width again when a test needs it.
    f->window.resize(1200, 800);
    addRecords(*f);
    secrets = std::make_unique<test::MemorySecretStore>();
    // Built over the new store, so no password is set until a test calls `setUp`.
    auth = std::make_unique<LocalAuthService>(*secrets, Pbkdf2(1000));
    oneDrive = std::make_unique<FakeCloudDrive>(QStringLiteral("OneDrive"), true);
    googleDrive = std::make_unique<FakeCloudDrive>(QStringLiteral("Google Drive"), false);
}

void TestScreenReader::cleanup()
{
    // Open dialogs go first, while the fixture's window they were opened over still exists.
    deleteOpenDialogs();
    loose.reset();
    f.reset();
    device.reset();
    // Runs any waits a test left pending, so none of them fires during the next test.
    delay.finishAll();
}

AppShell *TestScreenReader::openShell(int width)
{
    // The resize happens before the shell is built. `_data` rows use 1200 for the navigation rail
    // and 480 for the bottom bar.
    f->window.resize(width, 800);
    auto *shell = new AppShell(f->services(), [] {}, noErase);
    // Replaces whatever the fixture's stack showed with the shell alone.
    f->stack->resetTo(shell);
    // One pass of the event loop lets the shell be laid out before the database is settled.
    QTest::qWait(0);
    settle(*f->db);
    // The width check proves layout has run at the new size; otherwise `showsRail` may still
    // describe the old width.
    if (!QTest::qWaitFor([&] { return shell->width() == width; }, 20000))
        return nullptr;
    return shell;
}

// Returns the fixture's window for screens and for the shell, the dialog itself for dialogs, and
// nullptr for a name it does not know or for a wait that ran out.
QWidget *TestScreenReader::open(const QString &what)
{
    // Opening insurance answers with a ready future, so a press on it finishes at once.
    const ShellServices services = f->services().withInsuranceOpener(
        [](const ShellServices &, QWidget *, const QString &) { return QtFuture::makeReadyFuture(); });
    // Screens are returned as the whole window, so everything shown around the screen is checked
    // along with it.
    const auto screen = [&](QWidget *s) -> QWidget * {
        f->open(s);
        QTest::qWait(0);
        settle(*f->db);
        return &f->window;
    };
    if (what.startsWith(QLatin1String("shell"))) {
        // A row ending in "narrow" gets 480 (bottom bar); any other shell row gets 1200 (rail).
        AppShell *shell = openShell(what.endsWith(QLatin1String("narrow")) ? 480 : 1200);
        if (!shell)
            return nullptr;
        // The list follows AppShell's index order, so position i is destination i. A row selects
        // each name it contains, so "shell more narrow" picks index 4.
        const QStringList names{QStringLiteral("vehicles"), QStringLiteral("reminders"), QStringLiteral("reports"),
                                QStringLiteral("settings"), QStringLiteral("more")};
        for (int i = 0; i < names.size(); ++i)
            if (what.contains(names[i]))
                shell->setSelectedIndex(i);
        // On the wide vehicles view, the first row is activated, so the detail pane beside the
        // list is read as well.
        if (shell->selectedIndex() == AppShell::vehicles && shell->showsRail()) {
            auto *list = qobject_cast<VehicleListScreen *>(shell->currentScreen());
            // Rows arrive after loading; the wait stops at 20 s and returns nullptr.
            if (!QTest::qWaitFor([&] { return !list->rows().isEmpty(); }, 20000))
                return nullptr;
            Q_EMIT list->rows().constFirst()->activated();
            settle(*f->db);
            if (!QTest::qWaitFor([&] { return list->detailPane() != nullptr; }, 20000))
                return nullptr;
        }
        settle(*f->db);
        return &f->window;
    }
    if (what == QLatin1String("vehicle detail"))
        return screen(new VehicleDetailScreen(services, f->vehicleId, {}));
    if (what == QLatin1String("add vehicle"))
        return screen(new VehicleEditScreen(services, std::nullopt));
    if (what == QLatin1String("edit vehicle"))
        return screen(new VehicleEditScreen(services, f->row(f->db->vehicles(), f->vehicleId)));
    if (what == QLatin1String("insurance"))
        return screen(new InsuranceScreen(services, [] {}));
    if (what == QLatin1String("add insurance policy"))
        return screen(new InsuranceEditScreen(services, std::nullopt));
    if (what == QLatin1String("breakdown"))
        return screen(new BreakdownCoverScreen(services, [] {}));
    if (what == QLatin1String("add breakdown cover"))
        return screen(new BreakdownCoverEditScreen(services, std::nullopt));
    if (what == QLatin1String("garages"))
        return screen(new GarageScreen(services));
    if (what == QLatin1String("add garage"))
        return screen(new GarageEditScreen(services, std::nullopt));
    if (what == QLatin1String("locations"))
        return screen(new LocationScreen(services));
    if (what == QLatin1String("add location"))
        return screen(new LocationEditScreen(services, std::nullopt));
    if (what == QLatin1String("preferences"))
        return screen(new PreferencesScreen(services));
    if (what == QLatin1String("export"))
        return screen(new ExportScreen(services));
    // The photo is added and settled first, so the viewer opens on a real picture at index 0.
    if (what == QLatin1String("photo viewer")) {
        await(f->photos->addFromPaths(f->vehicleId, {f->picture(QStringLiteral("front.jpg"))}));
        settle(*f->db);
        return screen(new PhotoViewerScreen(services, f->vehicleId, 0));
    }
    if (what == QLatin1String("sync")) {
        device = std::make_unique<SyncDevice>();
        SyncScreen::Options options;
        options.oneDrive = oneDrive.get();
        options.googleDrive = googleDrive.get();
        // The save picker answers at once with no location, so the export click ends as a
        // cancelled export. That outcome is the status text `theSyncOutcomeIsReadOut` expects.
        savePicker.answerAtOnce = std::optional<QString>();
        auto *sync = new SyncScreen(device->sync, {savePicker, f->filePicker, f->clipboard}, options);
        screen(sync);
        // An outcome in the status card.
        sync->findChild<QPushButton *>(QStringLiteral("exportSyncFile"))->click();
        // The window is returned only once the export has finished, so the status card holds its
        // outcome.
        if (!QTest::qWaitFor([&] { return !sync->isBusy(); }, 20000))
            return nullptr;
        return &f->window;
    }
    if (what.startsWith(QLatin1String("lock"))) {
        // "lock unlock" sets a password first, so the screen opens in unlock mode; "lock first
        // run" leaves none, so it opens to create one.
        if (what.endsWith(QLatin1String("unlock")))
            await(auth->setUp(QStringLiteral("correct horse")));
        auto *lock = new LockScreen(*auth, biometric, noErase, delay);
        lock->setTrySample([] {});
        f->stack->resetTo(lock);
        // `isSetUp` has no value until the screen has asked `auth`. Returning earlier would read a
        // screen that has not yet chosen its mode.
        if (!QTest::qWaitFor([&] { return lock->isSetUp().has_value(); }, 20000))
            return nullptr;
        return &f->window;
    }
    if (what == QLatin1String("forgot password")) {
        // A recovery code must exist for the screen to ask for one.
        await(auth->createRecoveryCode());
        auto *forgot = new ForgotPasswordScreen(*auth, noErase, delay);
        f->open(forgot);
        // A fixed 50 ms pass stands in for a wait condition here.
        QTest::qWait(50);
        return &f->window;
    }
    // Dialogs, over the window.
    QWidget *over = f->home;
    if (what == QLatin1String("delete all data")) {
        DeleteAllDialog::ask(over, {oneDrive.get(), googleDrive.get()});
        auto *dialog = qobject_cast<DeleteAllDialog *>(waitForDialog("deleteAllDialog"));
        // Awaited so the dialog has finished asking both drives before it is read, which the drive
        // option in its `_data` row depends on.
        await(dialog->signedInKnown());
        return dialog;
    }
    if (what == QLatin1String("confirmation")) {
        confirmDialog(over, QStringLiteral("Delete this service record?"));
        return waitForDialog("confirmDialog");
    }
    if (what == QLatin1String("discard changes")) {
        discardChangesDialog(over);
        return waitForDialog("discardChangesDialog");
    }
    if (what == QLatin1String("make picker")) {
        showMakePicker(over, QStringLiteral("Ford"), {QStringLiteral("Audi"), QStringLiteral("Ford")});
        return waitForDialog("makePicker");
    }
    if (what == QLatin1String("date picker")) {
        // The field is made over home with a set date, shown, then opened; the picker's title is
        // the field's label, "MOT due".
        auto *field = new DateField(QStringLiteral("MOT due"), QDate(2027, 3, 14), {}, f->clock, over);
        field->show();
        field->openPicker();
        return waitForDialog("datePicker");
    }
    if (what == QLatin1String("service record")) {
        ServiceRecordDialog::ask(services, over);
        QWidget *dialog = waitForDialog("serviceRecordDialog");
        settle(*f->db);
        return dialog;
    }
    if (what == QLatin1String("fuel record")) {
        FuelRecordDialog::ask(services, f->row(f->db->vehicles(), f->vehicleId), over);
        return waitForDialog("fuelRecordDialog");
    }
    if (what == QLatin1String("sign-in code")) {
        DeviceCode code;
        code.userCode = QStringLiteral("ABCD-EFGH");
        code.verificationUri = QStringLiteral("https://microsoft.com/devicelogin");
        // The code runs out 900 s, that is 15 minutes, after the fixture clock's current time.
        code.expiresAt = f->clock.nowUtc().addSecs(900);
        auto *dialog = new CodeDialog(QStringLiteral("OneDrive"), code, QStringLiteral("Sign in with your account."),
                                      f->clipboard, over);
        // Opened with `open()` and returned directly; no name lookup is needed because the pointer
        // is already held.
        dialog->open();
        return dialog;
    }
    return nullptr;
}

void TestScreenReader::everyControlIsNamedAndEveryLineReadOut_data()
{
    QTest::addColumn<QString>("what");
    // Each row name is passed unchanged to `open`, so a name here must match one of its branches
    // exactly or the test fails on a null widget.
    for (const char *what :
         {"shell vehicles", "shell vehicles narrow", "shell reminders", "shell reports", "shell settings", "shell more",
          "shell more narrow", "vehicle detail", "add vehicle", "edit vehicle", "insurance", "add insurance policy",
          "breakdown", "add breakdown cover", "garages", "add garage", "locations", "add location", "preferences",
          "export", "sync", "photo viewer", "lock first run", "lock unlock", "forgot password", "delete all data",
          "confirmation", "discard changes", "make picker", "date picker", "service record", "fuel record",
          "sign-in code"})
        QTest::newRow(what) << QString::fromLatin1(what);
}

void TestScreenReader::everyControlIsNamedAndEveryLineReadOut()
{
    QFETCH(QString, what);
    // Made before `open`, so every window shown on the way is recorded.
    const ShownWindows windows;
    QWidget *shown = open(what);
    QVERIFY(shown);
    QVERIFY(shown->isVisible());
    // Nothing flashed up as a window of its own on the way.
    QCOMPARE(windows.namesExcept({shown, &f->window}).join(QStringLiteral(", ")), QString());
    const QStringList unnamed = unnamedControls(shown);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral("; "))));
    const QStringList hidden = hiddenLabelTexts(shown);
    QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(QStringLiteral("; "))));
    // Every Tab stop says what it is, and is on the tree (floating buttons included).
    const QStringList silent = silentTabStops(shown);
    QVERIFY2(silent.isEmpty(), qPrintable(silent.join(QStringLiteral("; "))));
    const QStringList off = focusableOffTheTree(shown);
    QVERIFY2(off.isEmpty(), qPrintable(off.join(QStringLiteral("; "))));
    const QStringList inner = windowsInside(shown);
    QVERIFY2(inner.isEmpty(), qPrintable(inner.join(QStringLiteral("; "))));
    const QStringList dropDowns = dropDownsNotTold(shown);
    QVERIFY2(dropDowns.isEmpty(), qPrintable(dropDowns.join(QStringLiteral("; "))));
    // Something is there to read at all.
    QVERIFY(reachable(shown).size() > 3);
}

void TestScreenReader::destinationsAnswerTheActionsAndSayWhichIsShown_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("action");
    // 1200 gives the navigation rail and 480 the bottom bar; each is tried with both action names.
    QTest::newRow("rail, press") << 1200 << QAccessibleActionInterface::pressAction();
    QTest::newRow("rail, toggle") << 1200 << QAccessibleActionInterface::toggleAction();
    QTest::newRow("bottom bar, press") << 480 << QAccessibleActionInterface::pressAction();
    QTest::newRow("bottom bar, toggle") << 480 << QAccessibleActionInterface::toggleAction();
}

void TestScreenReader::destinationsAnswerTheActionsAndSayWhichIsShown()
{
    QFETCH(int, width);
    QFETCH(QString, action);
    AppShell *shell = openShell(width);
    QVERIFY(shell);
    // Both navigation kinds are handled through their common ShellNavigation base.
    ShellNavigation *navigation = shell->showsRail() ? static_cast<ShellNavigation *>(shell->rail())
                                                     : static_cast<ShellNavigation *>(shell->bottomBar());
    QAccessibleInterface *list = accessibleOf(navigation);
    QCOMPARE(list->role(), QAccessible::PageTabList);
    QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Destinations"));
    // One child for each of the five destinations.
    QCOMPARE(list->childCount(), 5);

    const QStringList labels{"Vehicles", "Reminders", "Reports", "Settings", "More"};
    // Each target differs from the one chosen before it, so every tab starts unchecked and
    // unselected as the asserts need. Reports comes first because the shell opens on another
    // destination.
    for (int target : {AppShell::reports, AppShell::more, AppShell::vehicles, AppShell::settings}) {
        // Cells are indexed by AppShell's destination order, the same order as `labels`.
        QAccessibleInterface *tab = accessibleOf(navigation->cells()[target]);
        QCOMPARE(tab->role(), QAccessible::PageTab);
        QCOMPARE(tab->text(QAccessible::Name), labels[target]);
        QVERIFY(!tab->state().checked);
        QVERIFY(!tab->state().selected);
        QVERIFY(tab->actionInterface());
        QVERIFY(tab->actionInterface()->actionNames().contains(action));
        tab->actionInterface()->doAction(action);
        QCOMPARE(shell->selectedIndex(), target);
        QCOMPARE(shell->currentScreen(), shell->screen(target));
        // After each action, all five cells stay checkable and only the target is checked and
        // selected.
        for (int i = 0; i < 5; ++i) {
            const QAccessible::State state = accessibleOf(navigation->cells()[i])->state();
            QCOMPARE(bool(state.checked), i == target);
            QCOMPARE(bool(state.selected), i == target);
            QVERIFY(state.checkable);
        }
        // The destination chosen has the keyboard, so its own keys answer at once.
        QTRY_VERIFY(shell->currentScreen()->isAncestorOf(QApplication::focusWidget()));
        // A toggle of the destination shown leaves it shown.
        tab->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(shell->selectedIndex(), target);
        QVERIFY(tab->state().checked);
    }
}

void TestScreenReader::dialogsAreOnTheTreeWithTitleTextsAndControls_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("controls");
    // The title is matched as a prefix, each text as a substring of everything readable, and each
    // control as a prefix of some control's name.
    QTest::newRow("delete all data")
        << "delete all data" << "Delete all data?"
        << QStringList{"This permanently deletes everything PELD holds on THIS device",
                       "Unless you tick the option below", "Type ERASE to confirm"}
        << QStringList{"Also delete my OneDrive copy", "Type ERASE to confirm", "Cancel", "Delete all data"};
    QTest::newRow("confirmation") << "confirmation" << "Confirm deletion"
                                  << QStringList{"Delete this service record?"} << QStringList{"Cancel", "Delete"};
    QTest::newRow("discard changes") << "discard changes" << "Discard changes?"
                                     << QStringList{"What you changed on this screen has not been saved."}
                                     << QStringList{"Keep editing", "Discard"};
    QTest::newRow("make picker") << "make picker" << "Choose a make"
                                 << QStringList{"If the make you are looking for is not in the list", "Ford"}
                                 << QStringList{"Search makes", "Cancel"};
    QTest::newRow("date picker") << "date picker" << "MOT due" << QStringList{"Type the date"}
                                 << QStringList{"MOT due, as", "OK", "Cancel"};
    QTest::newRow("sign-in code") << "sign-in code" << "Sign in to OneDrive"
                                  << QStringList{"ABCD-EFGH", "https://microsoft.com/devicelogin"}
                                  << QStringList{"Copy code", "Cancel"};
}

void TestScreenReader::dialogsAreOnTheTreeWithTitleTextsAndControls()
{
    QFETCH(QString, what);
    QFETCH(QString, title);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, controls);
    QWidget *dialog = open(what);
    QVERIFY(dialog && dialog->isWindow());
    QAccessibleInterface *window = nullptr;
    // The dialog must be a top-level window of the application, not only a child somewhere in the
    // tree.
    for (QAccessibleInterface *top : applicationWindows())
        if (top->object() == dialog)
            window = top;
    QVERIFY2(window, "the dialog is not among the application's windows");
    QCOMPARE(window->role(), QAccessible::Dialog);
    QVERIFY2(window->text(QAccessible::Name).startsWith(title), qPrintable(window->text(QAccessible::Name)));
    // All readable texts are joined by newlines and searched as one string, so a text split across
    // two items would not be found.
    const QString readable = readableTexts(window).join(QLatin1Char('\n'));
    for (const QString &text : texts)
        QVERIFY2(readable.contains(text), qPrintable(text + QStringLiteral(" not in:\n") + readable));
    QStringList controlNames;
    // Only interfaces whose role counts as a control are collected, so a matching static text does
    // not satisfy a control entry.
    for (QAccessibleInterface *iface : reachable(window))
        if (isControl(iface->role()))
            controlNames << iface->text(QAccessible::Name);
    for (const QString &control : controls)
        QVERIFY2(std::any_of(controlNames.begin(), controlNames.end(),
                             [&](const QString &name) { return name.startsWith(control); }),
                 qPrintable(control + QStringLiteral(" not among ") + controlNames.join(QStringLiteral(", "))));
}

void TestScreenReader::theSyncOutcomeIsReadOut()
{
    // The "sync" row leaves the screen after a cancelled export.
    QWidget *shown = open(QStringLiteral("sync"));
    auto *status = shown->findChild<QLabel *>(QStringLiteral("statusText"));
    QVERIFY(status->isVisible());
    QCOMPARE(status->text(), QStringLiteral("Export cancelled."));
    QCOMPARE(accessibleName(status), QStringLiteral("Export cancelled."));
    // The label's own text is its name; what the label is for goes in its description.
    QCOMPARE(accessibleDescription(status), QStringLiteral("Sync status"));
    QCOMPARE(accessibleOf(status)->role(), QAccessible::StaticText);
    // The intro above the buttons is heard with the first of them.
    auto *exportButton = shown->findChild<QPushButton *>(QStringLiteral("exportSyncFile"));
    // The intro is checked through the first button's description, at its start and for its
    // warning line.
    QVERIFY(accessibleDescription(exportButton).startsWith(QLatin1String("Move your data between devices")));
    QVERIFY(accessibleDescription(exportButton).contains(QLatin1String("The file is not encrypted")));
}

void TestScreenReader::dateButtonsAreNamedByTheirField()
{
    Vehicle vehicle = f->row(f->db->vehicles(), f->vehicleId);
    // Only the MOT date is set, so one field reads a date and the others read "Not set".
    vehicle.motDue = day(2027, 3, 14);
    auto *form = new VehicleEditScreen(f->services(), vehicle);
    f->open(form);
    const QList<DateField *> fields = form->findChildren<DateField *>();
    // Purchase, sold, SORN, MOT, tax and service.
    QCOMPARE(fields.size(), 6);
    QStringList names;
    for (DateField *field : fields) {
        QAccessibleInterface *iface = accessibleOf(field);
        QCOMPARE(iface->role(), QAccessible::Button);
        QVERIFY(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        // Each field gives two names: its own and the name of its end button.
        names << iface->text(QAccessible::Name) << accessibleName(field->endButton());
    }
    // A set date is read as its label and the formatted date. Its end button clears it, while an
    // unset field's end button picks a date.
    QVERIFY(names.contains(QStringLiteral("MOT due: 14 Mar 2027")));
    QVERIFY(names.contains(QStringLiteral("Clear MOT due")));
    QVERIFY(names.contains(QStringLiteral("Tax due: Not set")));
    QVERIFY(names.contains(QStringLiteral("Pick a date for Tax due")));
    // Twelve names with none repeated, so every date button can be told apart by ear.
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size()); // no two alike

    // The press action opens the picker, as Enter does.
    DateField *tax = form->findChild<DateField *>(QStringLiteral("taxDue"));
    // The press action must do what Enter does, so it is expected to open the same picker.
    accessibleOf(tax)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QDialog *picker = waitForDialog("datePicker");
    QVERIFY(picker);
    QCOMPARE(picker->windowTitle(), QStringLiteral("Tax due"));
    // Rejected so the picker does not stay open into `cleanup`.
    picker->reject();
}

void TestScreenReader::theEyeButtonSaysWhatItDoes()
{
    QWidget *shown = open(QStringLiteral("lock unlock"));
    auto *password = shown->findChild<QLineEdit *>(QStringLiteral("password"));
    QToolButton *eye = nullptr;
    // The line edit may hold more than one tool button; the visible one is taken, and if several
    // are visible the last one found wins.
    for (auto *button : password->findChildren<QToolButton *>())
        if (button->isVisible())
            eye = button;
    QVERIFY(eye);
    QCOMPARE(accessibleName(eye), QStringLiteral("Show password"));
    // Text is typed before the click, so the eye acts on a field that has a password in it.
    QTest::keyClicks(password, QStringLiteral("secret"));
    eye->click();
    // The name must follow the state: once the password shows, the button offers to hide it.
    QCOMPARE(password->echoMode(), QLineEdit::Normal);
    QCOMPARE(accessibleName(eye), QStringLiteral("Hide password"));
}

void TestScreenReader::noticesAreAlertsAndAnnounced()
{
    // The window is shown first, so the notices are placed on a visible widget.
    f->window.show();
    showNotice(f->home, QStringLiteral("Saved to /tmp/report.pdf"));
    // The first notice creates the host's Notice, so `of` finds it; the spy is then attached
    // before the second notice is shown.
    Notice *notice = Notice::of(f->home);
    QVERIFY(notice);
    AlertSpy alerts;
    alerts.watch(notice);
    showNotice(f->home, QStringLiteral("Sync file saved to /tmp/peld.sync"), NoticeKind::info, QStringLiteral("other"));
    // The second notice reuses the same widget with a new text, so the name is polled until it
    // changes.
    QTRY_COMPARE(accessibleName(notice), QStringLiteral("Sync file saved to /tmp/peld.sync"));
    QCOMPARE(accessibleOf(notice)->role(), QAccessible::AlertMessage);
    QVERIFY(alerts.alerted(notice));
}

void TestScreenReader::lockErrorsBelongToTheirField_data()
{
    QTest::addColumn<bool>("firstRun");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("error");
    // "wrong one" does not match the password `open` sets for unlock. "correct horsf" differs from
    // the first entry by one letter. "short" has 5 characters, under the 8 needed.
    QTest::newRow("wrong password") << false << "wrong one" << "" << "password" << "Incorrect password.";
    QTest::newRow("passwords differ") << true << "correct horse" << "correct horsf" << "confirm"
                                      << "Passwords do not match.";
    QTest::newRow("too short") << true << "short" << "short" << "password" << "Use at least 8 characters.";
}

void TestScreenReader::lockErrorsBelongToTheirField()
{
    QFETCH(bool, firstRun);
    QFETCH(QString, password);
    QFETCH(QString, confirmation);
    QFETCH(QString, field);
    QFETCH(QString, error);
    // The row's flag picks the screen mode: create a password or unlock.
    QWidget *shown = open(firstRun ? QStringLiteral("lock first run") : QStringLiteral("lock unlock"));
    QVERIFY(shown);
    auto *lock = shown->findChild<LockScreen *>();
    auto *passwordEdit = lock->findChild<QLineEdit *>(QStringLiteral("password"));
    auto *confirmEdit = lock->findChild<QLineEdit *>(QStringLiteral("confirm"));
    auto *errorLine = lock->findChild<QLabel *>(QStringLiteral("error"));
    passwordEdit->setText(password);
    // The confirmation is filled even in unlock mode; there it is not the field the error belongs
    // to.
    confirmEdit->setText(confirmation);
    auto *submit = lock->findChild<QPushButton *>(QStringLiteral("submit"));
    AlertSpy alerts;
    submit->click();
    // A wrong password waits on the manual delay, while a form error shows at once. Either sign
    // means the submit has been handled.
    QTRY_VERIFY(delay.pendingCount() > 0 || !errorLine->text().isEmpty());
    // Releases the delay so a delayed error can arrive.
    delay.finishAll();
    QTRY_COMPARE(errorLine->text(), error);
    QVERIFY(alerts.alerted(errorLine));
    // Only the field the error belongs to may carry it in its description.
    QLineEdit *owner = field == QLatin1String("confirm") ? confirmEdit : passwordEdit;
    QLineEdit *other = owner == confirmEdit ? passwordEdit : confirmEdit;
    QVERIFY2(accessibleDescription(owner).contains(error), qPrintable(accessibleDescription(owner)));
    QVERIFY(!accessibleDescription(other).contains(error));
    // The next try takes the error away again.
    passwordEdit->setText(QStringLiteral("correct horse"));
    confirmEdit->setText(QStringLiteral("correct horse"));
    submit->click();
    QTRY_VERIFY(!accessibleDescription(owner).contains(error));
}

void TestScreenReader::forgottenPasswordErrorsAreHeardAtTheirField_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("byButton");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("error");
    // Each failure is tried with Return in a field and with Space on the step's button; `field`
    // names the edit that must carry the error and get the keyboard.
    QTest::newRow("wrong code, Enter") << "code" << false << "recoveryCode" << "That is not the recovery code.";
    QTest::newRow("wrong code, Check code") << "code" << true << "recoveryCode" << "That is not the recovery code.";
    QTest::newRow("too short, Enter") << "short" << false << "newPassword" << "Use at least 8 characters.";
    QTest::newRow("too short, button") << "short" << true << "newPassword" << "Use at least 8 characters.";
    QTest::newRow("mismatch, Enter") << "mismatch" << false << "confirm" << "Passwords do not match.";
    QTest::newRow("mismatch, button") << "mismatch" << true << "confirm" << "Passwords do not match.";
}

void TestScreenReader::forgottenPasswordErrorsAreHeardAtTheirField()
{
    QFETCH(QString, step);
    QFETCH(bool, byButton);
    QFETCH(QString, field);
    QFETCH(QString, error);
    // The code is created here and kept, so the later steps can enter the real one.
    const QString code = await(auth->createRecoveryCode());
    auto *forgot = new ForgotPasswordScreen(*auth, noErase, delay);
    f->open(forgot);
    f->window.show();
    f->window.activateWindow();
    // Key clicks and focus checks below need an active window.
    QVERIFY(QTest::qWaitForWindowActive(&f->window));
    QTRY_VERIFY(forgot->codeField()->isVisible());
    // Where the keyboard went meanwhile: never the erase.
    QList<QPointer<QWidget>> focusedOn;
    const QObject listening; // goes before the list does
    // Records every widget that gains focus, so the test can later prove the erase controls never
    // got it.
    connect(qApp, &QApplication::focusChanged, &listening,
            [&focusedOn](QWidget *, QWidget *now) { focusedOn.append(QPointer<QWidget>(now)); });
    QLineEdit *owner = forgot->codeField();
    QWidget *button = forgot->checkButton();
    ErrorLine *line = forgot->codeError();
    // For the code step, a wrongly formed code goes in the code field and the code field owns the
    // error.
    if (step == QLatin1String("code")) {
        forgot->codeField()->setText(QStringLiteral("AAAA-BBBB-CCCC-DDDD-EEEE"));
    } else {
        // The other steps get past the code with the real one first, then fill two fields: "short"
        // twice (5 characters), or two different 13-character passwords.
        forgot->codeField()->setText(code);
        QTest::keyClick(forgot->codeField(), Qt::Key_Return);
        QTRY_VERIFY(forgot->newPasswordField()->isVisible());
        const bool shortOne = step == QLatin1String("short");
        forgot->newPasswordField()->setText(shortOne ? QStringLiteral("short") : QStringLiteral("long enough 1"));
        forgot->confirmField()->setText(shortOne ? QStringLiteral("short") : QStringLiteral("long enough 2"));
        owner = shortOne ? forgot->newPasswordField() : forgot->confirmField();
        button = forgot->setPasswordButton();
        line = forgot->passwordError();
    }
    // Return is pressed in the code field for the code step and in the confirm field for the
    // password steps.
    QWidget *start = step == QLatin1String("code") ? static_cast<QWidget *>(forgot->codeField()) : forgot->confirmField();
    (byButton ? button : start)->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY((byButton ? button : start)->hasFocus());
    // Cleared after setting the start focus, so only moves caused by the key are checked.
    focusedOn.clear();
    AlertSpy alerts;
    QTest::keyClick(QApplication::focusWidget(), byButton ? Qt::Key_Space : Qt::Key_Return);
    // A wrong code is answered after its wait.
    QTRY_VERIFY(delay.pendingCount() > 0 || !line->text().isEmpty());
    // A wrong code waits on the delay, which is released here; a form error may already be
    // showing.
    delay.finishAll();
    QTRY_COMPARE(line->text(), error);
    QVERIFY(line->isVisible());
    QTRY_VERIFY(alerts.alerted(line));
    // The keyboard is on the field to put right, the erase never had it.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(owner));
    for (const QPointer<QWidget> &w : std::as_const(focusedOn))
        QVERIFY2(!w || (w != forgot->eraseHeader() && w != forgot->eraseButton()), "the erase had the keyboard");
    // Once the keyboard leaves it, the field says its error with it.
    QTest::keyClick(owner, Qt::Key_Tab);
    QVERIFY2(accessibleDescription(owner).contains(error), qPrintable(accessibleDescription(owner)));
    // A second wrong try is heard again.
    if (step == QLatin1String("code")) {
        // A new spy, so an alert from the first try does not count for the second.
        AlertSpy again;
        forgot->codeField()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(forgot->codeField(), Qt::Key_Return);
        // Only a wrong code waits on the delay, so this second pass runs only for the code step.
        QTRY_VERIFY(delay.pendingCount() > 0);
        delay.finishAll();
        QTRY_VERIFY(again.alerted(line));
    }
}

void TestScreenReader::preferenceDropDownsAreNamedByTheirLabel()
{
    QWidget *shown = open(QStringLiteral("preferences"));
    QVERIFY(shown);
    QStringList said;
    for (QComboBox *box : shown->findChildren<QComboBox *>()) {
        QAccessibleInterface *iface = accessibleOf(box);
        // Qt reads a drop-down's value as its name on Linux; what it is for must be heard
        // too, and the value stays its value.
        QCOMPARE(iface->text(QAccessible::Value), box->currentText());
        QVERIFY2(!box->accessibleName().isEmpty(), qPrintable(box->currentText()));
        const QString heard = iface->text(QAccessible::Name) + QStringLiteral(" | ") + iface->text(QAccessible::Description);
        // The label may be heard as the name or in the description; either passes.
        QVERIFY2(heard.contains(box->accessibleName()), qPrintable(heard));
        // Each entry pairs a label with its description, so boxes sharing a label can still differ
        // by what they describe.
        said << box->accessibleName() + QStringLiteral(" | ") + iface->text(QAccessible::Description);
    }
    const QString all = said.join(QStringLiteral("\n"));
    for (const char *expected : {"Distance units", "MOT", "Tax", "Insurance renewal", "Service"})
        QVERIFY2(all.contains(QString::fromLatin1(expected)), qPrintable(all));
    // MOT, tax, insurance and service are told apart.
    QCOMPARE(QSet<QString>(said.begin(), said.end()).size(), said.size());
}

void TestScreenReader::aCutOffLabelDescribesItselfInPlainText()
{
    // The text mixes markup and an ampersand and is too long for 80 px.
    const QString text = QStringLiteral("<b>Tom & Jerry's</b> garage, a long way down the road past the bridge");
    ElidedLabel label(text);
    label.resize(80, 20);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    QTRY_VERIFY(label.isElided());
    // While cut off, both the name and the description give the full string given to the label.
    QCOMPARE(accessibleName(&label), text);
    QCOMPARE(accessibleDescription(&label), text);
    label.resize(2000, 20);
    QTRY_VERIFY(!label.isElided());
    // Once all the text fits, the description is empty, so it is not read twice.
    QCOMPARE(accessibleDescription(&label), QString());
}

void TestScreenReader::switchesCardsAndRowsAnswerPressWithTheirState_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("switch") << "switch";
    QTest::newRow("record card") << "card";
    QTest::newRow("vehicle row") << "vehicle row";
    QTest::newRow("recovery code row") << "recovery code";
}

void TestScreenReader::switchesCardsAndRowsAnswerPressWithTheirState()
{
    QFETCH(QString, what);
    // A plain holder window per row, so each control is read on its own.
    QWidget holder;
    auto *layout = new QVBoxLayout(&holder);
    QWidget *control = nullptr;
    int presses = 0;
    if (what == QLatin1String("switch")) {
        auto *toggle = new ToggleSwitch;
        toggle->setAccessibleName(QStringLiteral("Automatic sync"));
        // The switch does not flip itself in this test; the handler counts the click and flips it,
        // so the checked state follows a press.
        QObject::connect(toggle, &ToggleSwitch::clicked, toggle, [toggle, &presses] {
            ++presses;
            toggle->setOn(!toggle->isOn());
        });
        control = toggle;
    } else if (what == QLatin1String("card")) {
        auto *card = new RecordCard(QStringLiteral("build_circle"), QStringLiteral("Quick Fit"));
        QObject::connect(card, &RecordCard::activated, card, [&presses] { ++presses; });
        control = card;
    } else if (what == QLatin1String("vehicle row")) {
        Vehicle vehicle = f->row(f->db->vehicles(), f->vehicleId);
        auto *row = new VehicleRow(vehicle, new VehicleAvatar(vehicle, nullptr, nullptr, std::nullopt));
        QObject::connect(row, &VehicleRow::activated, row, [&presses] { ++presses; });
        control = row;
    } else {
        // The tile is built before `auth` has a password; one is set only in the recovery branch
        // below.
        control = new RecoveryCodeTile(*auth);
    }
    layout->addWidget(control);
    holder.show();
    QVERIFY(QTest::qWaitForWindowExposed(&holder));
    QAccessibleInterface *iface = accessibleOf(control);
    // The control must be a real stop of its own, not filler and not a window of its own.
    QVERIFY(!isFiller(iface->role()));
    QVERIFY(iface->role() != QAccessible::Window);
    QVERIFY(!iface->text(QAccessible::Name).isEmpty());
    QVERIFY(iface->actionInterface());
    QVERIFY(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    if (what == QLatin1String("switch")) {
        QCOMPARE(iface->role(), QAccessible::CheckBox);
        QVERIFY(iface->state().checkable);
        QVERIFY(!iface->state().checked);
    }
    if (what == QLatin1String("recovery code")) {
        // With a password set, the tile can get a code; the wait ends once `hasCode` has an
        // answer.
        await(auth->setUp(QStringLiteral("correct horse")));
        auto *tile = static_cast<RecoveryCodeTile *>(control);
        QTRY_VERIFY(tile->hasCode().has_value());
        iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QDialog *shownCode = waitForDialog("showCodeDialog");
        QVERIFY(shownCode);
        // The dialog's checkbox is ticked before accepting, and the test ends there without
        // counting presses.
        shownCode->findChild<QCheckBox *>()->setChecked(true);
        shownCode->accept();
        return;
    }
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Exactly one press: the action must not fire the handler twice.
    QCOMPARE(presses, 1);
    if (what == QLatin1String("switch")) {
        QVERIFY(iface->state().checked);
        // Once pressed, the switch reads as checked and also offers the toggle action.
        QVERIFY(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    }
}

void TestScreenReader::aCorrectedFieldLosesItsError()
{
    f->open(new GarageEditScreen(f->services(), std::nullopt));
    auto *screen = f->top<GarageEditScreen>();
    QVERIFY(screen);
    AlertSpy alerts;
    // Submitting the empty form marks the first field, the name, as required.
    screen->submit();
    FormField *name = screen->form().fields().at(0);
    QTRY_COMPARE(name->message(), QStringLiteral("Required"));
    QVERIFY(alerts.alerted(name->messageLabel()));
    // The error may be joined to the description by a full stop or end it.
    QVERIFY(accessibleDescription(screen->nameEdit()).contains(QStringLiteral("Required.")) ||
            accessibleDescription(screen->nameEdit()).endsWith(QStringLiteral("Required")));
    const QString withError = accessibleDescription(screen->nameEdit());
    // Typing alone, with no second submit, must clear the message and change the description.
    QTest::keyClicks(screen->nameEdit(), QStringLiteral("Quick Fit"));
    // Put right: the message goes at once, not at the next save.
    QCOMPARE(name->message(), QString());
    QVERIFY(accessibleDescription(screen->nameEdit()) != withError);
    QVERIFY(!accessibleDescription(screen->nameEdit()).endsWith(QStringLiteral(". Required")));
}

void TestScreenReader::keyMovesAreToldOnTheControlTheyMove()
{
    QWidget *shown = open(QStringLiteral("shell reports"));
    QVERIFY(shown);
    shown->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(shown));
    // Counts table cells whose state is focused; a screen reader is told of exactly one when the
    // table has the keyboard.
    const auto focusedCells = [](QTableView *table) {
        QAccessibleTableInterface *cells = accessibleOf(table)->tableInterface();
        int focused = 0;
        for (int row = 0; row < cells->rowCount(); ++row)
            for (int column = 0; column < cells->columnCount(); ++column)
                focused += cells->cellAt(row, column)->state().focused ? 1 : 0;
        return focused;
    };
    QTableView *table = nullptr;
    // The report tables with rows are searched until one is visible; if several qualify, the last
    // one found is used.
    QVERIFY(QTest::qWaitFor([&] {
        for (QTableView *candidate : shown->findChildren<QTableView *>(QStringLiteral("reportTable")))
            if (candidate->isVisible() && candidate->model()->rowCount() > 0)
                table = candidate;
        return table != nullptr;
    }, 20000));
    table->setFocus(Qt::TabFocusReason);
    // Entered, the table is on a cell at once, the one a screen reader is told of.
    QVERIFY(table->currentIndex().isValid());
    QCOMPARE(focusedCells(table), 1);
    QTest::keyClick(table, Qt::Key_Down);
    QCOMPARE(focusedCells(table), 1);
    // The keyboard leaves: no cell keeps its focused state; back, it is on the same cell.
    const QModelIndex was = table->currentIndex();
    auto *box = shown->findChild<QComboBox *>(QStringLiteral("reportBox"));
    QVERIFY(box);
    box->setFocus(Qt::TabFocusReason);
    // With the keyboard on the drop-down, no cell may still claim focus.
    QCOMPARE(focusedCells(table), 0);
    table->setFocus(Qt::TabFocusReason);
    QCOMPARE(table->currentIndex(), was);

    // A choice moved with the arrows on the closed drop-down is spoken, as it is made.
    box->setFocus(Qt::TabFocusReason);
    // Fetched before the arrow key so the box has an accessible interface when its change is
    // announced.
    accessibleOf(box);
    const int before = box->currentIndex();
    QTest::keyClick(box, Qt::Key_Down);
    QVERIFY(box->currentIndex() != before);
    QWidget *spoken = nullptr;
    // The announcer is a direct child of the window. Its role is Notification and its name is the
    // new choice.
    QTRY_VERIFY((spoken = box->window()->findChild<QWidget *>(QStringLiteral("announcer"), Qt::FindDirectChildrenOnly))
                && spoken->isVisible());
    QCOMPARE(accessibleOf(spoken)->role(), QAccessible::Notification);
    QCOMPARE(accessibleOf(spoken)->text(QAccessible::Name), box->currentText());

    // A choice taken from the open list is not said again: the keyboard coming back to the
    // drop-down reads it.
    box->showPopup();
    QTRY_VERIFY(box->view()->isVisible());
    // Picks the row that differs from the current one: 1 if the current is 0, otherwise 0.
    const int target = box->currentIndex() == 0 ? 1 : 0;
    box->view()->setCurrentIndex(box->model()->index(target, 0));
    QTest::keyClick(box->view(), Qt::Key_Return);
    QTRY_COMPARE(box->currentIndex(), target);
    // Gives any announcement time to appear before checking that none repeats the choice.
    QTest::qWait(50);
    QWidget *newest = box->window()->findChild<QWidget *>(QStringLiteral("announcer"), Qt::FindDirectChildrenOnly);
    // Either no new announcer appeared, or the newest one says something other than the choice.
    QVERIFY(newest == spoken || accessibleOf(newest)->text(QAccessible::Name) != box->currentText());
    // The arrows on the closed drop-down are told again after it.
    QTest::keyClick(box, Qt::Key_Down);
    QTRY_VERIFY((newest = box->window()->findChild<QWidget *>(QStringLiteral("announcer"), Qt::FindDirectChildrenOnly))
                && accessibleOf(newest)->text(QAccessible::Name) == box->currentText());

    // A record list's hint names only the keys that do something there.
    QWidget *detail = open(QStringLiteral("vehicle detail"));
    QVERIFY(detail);
    const QString service = accessibleDescription(detail->findChild<QWidget *>(QStringLiteral("serviceRows")));
    // Service rows offer Delete and never mention Enter; document rows do mention Enter.
    QVERIFY2(service.contains(QLatin1String("Delete")) && !service.contains(QLatin1String("Enter")), qPrintable(service));
    const QString documents = accessibleDescription(detail->findChild<QWidget *>(QStringLiteral("documentRows")));
    QVERIFY2(documents.contains(QLatin1String("Enter opens")), qPrintable(documents));
}

void TestScreenReader::anEmptyListIsSaidAtOneStop_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("emptied");
    QTest::addColumn<QString>("said");
    QTest::newRow("insurance, no vehicles") << "insurance" << "vehicles"
                                            << "Add a vehicle first, then add its insurance here.";
    QTest::newRow("insurance, no policy") << "insurance" << "policies"
                                          << "No insurance recorded yet. Add a policy with the + button.";
    QTest::newRow("garages, none") << "garages" << "garages" << "No garages recorded yet. Add the garages";
}

void TestScreenReader::anEmptyListIsSaidAtOneStop()
{
    QFETCH(QString, what);
    QFETCH(QString, emptied);
    QFETCH(QString, said);
    // Rows are deleted through the repository and settled before the screen is built, so it opens
    // already empty.
    if (emptied == QLatin1String("vehicles"))
        for (const Vehicle &v : f->allRows(f->db->vehicles()))
            await(f->repo.deleteVehicle(v.id));
    if (emptied == QLatin1String("policies"))
        for (const InsurancePolicyRecord &p : f->allRows(f->db->insurancePolicyRecords()))
            await(f->repo.deleteInsurancePolicy(p.id));
    if (emptied == QLatin1String("garages"))
        for (const Garage &g : f->allRows(f->db->garages()))
            await(f->repo.deleteGarage(g.id));
    settle(*f->db);
    QWidget *shown = open(what);
    QVERIFY(shown);
    shown->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(shown));
    // Puts the keyboard inside the current screen, so Tab walks that screen's own stops.
    focusInto(f->stack->currentWidget());
    QVERIFY(QApplication::focusWidget());
    // Once round the screen by Tab: no stop is silent, and one says the empty text.
    QList<QWidget *> stops;
    // Tab is pressed until a stop repeats, which means one full round. The cap of 30 stops a chain
    // that never comes back to a stop it has seen.
    for (int i = 0; i < 30; ++i) {
        QWidget *now = QApplication::focusWidget();
        if (stops.contains(now))
            break;
        stops.append(now);
        QTest::keyClick(now, Qt::Key_Tab);
    }
    int saying = 0;
    for (QWidget *stop : std::as_const(stops)) {
        QAccessibleInterface *face = accessibleOf(stop);
        QVERIFY(face);
        QVERIFY2(!face->text(QAccessible::Name).trimmed().isEmpty(), qPrintable(describe(face)));
        // The empty text may be in the name or the description; either counts, but only once
        // across all stops.
        if (face->text(QAccessible::Name).contains(said) || face->text(QAccessible::Description).contains(said))
            ++saying;
    }
    // One stop exactly: zero means it is never heard, two means it is heard twice in a round.
    QCOMPARE(saying, 1);
}

void TestScreenReader::aDialogsHintsAreHeardWithTheirFieldsOnly()
{
    auto *dialog = qobject_cast<FuelRecordDialog *>(open(QStringLiteral("fuel record")));
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    // What a screen reader reads out as a dialog opens: its texts of a few words that label
    // nothing.
    QStringList unlabelled;
    for (QAccessibleInterface *iface : reachable(accessibleOf(dialog))) {
        const QString text = iface->text(QAccessible::Name).simplified();
        // Only static texts of three or more words count (two or more spaces), not counting the
        // title.
        if (iface->role() != QAccessible::StaticText || text.count(u' ') < 2 || text == dialog->windowTitle())
            continue;
        bool insideAControl = false; // read as part of that control
        // Walks up the parents; a text under any control is read with that control.
        for (QAccessibleInterface *up = iface->parent(); up && !insideAControl; up = up->parent())
            insideAControl = isControl(up->role());
        // A text outside every control must label something, or it is read out on its own as the
        // dialog opens.
        if (!insideAControl && iface->relations(QAccessible::Labelled).isEmpty())
            unlabelled << text;
    }
    QVERIFY2(unlabelled.isEmpty(), qPrintable(unlabelled.join(QStringLiteral(" | "))));
    // Each hint is heard with its field instead.
    auto *mileage = dialog->findChild<QLineEdit *>(QStringLiteral("fuelMileage"));
    QVERIFY(mileage);
    QVERIFY2(accessibleDescription(mileage).contains(QLatin1String("Needed for efficiency figures")),
             qPrintable(accessibleDescription(mileage)));
    // The dialog's only checkbox is taken; its hint belongs to it.
    auto *fullBox = dialog->findChild<QCheckBox *>();
    QVERIFY(fullBox);
    QCOMPARE(accessibleDescription(fullBox), QStringLiteral("Untick for a part fill"));
    auto *quantity = dialog->findChild<QLineEdit *>(QStringLiteral("fuelQuantity"));
    QVERIFY(quantity);
    // The quantity field carries only its required mark and no hint.
    QCOMPARE(accessibleDescription(quantity), QStringLiteral("Required field"));
}

void TestScreenReader::returnOnAVehicleRowSaysWhatItShowed()
{
    AppShell *shell = openShell(1200);
    QVERIFY(shell);
    auto *list = qobject_cast<VehicleListScreen *>(shell->currentScreen());
    QVERIFY(list);
    QTRY_VERIFY(!list->rows().isEmpty());
    f->window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f->window));
    // The first row is focused by Tab and starts unselected.
    VehicleRow *row = list->rows().constFirst();
    row->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(row->hasFocus());
    QVERIFY(!accessibleOf(row)->state().selected);
    // Return must show the detail without taking the keyboard off the row.
    QTest::keyClick(row, Qt::Key_Return);
    QTRY_VERIFY(list->detailPane() != nullptr);
    // The keyboard stays on the row, which is now the selected one, and the press is heard.
    QVERIFY(row->hasFocus());
    QVERIFY(accessibleOf(row)->state().selected);
    QWidget *said = nullptr;
    // The window is searched at every depth for the announcer. Its name is the row's own name
    // followed by ": details shown".
    QTRY_VERIFY((said = f->window.findChild<QWidget *>(QStringLiteral("announcer"))) && said->isVisible() &&
                said->accessibleName() == accessibleName(row) + QStringLiteral(": details shown"));
}

void TestScreenReader::aCardMenuOpenedByKeysStartsOnItsFirstEntry_data()
{
    QTest::addColumn<bool>("onTheButton");
    // Either Return on the card's menu button or the Menu key on the card itself.
    QTest::newRow("Enter on the menu button") << true;
    QTest::newRow("the Menu key on the card") << false;
}

void TestScreenReader::aCardMenuOpenedByKeysStartsOnItsFirstEntry()
{
    QFETCH(bool, onTheButton);
    QWidget holder;
    auto *layout = new QVBoxLayout(&holder);
    auto *card = new RecordCard(QStringLiteral("build_circle"), QStringLiteral("Quick Fit"));
    layout->addWidget(card);
    holder.show();
    holder.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&holder));
    QMenu *menu = card->menu();
    QToolButton *button = nullptr;
    // The button whose menu is the card's menu; the last match wins if several share it.
    for (QToolButton *candidate : card->findChildren<QToolButton *>())
        if (candidate->menu() == menu)
            button = candidate;
    QVERIFY(button);
    QWidget *from = onTheButton ? static_cast<QWidget *>(button) : card;
    from->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(from->hasFocus());
    // The menu runs its own loop: what it shows is read while it is open, then it closes.
    QString active;
    bool focusedEntry = false;
    // Queued before the key, so it runs inside the menu's own loop. It waits up to 5 s for an
    // active entry, records its text and whether the first accessible child has focus, then closes
    // the menu so the key click returns.
    QTimer::singleShot(0, menu, [&] {
        (void)QTest::qWaitFor([&] { return menu->isVisible() && menu->activeAction(); }, 5000);
        if (menu->activeAction()) {
            active = menu->activeAction()->text();
            QAccessibleInterface *entry = accessibleOf(menu)->child(0);
            // The first child of the menu's interface must be the focused entry, not only the
            // active action.
            focusedEntry = entry && entry->state().focused;
        }
        menu->close();
    });
    QTest::keyClick(from, onTheButton ? Qt::Key_Return : Qt::Key_Menu);
    // The menu is closed by the queued call. `active` stays empty and `focusedEntry` false if no
    // entry became active in time.
    QTRY_VERIFY(!menu->isVisible());
    QCOMPARE(active, QStringLiteral("Edit"));
    QVERIFY(focusedEntry);
}

// Creates the QApplication the widgets need and runs every slot in turn.
QTEST_MAIN(TestScreenReader)
#include "tst_screen_reader.moc"
