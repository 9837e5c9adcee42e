// The screens with the keyboard alone, through real key events: Escape closes only the
// innermost thing open and asks before typing is dropped, the destinations move with the
// arrow keys and take the keyboard when chosen, Enter does what the focused control
// promises, and the focus comes back after a dialog.

#include "frame/format/typed_date.h"
#include "frame/lock/local_auth_service.h"
#include "support/accessible_tree.h"
#include "support/alert_spy.h"
#include "support/fake_biometric_service.h"
#include "support/manual_delay.h"
#include "support/memory_secret_store.h"
#include "support/open_dialog.h"
#include "support/vehicle_files_fixture.h"
#include "ui/common/app_bar.h"
#include "ui/common/link_label.h"
#include "ui/common/toggle_switch.h"
#include "ui/kit/floating_add_button.h"
#include "ui/records/breakdown_cover_screen.h"
#include "ui/records/garage_screen.h"
#include "ui/records/location_screen.h"
#include "ui/kit/record_card.h"
#include "ui/vehicles/vehicle_row.h"
#include "ui/vehicles/service_record_dialog.h"
#include "ui/reports/report_section_model.h"
#include "ui/reports/report_table.h"
#include "ui/reports/reports_screen.h"
#include "ui/common/list_row.h"
#include "ui/kit/record_form_screen.h"
#include "ui/vehicles/document_details_dialog.h"
#include "ui/vehicles/fuel_record_dialog.h"
#include "ui/common/date_field.h"
#include "ui/common/date_picker_dialog.h"
#include "ui/common/theme.h"
#include "ui/lock/lock_screen.h"
#include "ui/records/breakdown_cover_edit_screen.h"
#include "ui/records/garage_edit_screen.h"
#include "ui/records/insurance_edit_screen.h"
#include "ui/records/location_edit_screen.h"
#include "ui/records/make_picker_dialog.h"
#include "ui/kit/record_rows_view.h"
#include "ui/settings/preferences_screen.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/bottom_bar.h"
#include "ui/shell/navigation_cell.h"
#include "ui/shell/navigation_rail.h"
#include "ui/vehicles/photo_section.h"
#include "ui/vehicles/fuel_section.h"
#include "ui/vehicles/photo_viewer.h"
#include "ui/vehicles/vehicle_detail_screen.h"
#include "ui/vehicles/vehicle_edit_screen.h"
#include "ui/vehicles/vehicle_list_screen.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QPointer>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using namespace peld;
using namespace peld::test;

namespace {

// A coroutine that finishes at once without doing anything. AppShell and LockScreen take it in
// their slot for a handler of a bool, so whatever those screens hand it here has no effect.
QCoro::Task<void> noErase(bool) { co_return; }

// The application's focus widget. It is null when no widget of the application has the keyboard,
// which is why press and typeText check it before sending anything.
QWidget *focused() { return QApplication::focusWidget(); }

// A key as the keyboard gives it: to the control that has the focus.
void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The target is read at the moment of the call, so each key goes wherever the keys before it
    // left the focus, as on a real keyboard. A data row that expects the focus somewhere else
    // therefore fails at its next QCOMPARE rather than here.
    QWidget *target = focused();
    QVERIFY2(target, "nothing has the keyboard focus");
    // Data rows carry keys and modifiers as plain ints so they fit a column; the cast turns the
    // int back into the Qt::Key that keyClick takes.
    QTest::keyClick(target, Qt::Key(key), modifiers);
}

void typeText(const QString &text)
{
    // The widget is taken once for the whole string. If the focus moved in the middle of the text,
    // the rest of the characters would still go to this widget.
    QWidget *target = focused();
    QVERIFY2(target, "nothing has the keyboard focus");
    QTest::keyClicks(target, text);
}

} // namespace

// The private slots run as Qt Test functions in the order they are declared. Each slot ending in
// _data fills the rows for the slot of the same name without that suffix, matched by name, so its
// place in the list does not matter. init and cleanup run around every row, which gives each row a
// fresh fixture, window and database.
class TestKeyboard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before every function. It sets the light theme, which the functions here do not
    // change.
    void initTestCase() { applyTheme(buildAppTheme()); }
    void init();
    void cleanup();
    void escapeInAnOpenDropDownClosesOnlyIt_data();
    void escapeInAnOpenDropDownClosesOnlyIt();
    void leavingAChangedFormAsksFirst_data();
    void leavingAChangedFormAsksFirst();
    void theDestinationChosenTakesTheKeyboard_data();
    void theDestinationChosenTakesTheKeyboard();
    void theArrowsStayInTheVehicleList();
    void keysOnTheMakeFieldOpenThePicker_data();
    void keysOnTheMakeFieldOpenThePicker();
    void aWrongPasswordIsSelectedForTheNextTry();
    void theDatePickerTakesATypedDate_data();
    void theDatePickerTakesATypedDate();
    void theFocusComesBackAfterAConfirmation();
    void tabAndShiftTabLeaveTablesAndLinks_data();
    void tabAndShiftTabLeaveTablesAndLinks();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
    void escapeInARecordDialogAsksFirst_data();
    void escapeInARecordDialogAsksFirst();
    void closingAScreenGivesTheKeyboardBackToItsRow();
    void aDestinationNeverOpensOnLogOut_data();
    void aDestinationNeverOpensOnLogOut();
    void escapeLeavesTheViewerAfterADeletedPhoto();
    void theSaveKeysSaveEveryRecordFormAndDialog_data();
    void theSaveKeysSaveEveryRecordFormAndDialog();
    void aCancelledPrintGivesTheKeyboardBackToPrint();
    void aSavedRecordTakesTheKeyboardOnItsRow_data();
    void aNewGarageLeavesTheKeyboardVisiblyOnTheDropDown();
    void aSavedRecordTakesTheKeyboardOnItsRow();
    void aNewRecordTakesTheKeyboardOnItsCard_data();
    void aNewRecordTakesTheKeyboardOnItsCard();
    void aScreenTakesTheKeyboardOnItsContentOnceItShows_data();
    void aScreenTakesTheKeyboardOnItsContentOnceItShows();

private:
    // Hands the screen to the fixture and then yields one pass of the event loop, so the screen is
    // shown and can take the keyboard. settle then lets the database work finish. The screen is
    // returned with its own type S, so callers can reach members of the concrete screen.
    template <typename S>
    S *open(S *screen)
    {
        f->open(screen);
        QTest::qWait(0);
        settle(*f->db);
        return screen;
    }
    // Maps a form name to a new edit screen. Every named case starts empty (std::nullopt). Any
    // name that is not listed, "vehicle" among them, falls through to the vehicle editor filled
    // with the fixture's existing vehicle row.
    RecordFormScreen *openForm(const QString &which);
    // Opens the record dialog of that object name over the home screen.
    void askRecordDialog(const QString &name);

    // Owned for exactly one test function or data row. init makes it and cleanup resets it, so no
    // database rows, screens or focus carry over from one row to the next.
    std::unique_ptr<VehicleFilesFixture> f;
};

void TestKeyboard::init()
{
    f = std::make_unique<VehicleFilesFixture>();
    // Key events go to the active window only. Waiting until the window is active keeps the first
    // press from going nowhere.
    f->window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f->window));
    // Sets a UK locale by default, so typed and spoken numbers and dates have one known format.
    // theDatePickerTakesATypedDate replaces it for each of its rows.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
}

void TestKeyboard::cleanup()
{
    // Dialogs that a row leaves open, for example after a failed check, are deleted before the
    // fixture goes. The locale is then put back to the system's, so whatever runs after these
    // functions sees the system default.
    deleteOpenDialogs();
    f.reset();
    QLocale::setDefault(QLocale::system());
}

RecordFormScreen *TestKeyboard::openForm(const QString &which)
{
    // One ShellServices value is taken from the fixture and passed to whichever edit screen the
    // name selects.
    const ShellServices services = f->services();
    if (which == QLatin1String("garage"))
        return open(new GarageEditScreen(services, std::nullopt));
    if (which == QLatin1String("location"))
        return open(new LocationEditScreen(services, std::nullopt));
    if (which == QLatin1String("insurance"))
        return open(new InsuranceEditScreen(services, std::nullopt));
    if (which == QLatin1String("breakdown"))
        return open(new BreakdownCoverEditScreen(services, std::nullopt));
    if (which == QLatin1String("new vehicle"))
        return open(new VehicleEditScreen(services, std::nullopt));
    // The fallback reads the fixture's own vehicle out of the database, so the vehicle form opens
    // filled in. The leaving tests then edit a record that already exists instead of a new one.
    return open(new VehicleEditScreen(services, f->row(f->db->vehicles(), f->vehicleId)));
}

// ask is not awaited here. The dialog appears through the event loop, so callers look for it with
// openDialog inside QTRY_VERIFY. Any name other than the first two opens the document details
// dialog.
void TestKeyboard::askRecordDialog(const QString &name)
{
    if (name == QLatin1String("serviceRecordDialog"))
        ServiceRecordDialog::ask(f->services(), f->home);
    else if (name == QLatin1String("fuelRecordDialog"))
        FuelRecordDialog::ask(f->services(), f->row(f->db->vehicles(), f->vehicleId), f->home);
    else
        DocumentDetailsDialog::ask(f->home, QStringLiteral("Add document"), QStringLiteral("Invoice"),
                                   QStringLiteral("Other"));
}

// Each row names a form that has both a line edit and a drop-down. openForm turns the name into
// the screen.
void TestKeyboard::escapeInAnOpenDropDownClosesOnlyIt_data()
{
    QTest::addColumn<QString>("form");
    QTest::newRow("add insurance policy") << "insurance";
    QTest::newRow("add location") << "location";
    QTest::newRow("add vehicle") << "new vehicle";
}

// Types into a field so the form counts as changed, then opens a drop-down with Alt+Down. If
// Escape reached the form instead of the open list, the form would ask to discard the typing. So
// the absence of discardChangesDialog, together with the screen staying on top and the text
// staying unchanged, shows that only the popup closed.
void TestKeyboard::escapeInAnOpenDropDownClosesOnlyIt()
{
    QFETCH(QString, form);
    RecordFormScreen *screen = openForm(form);
    // The form may build its drop-downs only once its data has loaded, so the row waits for one to
    // exist.
    QTRY_VERIFY(screen->findChild<QComboBox *>());
    QLineEdit *typed = nullptr;
    QComboBox *box = nullptr;
    if (auto *insurance = qobject_cast<InsuranceEditScreen *>(screen)) {
        // The insurance screen shows its form only after something it waits on, so the fields are
        // used only once showsForm is true.
        QTRY_VERIFY(insurance->showsForm());
        typed = insurance->companyEdit();
        box = insurance->typeBox();
    } else if (auto *location = qobject_cast<LocationEditScreen *>(screen)) {
        typed = location->nameEdit();
        box = location->typeChoice();
    } else {
        auto *vehicle = qobject_cast<VehicleEditScreen *>(screen);
        typed = vehicle->modelEdit();
        box = vehicle->fuelChoice();
    }
    typed->setFocus();
    typeText(QStringLiteral("Harbour Mutual"));
    box->setFocus();
    press(Qt::Key_Down, Qt::AltModifier);
    // Alt+Down opens the list through the event loop. The popup view has to be both visible and
    // focused, so that the Escape below goes to the view itself.
    QTRY_VERIFY(box->view()->isVisible());
    QTRY_VERIFY(box->view()->hasFocus());

    press(Qt::Key_Escape);
    QTRY_VERIFY(!box->view()->isVisible());
    QCOMPARE(f->stack->top(), screen);
    QCOMPARE(typed->text(), QStringLiteral("Harbour Mutual"));
    QVERIFY(!openDialog("discardChangesDialog"));
}

// There are six forms with five rows each, plus two rows for the vehicle only, 32 rows in all. In
// "typing undone" one character is typed and removed again, so the text ends as it began and no
// question should come.
void TestKeyboard::leavingAChangedFormAsksFirst_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("change"); // "", "typing", "typing undone", "date"
    QTest::addColumn<QString>("leave");  // "escape" or "back"
    QTest::addColumn<QString>("answer"); // "keep editing", "discard" or "" (not asked)
    const QStringList forms{"garage", "location", "insurance", "breakdown", "new vehicle", "vehicle"};
    for (const QString &form : forms) {
        const QByteArray name = form.toLatin1();
        QTest::newRow(name + ", unchanged, escape") << form << "" << "escape" << "";
        QTest::newRow(name + ", unchanged, back") << form << "" << "back" << "";
        QTest::newRow(name + ", typed, escape, keep editing") << form << "typing" << "escape" << "keep editing";
        QTest::newRow(name + ", typed, back, discard") << form << "typing" << "back" << "discard";
        QTest::newRow(name + ", typed and undone, escape") << form << "typing undone" << "escape" << "";
    }
    QTest::newRow("vehicle, date picked, escape, discard") << "vehicle" << "date" << "escape" << "discard";
    QTest::newRow("vehicle, tick, back, keep editing") << "vehicle" << "tick" << "back" << "keep editing";
}

void TestKeyboard::leavingAChangedFormAsksFirst()
{
    QFETCH(QString, form);
    QFETCH(QString, change);
    QFETCH(QString, leave);
    QFETCH(QString, answer);
    RecordFormScreen *screen = openForm(form);
    if (auto *insurance = qobject_cast<InsuranceEditScreen *>(screen))
        QTRY_VERIFY(insurance->showsForm());
    settle(*f->db);
    // Takes the first visible, enabled and editable line edit in findChildren order. The !first
    // test keeps the loop from replacing it with later matches.
    QLineEdit *first = nullptr;
    for (QLineEdit *line : screen->findChildren<QLineEdit *>())
        if (line->isVisible() && line->isEnabled() && !line->isReadOnly() && !first)
            first = line;
    QVERIFY(first);
    if (change.startsWith(QLatin1String("typing"))) {
        first->setFocus();
        // Moves the cursor to the end without selecting anything. Any text the field opened with
        // is then kept, and the typed x goes after it, which is what the endsWith check further
        // down relies on.
        first->end(false);
        typeText(QStringLiteral("x"));
        if (change.endsWith(QLatin1String("undone")))
            press(Qt::Key_Backspace);
    } else if (change == QLatin1String("date")) {
        // Only the "vehicle" rows reach this branch. The date is set through the field's own pick,
        // not by typing, and the field is found by its object name taxDue.
        screen->findChild<DateField *>(QStringLiteral("taxDue"))->pick(QDate(2027, 5, 1));
    } else if (change == QLatin1String("tick")) {
        qobject_cast<VehicleEditScreen *>(screen)->ownedBox()->click();
    }
    // A QPointer goes null when the screen is deleted. The discard path uses that to prove the
    // screen was destroyed, not merely hidden.
    QPointer<RecordFormScreen> watched(screen);
    const QPointer<QWidget> before = focused();
    // The screen takes the focus first. If the focus was inside the screen before, it is put back
    // there. Either way Escape is pressed while the focus is within the screen, where the screen
    // can handle it.
    if (leave == QLatin1String("escape")) {
        screen->setFocus();
        if (before && screen->isAncestorOf(before))
            before->setFocus();
        press(Qt::Key_Escape);
    } else {
        screen->appBar()->backButton()->click();
    }
    // An empty answer means the form was unchanged or the typing was undone. Leaving must then
    // close the screen at once and ask nothing.
    if (answer.isEmpty()) {
        QTRY_COMPARE(f->stack->top(), f->home);
        QVERIFY(!openDialog("discardChangesDialog"));
        return;
    }
    QDialog *ask = nullptr;
    QTRY_VERIFY((ask = openDialog("discardChangesDialog")));
    QCOMPARE(ask->windowTitle(), QStringLiteral("Discard changes?"));
    // While the question is open, the form stays on top of the stack; nothing has closed yet.
    QCOMPARE(f->stack->top(), screen);
    // "Keep editing" is the default: Enter keeps the form.
    QTRY_VERIFY(ask->isAncestorOf(focused()));
    if (answer == QLatin1String("keep editing")) {
        press(Qt::Key_Return);
        QTRY_VERIFY(!openDialog("discardChangesDialog"));
        QCOMPARE(f->stack->top(), screen);
        if (change.startsWith(QLatin1String("typing")))
            QVERIFY(first->text().endsWith(QLatin1Char('x'), Qt::CaseInsensitive));
        return;
    }
    // Tab moves the focus off the default Keep editing button to the next button, and Return
    // presses that one. The screen then leaves the stack and is destroyed, as the null QPointer
    // shows.
    press(Qt::Key_Tab);
    press(Qt::Key_Return);
    QTRY_COMPARE(f->stack->top(), f->home);
    QTRY_VERIFY(!watched);
}

void TestKeyboard::theArrowsStayInTheVehicleList()
{
    // A second vehicle joins the fixture's own, so the list has at least two rows to move between.
    // The wide window gives room to show them.
    await(f->repo.saveVehicle(vehicleDraft(QStringLiteral("Volvo"), QStringLiteral("Estate")), std::nullopt));
    f->window.resize(1200, 800);
    auto *shell = new AppShell(f->services(), [] {}, noErase);
    f->stack->resetTo(shell);
    settle(*f->db);
    QList<VehicleRow *> rows;
    QTRY_VERIFY((rows = shell->findChildren<VehicleRow *>()).size() >= 2);
    // findChildren does not promise the order rows appear on screen. Sorting by the top edge in
    // the shell's coordinates gives top to bottom, so first, at(1) and last mean what the checks
    // expect.
    std::sort(rows.begin(), rows.end(), [shell](QWidget *a, QWidget *b) {
        return a->mapTo(shell, QPoint(0, 0)).y() < b->mapTo(shell, QPoint(0, 0)).y();
    });
    // Down goes from a row to its check box, then to the next row.
    rows.first()->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(focused(), static_cast<QWidget *>(rows.first()));
    press(Qt::Key_Down);
    QCOMPARE(focused(), static_cast<QWidget *>(rows.first()->ownedBox()));
    press(Qt::Key_Down);
    QCOMPARE(focused(), static_cast<QWidget *>(rows.at(1)));
    // At the list's ends the arrows stay: past them lie the destinations.
    rows.last()->ownedBox()->setFocus(Qt::TabFocusReason);
    // On the last row's check box Down keeps the focus there. On the first row Up must not reach a
    // NavigationCell, which is what lies beyond the list.
    press(Qt::Key_Down);
    QCOMPARE(focused(), static_cast<QWidget *>(rows.last()->ownedBox()));
    rows.first()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Up);
    QVERIFY2(!qobject_cast<NavigationCell *>(focused()), qPrintable(focused()->objectName()));
}

void TestKeyboard::theDestinationChosenTakesTheKeyboard_data()
{
    // The rail row uses a wide window and moves with Down. The bottom bar row uses a narrow window
    // and moves with Right, the key that runs along each bar.
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("next"); // the key along the navigation
    QTest::newRow("rail") << 1200 << int(Qt::Key_Down);
    QTest::newRow("bottom bar") << 480 << int(Qt::Key_Right);
}

void TestKeyboard::theDestinationChosenTakesTheKeyboard()
{
    QFETCH(int, width);
    QFETCH(int, next);
    f->window.resize(width, 800);
    auto *shell = new AppShell(f->services(), [] {}, noErase);
    // As after an unlock: the shell comes in and the keys go to the vehicle list at once.
    f->stack->resetTo(shell);
    settle(*f->db);
    QTRY_VERIFY(shell->screen(AppShell::vehicles)->isAncestorOf(focused()));
    // Ctrl+N opens a new vehicle form, and Escape on that untouched form closes it without a
    // question. The keyboard must then go back into the vehicle list, not stay on the shell.
    press(Qt::Key_N, Qt::ControlModifier);
    QTRY_VERIFY(f->top<VehicleEditScreen>());
    press(Qt::Key_Escape);
    QTRY_COMPARE(f->stack->top(), shell);
    QTRY_VERIFY(shell->screen(AppShell::vehicles)->isAncestorOf(focused()));

    // railMinimumWidth decides which navigation the shell shows. At 1200 it is the rail and at 480
    // the bottom bar, and isVisible confirms the choice.
    ShellNavigation *navigation = width >= AppShell::railMinimumWidth
                                      ? static_cast<ShellNavigation *>(shell->rail())
                                      : static_cast<ShellNavigation *>(shell->bottomBar());
    QVERIFY(navigation->isVisible());
    const QList<NavigationCell *> cells = navigation->cells();
    // One stop in the tab order: the destination shown.
    for (int i = 0; i < cells.size(); ++i)
        QCOMPARE(bool(cells[i]->focusPolicy() & Qt::TabFocus), i == AppShell::vehicles);
    cells[AppShell::vehicles]->setFocus(Qt::TabFocusReason);
    // The arrows move along the navigation and wrap; only Enter or Space chooses.
    press(next);
    QCOMPARE(focused(), cells[AppShell::reminders]);
    QCOMPARE(shell->selectedIndex(), int(AppShell::vehicles));
    press(Qt::Key_End);
    QCOMPARE(focused(), cells[AppShell::more]);
    press(next);
    QCOMPARE(focused(), cells[AppShell::vehicles]);
    // Home goes back to the first cell, and three steps along it reach settings. Return chooses
    // it: the selection changes, the settings screen takes the keyboard, and the Tab stop moves
    // with the selection from vehicles to settings.
    press(Qt::Key_Home);
    press(next);
    press(next);
    press(next);
    QCOMPARE(focused(), cells[AppShell::settings]);
    press(Qt::Key_Return);
    QCOMPARE(shell->selectedIndex(), int(AppShell::settings));
    QTRY_VERIFY(shell->screen(AppShell::settings)->isAncestorOf(focused()));
    QCOMPARE(bool(cells[AppShell::settings]->focusPolicy() & Qt::TabFocus), true);
    QCOMPARE(bool(cells[AppShell::vehicles]->focusPolicy() & Qt::TabFocus), false);

    cells[AppShell::settings]->setFocus(Qt::TabFocusReason);
    // Space chooses as well as Return. After going back to vehicles, Ctrl+N must work again, which
    // shows the keys reach the vehicle list once more.
    press(Qt::Key_Home);
    press(Qt::Key_Space);
    QCOMPARE(shell->selectedIndex(), int(AppShell::vehicles));
    QTRY_VERIFY(shell->screen(AppShell::vehicles)->isAncestorOf(focused()));
    press(Qt::Key_N, Qt::ControlModifier);
    QTRY_VERIFY(f->top<VehicleEditScreen>());
}

void TestKeyboard::keysOnTheMakeFieldOpenThePicker_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
    // The keypad's Enter comes with KeypadModifier, as a real keypad sends it. Without it the key
    // event would not match a real keypad press.
    QTest::newRow("Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier);
    QTest::newRow("F4") << int(Qt::Key_F4) << int(Qt::NoModifier);
    QTest::newRow("Alt+Down") << int(Qt::Key_Down) << int(Qt::AltModifier);
}

void TestKeyboard::keysOnTheMakeFieldOpenThePicker()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    auto *form = open(new VehicleEditScreen(f->services(), std::nullopt));
    form->makeEdit()->setFocus();
    QTRY_COMPARE(focused(), form->makeEdit());
    press(key, Qt::KeyboardModifiers(modifiers));
    QDialog *picker = nullptr;
    QTRY_VERIFY((picker = openDialog("makePicker")));
    // The form was not sent: no field says it is required.
    QVERIFY(form->failedLabels().isEmpty());
    QCOMPARE(f->top<VehicleEditScreen>(), form);
    QTRY_VERIFY(picker->isAncestorOf(focused()));
    // The picker has the keyboard, so the typed text filters it. Down and Return then take the
    // entry "Ford", and the make field gets both that text and the focus back.
    typeText(QStringLiteral("Ford"));
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    QTRY_VERIFY(!openDialog("makePicker"));
    QTRY_COMPARE(form->makeEdit()->text(), QStringLiteral("Ford"));
    QTRY_COMPARE(focused(), form->makeEdit());
}

void TestKeyboard::aWrongPasswordIsSelectedForTheNextTry()
{
    test::MemorySecretStore secrets;
    LocalAuthService auth(secrets, Pbkdf2(1000));
    await(auth.setUp(QStringLiteral("correct horse battery")));
    test::FakeBiometricService biometric;
    test::ManualDelay delay;
    // The ManualDelay holds back the response to a wrong password until finishAll runs.
    // pendingCount is checked first, so the delay is really started before it is released.
    auto *lock = new LockScreen(auth, biometric, noErase, delay);
    f->stack->resetTo(lock);
    QTRY_COMPARE(lock->isSetUp(), std::optional<bool>(true));
    auto *password = lock->findChild<QLineEdit *>(QStringLiteral("password"));
    QTRY_COMPARE(focused(), password);
    typeText(QStringLiteral("wrong one"));
    press(Qt::Key_Return);
    QTRY_COMPARE(delay.pendingCount(), 1);
    delay.finishAll();
    auto *error = lock->findChild<QLabel *>(QStringLiteral("error"));
    QTRY_COMPARE(error->text(), QStringLiteral("Incorrect password."));
    // After the wrong try the whole password is selected and the field keeps the focus. The next
    // typing replaces the wrong text instead of being added after it, as the following QCOMPARE
    // shows.
    QCOMPARE(password->selectedText(), QStringLiteral("wrong one"));
    QCOMPARE(focused(), password);
    // Typing again replaces the wrong try.
    typeText(QStringLiteral("correct horse battery"));
    QCOMPARE(password->text(), QStringLiteral("correct horse battery"));
    QSignalSpy unlocked(lock, &LockScreen::unlocked);
    press(Qt::Key_Return);
    // Only the correct password, entered with Return, emits unlocked, and exactly once.
    QTRY_COMPARE(unlocked.size(), 1);
}

void TestKeyboard::theDatePickerTakesATypedDate_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("typed");
    // An invalid QDate marks a row where the typing must be refused. For those rows problem holds
    // the start of the refusal text, and each valid row has an empty problem.
    QTest::addColumn<QDate>("day"); // invalid: no date
    QTest::addColumn<QString>("problem"); // how the refusal begins
    // The refusal for an out-of-range or unreadable date starts with this prefix. Only the prefix
    // is compared, so the last date in the message can change without breaking these rows.
    const QString range = QStringLiteral("Type a day between 1 Jan 1950 and ");
    const QLocale uk(QLocale::English, QLocale::UnitedKingdom);
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale sweden(QLocale::Swedish, QLocale::Sweden);
    const QLocale germany(QLocale::German, QLocale::Germany);
    QTest::newRow("day first") << uk << "14/03/2027" << QDate(2027, 3, 14) << "";
    QTest::newRow("day first, short") << uk << "1/4/2027" << QDate(2027, 4, 1) << "";
    QTest::newRow("month first") << us << "03/14/2027" << QDate(2027, 3, 14) << "";
    QTest::newRow("year first") << sweden << "2027-03-14" << QDate(2027, 3, 14) << "";
    QTest::newRow("dots") << germany << "14.3.2027" << QDate(2027, 3, 14) << "";
    QTest::newRow("digits only") << uk << "14032027" << QDate(2027, 3, 14) << "";
    // Going by these rows, a two-digit year of 27 becomes 2027 and 87 becomes 1987. A single digit
    // such as 7 is refused with the range message.
    QTest::newRow("two-digit year") << uk << "14/03/27" << QDate(2027, 3, 14) << "";
    QTest::newRow("two-digit year, short") << uk << "1/4/27" << QDate(2027, 4, 1) << "";
    QTest::newRow("two-digit year, last century") << uk << "1/4/87" << QDate(1987, 4, 1) << "";
    QTest::newRow("two-digit year, month first") << us << "4/1/27" << QDate(2027, 4, 1) << "";
    QTest::newRow("no such day") << uk << "31/02/2027" << QDate() << "31/02/2027 is not a date.";
    QTest::newRow("no such month") << uk << "1/13/27" << QDate() << "1/13/27 is not a date.";
    QTest::newRow("before 1950") << uk << "31/12/1949" << QDate() << range;
    QTest::newRow("one-digit year") << uk << "14/03/7" << QDate() << range;
    QTest::newRow("words") << uk << "next friday" << QDate() << range;
}

void TestKeyboard::theDatePickerTakesATypedDate()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, typed);
    QFETCH(QDate, day);
    QFETCH(QString, problem);
    // The locale is set for this row only, before the field is made, so TypedDate and the picker
    // both read the same locale. cleanup puts back the system locale.
    QLocale::setDefault(locale);
    QList<std::optional<QDate>> picked;
    // The callback records every value the field reports. The checks below expect exactly one date
    // after a valid Return, and none after a refusal or Escape.
    auto *field = new DateField(QStringLiteral("MOT due *"), QDate(2026, 6, 1),
                                [&](std::optional<QDate> d) { picked.append(d); }, f->clock, f->home);
    field->show();
    field->setFocus();
    QTRY_COMPARE(focused(), static_cast<QWidget *>(field));
    press(Qt::Key_Return);
    DatePickerDialog *picker = nullptr;
    QTRY_VERIFY((picker = qobject_cast<DatePickerDialog *>(openDialog("datePicker"))));
    // Titled by the date it picks, without the mark of a required field.
    QCOMPARE(picker->windowTitle(), QStringLiteral("MOT due"));
    // The typing goes into the date at once, replacing the date shown.
    QTRY_COMPARE(focused(), static_cast<QWidget *>(picker->typedField()));
    // The typed field opens with the current date written for the locale and fully selected. The
    // first typed character therefore replaces the whole date.
    QCOMPARE(picker->typedField()->text(), TypedDate(locale).text(QDate(2026, 6, 1)));
    QCOMPARE(picker->typedField()->selectedText(), picker->typedField()->text());
    typeText(typed);
    // A valid row shows that the calendar follows the text as it is typed, OK is enabled and no
    // problem is shown. Return then closes the picker, and the callback gets that day once.
    if (day.isValid()) {
        // The calendar follows the typing; Enter takes the day.
        QCOMPARE(picker->calendar()->selectedDate(), day);
        QVERIFY(picker->okButton()->isEnabled());
        QVERIFY(picker->problemLine()->isHidden());
        press(Qt::Key_Return);
        QTRY_VERIFY(!openDialog("datePicker"));
        QCOMPARE(picked, QList<std::optional<QDate>>{day});
        return;
    }
    QVERIFY(!picker->okButton()->isEnabled());
    QVERIFY(!picker->problemLine()->isHidden());
    const QString refusal = picker->problemLine()->text();
    QVERIFY2(refusal.startsWith(problem), qPrintable(refusal));
    // The refusal is the typed field's: in its description, and announced on Enter.
    QVERIFY(accessibleDescription(picker->typedField()).contains(refusal));
    AlertSpy alerts;
    alerts.watch(picker->problemLine());
    press(Qt::Key_Return);
    QVERIFY(alerts.alerted(picker->problemLine()));
    QVERIFY(openDialog("datePicker"));
    QVERIFY(picked.isEmpty());
    // Picking in the calendar makes the text a date again.
    picker->calendar()->setSelectedDate(QDate(2027, 1, 2));
    QCOMPARE(picker->typedField()->text(), TypedDate(locale).text(QDate(2027, 1, 2)));
    QVERIFY(picker->okButton()->isEnabled());
    QVERIFY(!accessibleDescription(picker->typedField()).contains(refusal));
    press(Qt::Key_Escape);
    QTRY_VERIFY(!openDialog("datePicker"));
    QVERIFY(picked.isEmpty());
}

void TestKeyboard::theFocusComesBackAfterAConfirmation()
{
    ServiceRecordDraft first, second;
    first.date = day(2026, 1, 5);
    first.notes = QStringLiteral("Tyres");
    second.date = day(2026, 2, 5);
    second.notes = QStringLiteral("Oil");
    // Two service records a month apart give a list of two rows. newest holds the first line of
    // the first row, so the deletion can be checked by content as well as by count.
    await(f->repo.addServiceRecord(f->vehicleId, first));
    await(f->repo.addServiceRecord(f->vehicleId, second));
    auto *detail = open(new VehicleDetailScreen(f->services(), f->vehicleId, {}));
    RecordRowsView *rows = detail->serviceRows();
    QTRY_COMPARE(rows->model()->rowCount(), 2);
    rows->setFocus();
    rows->setCurrentIndex(rows->model()->index(0, 0));
    QTRY_COMPARE(focused(), rows);
    const QString newest = detail->serviceLines().front().front();

    // Cancelled: the focus is back where it was.
    press(Qt::Key_Delete);
    QDialog *ask = nullptr;
    QTRY_VERIFY((ask = openDialog("confirmDialog")));
    QTRY_VERIFY(ask->isAncestorOf(focused()));
    press(Qt::Key_Escape);
    QTRY_VERIFY(!openDialog("confirmDialog"));
    QTRY_COMPARE(focused(), rows);
    QCOMPARE(rows->model()->rowCount(), 2);

    // Deleted: the row went; the keyboard stays on the page.
    press(Qt::Key_Delete);
    QTRY_VERIFY((ask = openDialog("confirmDialog")));
    QTRY_VERIFY(ask->isAncestorOf(focused()));
    // Tab moves to the button after the default and Return presses it, which deletes the current
    // row. The list's first line then differs from newest, and the keyboard stays inside the
    // vehicle page.
    press(Qt::Key_Tab);
    press(Qt::Key_Return);
    QTRY_COMPARE(rows->model()->rowCount(), 1);
    QVERIFY(detail->serviceLines().front().front() != newest);
    QTRY_VERIFY(detail->isAncestorOf(focused()));
    press(Qt::Key_Escape);
    QTRY_COMPARE(f->stack->top(), f->home);
}

void TestKeyboard::escapeLeavesTheViewerAfterADeletedPhoto()
{
    // The clock moves on a second between the two photos, so they get different times and a fixed
    // order. Opening index 1 shows "2 of 2".
    for (const QString &name : {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}) {
        await(f->photos->addFromPaths(f->vehicleId, {f->picture(name)}));
        f->advanceSeconds(1);
    }
    settle(*f->db);
    auto *detail = open(new VehicleDetailScreen(f->services(), f->vehicleId, {}));
    detail->photoSection()->openViewer(1);
    auto *viewer = f->top<PhotoViewerScreen>();
    QVERIFY(viewer);
    settle(*f->db);
    QTRY_COMPARE(viewer->title(), QStringLiteral("2 of 2"));
    QTRY_VERIFY(viewer->isAncestorOf(focused()) || focused() == viewer);

    // Deleting the shown photo leaves one photo, and the viewer stays on the stack with the
    // keyboard inside it. A later Escape must then leave the viewer and return to the vehicle page
    // it opened from.
    viewer->deleteButton()->click();
    QDialog *ask = nullptr;
    QTRY_VERIFY((ask = openDialog("confirmDialog")));
    QTRY_VERIFY(ask->isAncestorOf(focused()));
    press(Qt::Key_Tab);
    press(Qt::Key_Return);
    QTRY_COMPARE(viewer->title(), QStringLiteral("1 of 1"));
    QTRY_VERIFY(viewer->isAncestorOf(focused()) || focused() == viewer);
    press(Qt::Key_Escape);
    QTRY_COMPARE(f->top<VehicleDetailScreen>(), detail);
}

void TestKeyboard::tabAndShiftTabLeaveTablesAndLinks_data()
{
    QTest::addColumn<QString>("what");
    // stops is the number of Tab presses that must stay on the middle widget: one for a table or a
    // one-link label, two for a label with two links.
    QTest::addColumn<int>("stops"); // Tab stops inside it
    QTest::newRow("report table") << "table" << 1;
    QTest::newRow("link label") << "link" << 1;
    QTest::newRow("label with two links") << "two links" << 2;
}

void TestKeyboard::tabAndShiftTabLeaveTablesAndLinks()
{
    QFETCH(QString, what);
    QFETCH(int, stops);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *before = new QPushButton(QStringLiteral("Before"));
    auto *after = new QPushButton(QStringLiteral("After"));
    QWidget *inside = nullptr;
    // A report table with one section of two columns and two rows, so Down has a row to move to
    // while the focus stays on the table.
    if (what == QLatin1String("table")) {
        auto *table = new ReportTable;
        ReportSection section;
        section.heading = QStringLiteral("Fuel");
        section.columns = {QStringLiteral("Date"), QStringLiteral("Litres")};
        section.rows = {{QStringLiteral("1 Mar 2026"), QStringLiteral("40.5")},
                        {QStringLiteral("2 Mar 2026"), QStringLiteral("30.0")}};
        table->sectionModel()->setSection(section, false);
        inside = table;
    } else {
        inside = new LinkLabel(what == QLatin1String("link")
                                   ? QStringLiteral("<a href=\"https://example.org\">Orvelle 2026</a>")
                                   : QStringLiteral("<a href=\"https://example.org/a\">One</a> and "
                                                    "<a href=\"https://example.org/b\">two</a>"));
    }
    layout->addWidget(before);
    layout->addWidget(inside);
    layout->addWidget(after);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    before->setFocus(Qt::TabFocusReason);
    // Each Tab stop inside the middle widget keeps the focus on that same widget. In a table Down
    // moves inside it without letting the keyboard out.
    for (int i = 0; i < stops; ++i) {
        press(Qt::Key_Tab);
        QCOMPARE(focused(), inside);
        // The arrows stay inside.
        if (what == QLatin1String("table")) {
            press(Qt::Key_Down);
            QCOMPARE(focused(), inside);
        }
    }
    // After the last inner stop Tab must reach After, and Shift+Tab must walk back through the
    // same number of stops to Before. The middle widget lets the keyboard leave in both
    // directions.
    press(Qt::Key_Tab);
    QCOMPARE(focused(), static_cast<QWidget *>(after));
    for (int i = 0; i < stops; ++i) {
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focused(), inside);
    }
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(focused(), static_cast<QWidget *>(before));
}

void TestKeyboard::enterPressesTheFocusedButton_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // Five kinds of button, each with main Return and keypad Enter, give ten rows. Return carries
    // no modifier.
    for (const char *what : {"title bar button", "floating add button", "button on a screen", "dialog button", "switch"}) {
        QTest::newRow(QByteArray(what) + ", Return") << QString::fromLatin1(what) << int(Qt::Key_Return) << 0;
        QTest::newRow(QByteArray(what) + ", Enter") << QString::fromLatin1(what) << int(Qt::Key_Enter)
                                                    << int(Qt::KeypadModifier);
    }
}

void TestKeyboard::enterPressesTheFocusedButton()
{
    QFETCH(QString, what);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    auto *screen = new QWidget;
    auto *layout = new QVBoxLayout(screen);
    QAbstractButton *button = nullptr;
    std::unique_ptr<QDialog> dialog;
    if (what == QLatin1String("title bar button")) {
        auto *bar = new AppBar(QStringLiteral("Ford Focus"));
        layout->addWidget(bar);
        button = bar->addActionButton(QStringLiteral("delete"), QStringLiteral("Delete"));
    } else if (what == QLatin1String("floating add button")) {
        // The floating add button has the screen as its parent but is not in the layout, so it
        // floats over the screen's content.
        button = new FloatingAddButton(QStringLiteral("Add vehicle"), screen);
    } else if (what == QLatin1String("button on a screen")) {
        button = new QPushButton(QStringLiteral("Add fill-up"));
        layout->addWidget(button);
    } else if (what == QLatin1String("switch")) {
        button = new ToggleSwitch;
        layout->addWidget(button);
    } else {
        dialog = std::make_unique<QDialog>(&f->window);
        auto *done = new QPushButton(QStringLiteral("Done"), dialog.get());
        // A plain QPushButton reacts to Return only when it is default or auto-default. With
        // autoDefault off, one click can come only from the application's own handling of Return
        // on a focused button.
        done->setAutoDefault(false);
        button = done;
    }
    // A line edit follows each button, so the window holds one more focusable widget besides the
    // button.
    layout->addWidget(new QLineEdit);
    open(screen);
    // For the dialog row the screen is shown first. The dialog then opens over the fixture's
    // window and must be active before the focus is set inside it.
    if (dialog) {
        dialog->open();
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    }
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    button->setFocus();
    QTRY_COMPARE(focused(), static_cast<QWidget *>(button));
    press(key, Qt::KeyboardModifiers(modifiers));
    // Exactly one click: the key must neither be lost nor produce a second click.
    QCOMPARE(clicked.size(), 1);
}

void TestKeyboard::escapeInARecordDialogAsksFirst_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<bool>("typed");
    // Each of the three record dialogs gets one row where nothing is typed and one where something
    // is typed before Escape.
    for (const char *dialog : {"serviceRecordDialog", "fuelRecordDialog", "documentDetailsDialog"}) {
        QTest::newRow(QByteArray(dialog) + ", untouched") << QString::fromLatin1(dialog) << false;
        QTest::newRow(QByteArray(dialog) + ", typed") << QString::fromLatin1(dialog) << true;
    }
}

void TestKeyboard::escapeInARecordDialogAsksFirst()
{
    QFETCH(QString, dialog);
    QFETCH(bool, typed);
    const QByteArray name = dialog.toLatin1();
    askRecordDialog(dialog);
    QDialog *shown = nullptr;
    QTRY_VERIFY((shown = openDialog(name.constData())));
    QTRY_VERIFY(shown->isAncestorOf(focused()));
    settle(*f->db);
    // Untouched, Escape closes the dialog at once and asks nothing.
    if (!typed) {
        press(Qt::Key_Escape);
        QTRY_VERIFY(!openDialog(name.constData()));
        QVERIFY(!openDialog("discardChangesDialog"));
        return;
    }
    // The dialog gives its first field the keyboard when it opens, so the focus is expected to be
    // on a line edit. Typing into it makes the dialog count as changed.
    auto *field = qobject_cast<QLineEdit *>(focused());
    QVERIFY(field);
    typeText(QStringLiteral("12"));
    const QString kept = field->text();
    press(Qt::Key_Escape);
    QDialog *ask = nullptr;
    QTRY_VERIFY((ask = openDialog("discardChangesDialog")));
    QTRY_VERIFY(ask->isAncestorOf(focused()));
    // "Keep editing" is the default.
    press(Qt::Key_Return);
    QTRY_VERIFY(!openDialog("discardChangesDialog"));
    QVERIFY(openDialog(name.constData()));
    QCOMPARE(field->text(), kept);
    QTRY_COMPARE(focused(), static_cast<QWidget *>(field));
    press(Qt::Key_Escape);
    QTRY_VERIFY((ask = openDialog("discardChangesDialog")));
    QTRY_VERIFY(ask->isAncestorOf(focused()));
    press(Qt::Key_Tab);
    press(Qt::Key_Return);
    QTRY_VERIFY(!openDialog(name.constData()));
}

void TestKeyboard::closingAScreenGivesTheKeyboardBackToItsRow()
{
    for (const QString &name : {QStringLiteral("Alpha Motors"), QStringLiteral("Beta Tyres")}) {
        GarageDraft garage;
        garage.name = name;
        await(f->repo.saveGarage(garage, std::nullopt));
    }
    auto *list = open(new GarageScreen(f->services()));
    // Two garages give two cards. The QPointer on the second card shows afterwards that the card
    // survived the edit screen and was not rebuilt.
    QTRY_VERIFY(list->card(1));
    QPointer<RecordCard> second = list->card(1);
    second->setFocus();
    QTRY_COMPARE(focused(), static_cast<QWidget *>(second.data()));
    // Return on a card opens its edit screen with the keyboard inside it. Escape on the untouched
    // form closes it, and the focus must come back to the same card.
    press(Qt::Key_Return);
    QTRY_VERIFY(f->top<GarageEditScreen>());
    QTRY_VERIFY(f->top<GarageEditScreen>()->isAncestorOf(focused()));
    press(Qt::Key_Escape);
    QTRY_COMPARE(f->stack->top(), static_cast<QWidget *>(list));
    QVERIFY(second);
    QTRY_COMPARE(focused(), static_cast<QWidget *>(second.data()));
}

void TestKeyboard::aDestinationNeverOpensOnLogOut_data()
{
    QTest::addColumn<int>("destination");
    QTest::addColumn<int>("width");
    // When remembered is not empty, the row with that title had the keyboard before the owner
    // moved to the vehicles. The screen must not put the keyboard back there on return.
    QTest::addColumn<QString>("remembered"); // the row that had the keyboard when the owner left
    QTest::newRow("reminders") << int(AppShell::reminders) << 1200 << "";
    QTest::newRow("reports") << int(AppShell::reports) << 1200 << "";
    QTest::newRow("settings") << int(AppShell::settings) << 1200 << "";
    QTest::newRow("settings, narrow") << int(AppShell::settings) << 600 << "";
    QTest::newRow("settings, back after Log out") << int(AppShell::settings) << 1200 << "Log out";
    QTest::newRow("settings, back after Delete all data") << int(AppShell::settings) << 600 << "Delete all data";
    QTest::newRow("more") << int(AppShell::more) << 1200 << "";
}

void TestKeyboard::aDestinationNeverOpensOnLogOut()
{
    QFETCH(int, destination);
    QFETCH(int, width);
    QFETCH(QString, remembered);
    f->window.resize(width, 800);
    auto *shell = new AppShell(f->services(), [] {}, noErase);
    f->stack->resetTo(shell);
    settle(*f->db);
    QTRY_COMPARE(shell->width(), width);
    // The cells and the key that moves along them depend on which navigation the width gives. A
    // narrow settings row uses the bottom bar and Right.
    const QList<NavigationCell *> cells = shell->showsRail() ? shell->rail()->cells() : shell->bottomBar()->cells();
    const int along = shell->showsRail() ? Qt::Key_Down : Qt::Key_Right;
    QWidget *screen = shell->screen(destination);
    // Sets up the remembered case: the destination is chosen, its named row takes the focus, and
    // then vehicles is chosen, all before the navigation is used below.
    if (!remembered.isEmpty()) {
        // The owner was on the row before, and went to the vehicles.
        shell->choose(destination);
        QTRY_VERIFY(screen->isAncestorOf(focused()));
        ListRow *row = nullptr;
        for (ListRow *r : screen->findChildren<ListRow *>())
            if (r->title() == remembered)
                row = r;
        QVERIFY(row);
        row->setFocus(Qt::TabFocusReason);
        shell->choose(AppShell::vehicles);
        QTRY_VERIFY(shell->screen(AppShell::vehicles)->isAncestorOf(focused()));
    }
    // From the first cell, pressing the arrow destination times has to land on cells[destination].
    // This relies on a cell's index matching the destination's value.
    cells[AppShell::vehicles]->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < destination; ++i)
        press(along);
    QCOMPARE(focused(), cells[destination]);
    press(Qt::Key_Return);
    QTRY_VERIFY(screen->isAncestorOf(focused()));
    settle(*f->db);
    QTest::qWait(0);
    // Nothing that logs out or deletes at the next Enter or Space: neither the title bar's
    // buttons nor a row of the screen.
    const QString name = accessibleName(focused());
    QVERIFY2(focused()->objectName() != QLatin1String("logOut"), qPrintable(name));
    QVERIFY2(name != QLatin1String("Log out") && !name.startsWith(QLatin1String("Delete")), qPrintable(name));
    for (QWidget *w = focused(); w && w != screen; w = w->parentWidget())
        QVERIFY2(!qobject_cast<AppBar *>(w), qPrintable(name));
    // What has the keyboard shows in the screen's page.
    QVERIFY2(!focused()->visibleRegion().isEmpty(), qPrintable(name));
    // Every scroll area whose content holds the focus must show the whole focused widget inside
    // its viewport, so the keyboard never lands on something scrolled out of sight.
    for (QWidget *w = focused()->parentWidget(); w && w != screen; w = w->parentWidget())
        if (auto *page = qobject_cast<QScrollArea *>(w); page && page->widget() && page->widget()->isAncestorOf(focused())) {
            const QRect at(focused()->mapTo(page->viewport(), QPoint(0, 0)), focused()->size());
            QVERIFY2(page->viewport()->rect().contains(at), qPrintable(name));
        }
}

void TestKeyboard::theSaveKeysSaveEveryRecordFormAndDialog_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("field"); // where the keyboard is: "first" field or "notes"
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // The third key is the keypad's Enter, so its modifiers include KeypadModifier next to
    // Control.
    const QList<std::tuple<const char *, int, int>> keys{
        {"Ctrl+S", Qt::Key_S, Qt::ControlModifier},
        {"Ctrl+Return", Qt::Key_Return, Qt::ControlModifier},
        {"Ctrl+Enter", Qt::Key_Enter, int(Qt::ControlModifier | Qt::KeypadModifier)},
    };
    // Each of the three keys runs on five forms with the keyboard on the first field, plus one row
    // with it in the service dialog's notes, eighteen rows in all.
    for (const auto &[name, key, modifiers] : keys) {
        for (const char *form : {"serviceRecordDialog", "fuelRecordDialog", "documentDetailsDialog", "garage",
                                 "new vehicle"})
            QTest::newRow(QByteArray(form) + ", " + name) << QString::fromLatin1(form) << "first" << key << modifiers;
        QTest::newRow(QByteArray("serviceRecordDialog, in the notes, ") + name)
            << "serviceRecordDialog" << "notes" << key << modifiers;
    }
}

void TestKeyboard::theSaveKeysSaveEveryRecordFormAndDialog()
{
    QFETCH(QString, form);
    QFETCH(QString, field);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QWidget *shown = nullptr;
    QAbstractButton *save = nullptr;
    if (form.endsWith(QLatin1String("Dialog"))) {
        askRecordDialog(form);
        QTRY_VERIFY((shown = openDialog(form.toLatin1().constData())));
        // A dialog's save button is found by an object name starting with save. If more than one
        // matched, the last one found would win.
        for (QPushButton *button : shown->findChildren<QPushButton *>())
            if (button->objectName().startsWith(QLatin1String("save")))
                save = button;
    } else {
        RecordFormScreen *screen = openForm(form);
        shown = screen;
        save = screen->findChild<QPushButton *>(QStringLiteral("saveButton"));
    }
    QVERIFY(save);
    QTRY_VERIFY(shown->isAncestorOf(focused()));
    settle(*f->db);
    if (field == QLatin1String("notes")) {
        auto *notes = shown->findChild<QPlainTextEdit *>();
        QVERIFY(notes);
        notes->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(focused(), static_cast<QWidget *>(notes));
        typeText(QStringLiteral("New tyres"));
    }
    // The spy counts clicks on the save button. The key must produce exactly one, whether the
    // keyboard is in a line edit or in the notes.
    QSignalSpy saved(save, &QAbstractButton::clicked);
    press(key, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(saved.size(), 1);
    // In the notes the key must save rather than add a line. The dialog closing shows the save
    // went through.
    if (field == QLatin1String("notes")) {
        // The key saved the record; it put no new line into the notes.
        QTRY_VERIFY(!openDialog("serviceRecordDialog"));
        return;
    }
    // While it is disabled the keys do nothing.
    if (QPointer<QAbstractButton> still = save; still && still->isVisible()) {
        still->setEnabled(false);
        QWidget *into = shown->isAncestorOf(focused()) ? focused() : nullptr;
        if (into) {
            press(key, Qt::KeyboardModifiers(modifiers));
            QCOMPARE(saved.size(), 1);
        }
        still->setEnabled(true);
    }
}

void TestKeyboard::aCancelledPrintGivesTheKeyboardBackToPrint()
{
    // The platform's own print dialog.
    auto *reports = open(new ReportsScreen(ReportsScreen::fromShell(f->services()), [] {}));
    QTRY_VERIFY(reports->hasReport());
    QToolButton *print = reports->printButton();
    QTRY_VERIFY(print->isEnabled());
    print->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(focused(), static_cast<QWidget *>(print));
    press(Qt::Key_Return);
    QDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = openDialog("printDialog")));
    QTRY_VERIFY(dialog->isAncestorOf(focused()) || focused() == dialog);
    // Escape cancels the print dialog. The keyboard has to come back to Print, and the main window
    // has to be active again.
    press(Qt::Key_Escape);
    QTRY_VERIFY(!openDialog("printDialog"));
    QTRY_COMPARE(focused(), static_cast<QWidget *>(print));
    QVERIFY(f->window.isActiveWindow());
}

void TestKeyboard::aSavedRecordTakesTheKeyboardOnItsRow_data()
{
    QTest::addColumn<QString>("record");
    QTest::newRow("service record") << "service";
    QTest::newRow("fill-up") << "fuel";
}

void TestKeyboard::aSavedRecordTakesTheKeyboardOnItsRow()
{
    QFETCH(QString, record);
    const bool service = record == QLatin1String("service");
    ServiceRecordDraft older;
    older.date = day(2026, 1, 5);
    older.notes = QStringLiteral("Tyres");
    // One older record of each kind already exists, so the new one becomes the second row and its
    // position has to be found.
    await(f->repo.addServiceRecord(f->vehicleId, older));
    FuelRecordDraft fill;
    fill.date = day(2026, 1, 5);
    fill.quantity = 30;
    await(f->repo.addFuelRecord(f->vehicleId, fill));
    auto *detail = open(new VehicleDetailScreen(f->services(), f->vehicleId, {}));
    RecordRowsView *rows = service ? detail->serviceRows() : detail->findChild<FuelSection *>()->rows();
    QTRY_COMPARE(rows->model()->rowCount(), 1);
    auto *add = detail->findChild<QPushButton *>(service ? QStringLiteral("addServiceRecord")
                                                         : QStringLiteral("addFuelRecord"));
    QVERIFY(add);
    add->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(focused(), static_cast<QWidget *>(add));
    press(Qt::Key_Return);
    QDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = openDialog(service ? "serviceRecordDialog" : "fuelRecordDialog")));
    QTRY_VERIFY(dialog->isAncestorOf(focused()));
    settle(*f->db);
    // The mileage field is found by object name. A fill-up also needs a quantity, so 40 is typed
    // into it before saving.
    auto *mileage = dialog->findChild<QLineEdit *>(service ? QStringLiteral("serviceMileage") : QStringLiteral("fuelMileage"));
    mileage->setFocus(Qt::TabFocusReason);
    typeText(QStringLiteral("15432"));
    if (!service) {
        dialog->findChild<QLineEdit *>(QStringLiteral("fuelQuantity"))->setFocus(Qt::TabFocusReason);
        typeText(QStringLiteral("40"));
    }
    // Ctrl+S saves from inside the dialog. The dialog must close, the list must grow to two, and
    // the keyboard must go to the list on the new row.
    press(Qt::Key_S, Qt::ControlModifier);
    QTRY_VERIFY(!openDialog(service ? "serviceRecordDialog" : "fuelRecordDialog"));
    QTRY_COMPARE(rows->model()->rowCount(), 2);
    // The keyboard is on the new record's row, not on the button that opened the dialog.
    QTRY_COMPARE(focused(), static_cast<QWidget *>(rows));
    QVERIFY(rows->currentIndex().isValid());
    const QString spoken = spokenText(rows->look(rows->currentIndex().row()));
    // In the UK locale set by init the mileage may be spoken with a group separator, so both
    // "15,432" and "15432" are accepted.
    QVERIFY2(spoken.contains(QStringLiteral("15,432")) || spoken.contains(QStringLiteral("15432")), qPrintable(spoken));
}

void TestKeyboard::aNewGarageLeavesTheKeyboardVisiblyOnTheDropDown()
{
    ServiceRecordDialog::ask(f->services(), f->home);
    QDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = openDialog("serviceRecordDialog")));
    QTRY_VERIFY(dialog->isAncestorOf(focused()));
    settle(*f->db);
    auto *garage = dialog->findChild<QComboBox *>(QStringLiteral("serviceGarage"));
    auto *notes = dialog->findChild<QPlainTextEdit *>();
    QVERIFY(garage && notes);
    // The owner typed a note, then went back to the garage.
    notes->setFocus(Qt::TabFocusReason);
    typeText(QStringLiteral("Brakes"));
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    QTRY_COMPARE(focused(), static_cast<QWidget *>(garage));
    // Down moves the drop-down's current item, and choosing that item opens a GarageEditScreen
    // instead of only changing the selection.
    press(Qt::Key_Down); // "(none)", then "Add a new garage..."
    GarageEditScreen *screen = nullptr;
    QTRY_VERIFY((screen = f->top<GarageEditScreen>()));
    QTRY_VERIFY(screen->isAncestorOf(focused()));
    typeText(QStringLiteral("Quick Fit"));
    // Saving the new garage returns the stack to home. Back in the dialog the drop-down shows the
    // new name, the dialog is active again, and the drop-down, not the notes, has the keyboard.
    press(Qt::Key_S, Qt::ControlModifier);
    QTRY_COMPARE(f->stack->top(), f->home);
    QTRY_COMPARE(garage->currentText(), QStringLiteral("Quick Fit"));
    QTRY_VERIFY(dialog->isActiveWindow());
    QTRY_COMPARE(focused(), static_cast<QWidget *>(garage));
    // Its look agrees: the drop-down shows the ring, the notes no caret (they have no focus).
    QVERIFY(dialog->testAttribute(Qt::WA_KeyboardFocusChange));
    QVERIFY(!notes->hasFocus());
    QCOMPARE(notes->toPlainText(), QStringLiteral("Brakes"));
    // And the keys go where it shows.
    press(Qt::Key_Up);
    QCOMPARE(garage->currentText(), QStringLiteral("(none)"));
    QCOMPARE(notes->toPlainText(), QStringLiteral("Brakes"));
}

void TestKeyboard::aNewRecordTakesTheKeyboardOnItsCard_data()
{
    QTest::addColumn<QString>("list");
    QTest::newRow("garage") << "garage";
    QTest::newRow("location") << "location";
    QTest::newRow("breakdown cover") << "breakdown";
}

void TestKeyboard::aNewRecordTakesTheKeyboardOnItsCard()
{
    QFETCH(QString, list);
    RecordListScreen *screen = nullptr;
    const bool garage = list == QLatin1String("garage");
    const bool breakdown = list == QLatin1String("breakdown");
    if (garage)
        screen = new GarageScreen(f->services());
    else if (breakdown)
        screen = new BreakdownCoverScreen(f->services(), [] {});
    else
        screen = new LocationScreen(f->services());
    open(screen);
    // Return on the add button must leave the list for an edit screen whose keyboard starts in a
    // line edit. The typed name becomes the new record's title.
    screen->addButton()->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(focused(), static_cast<QWidget *>(screen->addButton()));
    press(Qt::Key_Return);
    QTRY_VERIFY(f->stack->top() != screen && f->stack->top()->isAncestorOf(focused()));
    QVERIFY(qobject_cast<QLineEdit *>(focused()));
    typeText(QStringLiteral("Harbour Works"));
    if (breakdown) {
        // The rest of the cover's fields, as the keys would leave them.
        auto *form = qobject_cast<BreakdownCoverEditScreen *>(f->stack->top());
        QVERIFY(form);
        form->memberEdit()->setText(QStringLiteral("M-1234"));
        form->phoneEdit()->setText(QStringLiteral("0800 123 456"));
        form->chips().constFirst()->click();
        Q_EMIT form->renewalField()->changed(QDate(2027, 5, 1));
        form->providerEdit()->setFocus(Qt::TabFocusReason);
    } else if (!garage) {
        // A location has a type as well: the first one.
        press(Qt::Key_Tab);
        QVERIFY(qobject_cast<QComboBox *>(focused()));
        press(Qt::Key_Down);
    }
    press(Qt::Key_S, Qt::ControlModifier);
    // After saving, the list is on top again. Once the database settles, the keyboard must be on
    // the card of the new record, titled with the typed name.
    QTRY_COMPARE(f->stack->top(), static_cast<QWidget *>(screen));
    settle(*f->db);
    QTRY_VERIFY(qobject_cast<RecordCard *>(focused()));
    QCOMPARE(static_cast<RecordCard *>(focused())->title(), QStringLiteral("Harbour Works"));
    QVERIFY(screen->isAncestorOf(focused()));
}

void TestKeyboard::aScreenTakesTheKeyboardOnItsContentOnceItShows_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<int>("width");
    for (const int width : {600, 1400}) {
        // Rows below a width of 1000 get ", narrow" in their name. The value also goes to the
        // window size.
        const QString wide = width < 1000 ? QStringLiteral(", narrow") : QString();
        QTest::newRow(qPrintable(QStringLiteral("reports, chosen while loading") + wide)) << "reports" << width;
        QTest::newRow(qPrintable(QStringLiteral("preferences") + wide)) << "preferences" << width;
        QTest::newRow(qPrintable(QStringLiteral("vehicle page") + wide)) << "vehicle" << width;
    }
}

void TestKeyboard::aScreenTakesTheKeyboardOnItsContentOnceItShows()
{
    QFETCH(QString, screen);
    QFETCH(int, width);
    f->window.resize(width, 800);
    QWidget *shown = nullptr;
    if (screen == QLatin1String("reports")) {
        auto *shell = new AppShell(f->services(), [] {}, noErase);
        f->stack->resetTo(shell);
        QTRY_COMPARE(shell->width(), width);
        // Chosen before anything landed: the screen is still loading.
        shell->choose(AppShell::reports);
        shown = shell->screen(AppShell::reports);
    } else if (screen == QLatin1String("preferences")) {
        shown = new PreferencesScreen(f->services());
        f->stack->push(shown);
    } else {
        shown = new VehicleDetailScreen(f->services(), f->vehicleId, {});
        f->stack->push(shown);
    }
    settle(*f->db);
    // The keyboard counts as on the content only when it is inside the screen, on neither a bare
    // QScrollArea nor the screen itself, and not inside an AppBar between the focused widget and
    // the screen.
    const auto onContent = [shown] {
        QWidget *now = focused();
        if (!now || !shown->isAncestorOf(now) || qobject_cast<QScrollArea *>(now))
            return false;
        for (QWidget *w = now; w != shown; w = w->parentWidget())
            if (qobject_cast<AppBar *>(w))
                return false;
        return true;
    };
    // Neither the title bar nor a bare page nor the screen itself, once its content shows.
    QTRY_VERIFY(onContent());
    if (screen == QLatin1String("reports"))
        QTRY_COMPARE(focused()->objectName(), QStringLiteral("reportBox"));

    // Once the owner moved the keyboard, content coming later leaves it where it is.
    auto *bar = shown->findChild<AppBar *>();
    QVERIFY(bar);
    // Only when the back button exists and is visible: once it has the keyboard, a wider window
    // and any content that settles later must leave the focus on that button.
    if (QWidget *back = bar->backButton(); back && back->isVisible()) {
        back->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(focused(), back);
        f->window.resize(width + 200, 800);
        settle(*f->db);
        QTest::qWait(0);
        QCOMPARE(focused(), back);
    }
}

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
