/*
 * Tests the vehicle list, edit and detail screens over a RecordScreenFixture with its repository
 * and database. The helpers add vehicles straight through the repository, read stored rows back,
 * fill the required edit fields, and save a new vehicle through the form, waiting until the edit
 * screen leaves the stack. Most tests open a screen, act on its widgets, settle the database so
 * pending work runs, then compare both the widgets and the stored row. They cover the two-pane
 * width, owned filtering, validation and its announcements, unit conversion into stored values,
 * due colours, dropped files, eliding of long names and clearance of the add button.
 */
#include "frame/format/date_format.h"
#include "frame/preferences/lead_times.h"
#include "records/document_service.h"
#include "records/photo_service.h"
#include "support/record_screen_fixture.h"
#include "support/shown_notice.h"
#include "ui/accessibility/accessible_widgets.h"
#include "ui/accessibility/announce.h"
#include "ui/common/app_bar.h"
#include "ui/common/date_field.h"
#include "ui/common/elided_label.h"
#include "ui/common/theme.h"
#include "ui/kit/floating_add_button.h"
#include "ui/kit/navigator.h"
#include "ui/common/notice_host.h"
#include "ui/kit/record_rows_view.h"
#include "ui/vehicles/vehicle_detail_screen.h"
#include "ui/vehicles/vehicle_edit_screen.h"
#include "ui/vehicles/vehicle_list_screen.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace peld;
using namespace peld::test;

namespace {

QString addVehicle(RecordScreenFixture &f, VehicleDraft d)
{
    // Saves the vehicle as new, with no existing id, and gives back the new id.
    return await(f.repo.saveVehicle(d, std::nullopt));
}

// The utterances of the announcer as they show, in order.
struct ShownUtterances : QObject {
    QStringList texts;
    ShownUtterances() { qApp->installEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("announcer"))
            texts.append(static_cast<QWidget *>(watched)->accessibleName());
        // Returning false lets every event through unchanged.
        return false;
    }
};

// The stored row for that id in the vehicles table.
Vehicle storedVehicle(RecordScreenFixture &f, const QString &id) { return f.row(f.db->vehicles(), id); }

// Fills every field that must be filled on a new vehicle.
void fillRequired(VehicleEditScreen *screen)
{
    // Each value passes the form's checks. Year 2019 lies within the 1900 to 2027 range that the
    // year message names.
    screen->registrationEdit()->setText(QStringLiteral("AB12 CDE"));
    screen->makeEdit()->setText(QStringLiteral("Ford"));
    screen->modelEdit()->setText(QStringLiteral("Focus"));
    screen->fuelChoice()->setCurrentText(QStringLiteral("Petrol"));
    screen->gearboxChoice()->setCurrentText(QStringLiteral("Manual"));
    screen->driveChoice()->setCurrentText(QStringLiteral("FWD"));
    screen->doorsChoice()->setCurrentText(QStringLiteral("5"));
    screen->yearEdit()->setText(QStringLiteral("2019"));
    screen->colourEdit()->setText(QStringLiteral("Blue"));
}

// Saves a new vehicle through the form and gives the stored row.
Vehicle saveNew(RecordScreenFixture &f, VehicleEditScreen *screen)
{
    screen->submit();
    // Waits up to 60 seconds, pumping events, for the edit screen to leave the top of the stack,
    // since the save completes only after submit returns.
    QDeadlineTimer deadline(60000);
    while (f.top<VehicleEditScreen>() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    settle(*f.db);
    const auto rows = f.allRows(f.db->vehicles());
    // Throws rather than using QVERIFY, which only works in functions returning void. Callers get
    // the single stored row, or an exception that fails the test.
    if (rows.size() != 1)
        throw std::runtime_error("expected one vehicle");
    return rows.front();
}

} // namespace

class TestVehicleScreens : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void twoPanesFrom720_data();
    void twoPanesFrom720();
    void untickingTheLastOwnedShowsTheMessage();
    void aNewVehicleTakesTheKeyboardOnItsRow();
    void aFailedOwnedSaveSaysSoAndKeepsTheTick();
    void selectingShowsTheDetailAndDeletingClearsIt();
    void emptySaveNamesTheFailedFieldsInOrder();
    void enterInAPriceFieldChecksTheFormOnce();
    void unknownRegistration_data();
    void unknownRegistration();
    void soldDate_data();
    void soldDate();
    void electricDropsTheEngineCapacity();
    void datesAreKnownByTheirColumn_data();
    void datesAreKnownByTheirColumn();
    void kilometresRoundTrip();
    void commaPressureAndPrices();
    void insuranceDateIsReadAgainBeforeSaving();
    void deletedMeanwhileKeepsTheForm();
    void unlistedTypeAndStaleLocationStay();
    void dueRows_data();
    void dueRows();
    void serviceHistoryInKilometres();
    void droppedFilesGoToPhotosOrDocuments();
    void longNamesDoNotWidenTheWindow_data();
    void longNamesDoNotWidenTheWindow();
    void lettersShowAsTheFieldAsks_data();
    void lettersShowAsTheFieldAsks();
    void aRenamedLocationShowsItsNewName();
    void theInsuranceRowOpensThePolicy();
    void theInsuranceFieldOpensThePolicy();
    void registrationRowAndSectionDividers();
    void theLastRowScrollsClearOfTheAddButton_data();
    void theLastRowScrollsClearOfTheAddButton();
};

void TestVehicleScreens::twoPanesFrom720_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("twoPanes");
    // 719 and 720 sit on either side of the switch: the list splits into two panes from 720 pixels
    // wide.
    QTest::newRow("719") << 719 << false;
    QTest::newRow("720") << 720 << true;
}

void TestVehicleScreens::twoPanesFrom720()
{
    QFETCH(int, width);
    QFETCH(bool, twoPanes);
    RecordScreenFixture f;
    auto *screen = f.open(new VehicleListScreen(f.services(), {}));
    f.window.resize(width, 700);
    // QTRY waits because a window resize reaches the screen through layout events.
    QTRY_COMPARE(screen->width(), width);
    QCOMPARE(screen->isTwoPane(), twoPanes);
    // The hint inviting a selection shows only in two panes, where the list pane holding the app
    // bar is exactly listPaneWidth wide.
    QCOMPARE(screen->selectHint()->isVisible(), twoPanes);
    if (twoPanes)
        QCOMPARE(screen->appBar()->parentWidget()->width(), VehicleListScreen::listPaneWidth);
}

void TestVehicleScreens::untickingTheLastOwnedShowsTheMessage()
{
    RecordScreenFixture f;
    auto *screen = f.open(new VehicleListScreen(f.services(), {}));
    // With no vehicles the body is the empty message pointing to the + button.
    QCOMPARE(screen->body(), VehicleListScreen::Body::empty);
    QCOMPARE(screen->messageLabel()->text(), QStringLiteral("No vehicles yet. Add one with the + button."));

    VehicleDraft d = vehicleDraft(QStringLiteral("Ford"), QStringLiteral("Focus"));
    d.registration = QString();
    // The registration is blank so the subtitle shows "No reg." in its place.
    const QString id = addVehicle(f, d);
    settle(*f.db);
    QCOMPARE(screen->body(), VehicleListScreen::Body::rows);
    QCOMPARE(screen->rows().size(), 1);
    QCOMPARE(screen->row(id)->title()->text(), QStringLiteral("Ford Focus"));
    QCOMPARE(screen->row(id)->subtitle()->text(), QStringLiteral("No reg. • 2019"));

    // Unticking owned on the only vehicle stores owned false. With owned-only filtering in force,
    // the body becomes the noneOwned message rather than the empty one.
    screen->row(id)->ownedBox()->click();
    settle(*f.db);
    QCOMPARE(storedVehicle(f, id).owned, false);
    QCOMPARE(screen->body(), VehicleListScreen::Body::noneOwned);
    QVERIFY(screen->messageLabel()->text().startsWith(QStringLiteral("No currently owned vehicles.\nUntick")));

    // Clicking the filter box lists every vehicle again, and a vehicle not owned gets "Not owned"
    // added to its subtitle.
    screen->ownedOnlyBox()->click();
    QCOMPARE(screen->body(), VehicleListScreen::Body::rows);
    QCOMPARE(screen->row(id)->subtitle()->text(), QStringLiteral("No reg. • 2019 • Not owned"));
}

void TestVehicleScreens::aNewVehicleTakesTheKeyboardOnItsRow()
{
    RecordScreenFixture f;
    addVehicle(f, vehicleDraft(QStringLiteral("Audi"), QStringLiteral("A3")));
    auto *list = f.open(new VehicleListScreen(f.services(), {}));
    QTRY_COMPARE(list->rows().size(), 1);
    // addVehicle pushes an edit screen; after submit the stack must return to the list.
    list->addVehicle();
    VehicleEditScreen *form = nullptr;
    QTRY_VERIFY((form = f.top<VehicleEditScreen>()));
    fillRequired(form);
    form->submit();
    QTRY_COMPARE(f.stack->top(), static_cast<QWidget *>(list));
    QTRY_COMPARE(list->rows().size(), 2);
    QString saved;
    for (const Vehicle &v : f.allRows(f.db->vehicles()))
        if (v.make == QLatin1String("Ford"))
            saved = v.id;
    QVERIFY(list->row(saved));
    // The new vehicle is found by its make "Ford", since the Audi existed before. Keyboard focus
    // must land on the new vehicle's row.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(list->row(saved)));
}

void TestVehicleScreens::aFailedOwnedSaveSaysSoAndKeepsTheTick()
{
    RecordScreenFixture f;
    const QString id = addVehicle(f, vehicleDraft(QStringLiteral("Ford"), QStringLiteral("Focus")));
    auto *screen = f.open(new VehicleListScreen(f.services(), {}));
    // The filter box is clicked as in the previous test, so the row stays listed whatever its
    // owned state.
    screen->ownedOnlyBox()->click();
    QVERIFY(screen->row(id)->ownedBox()->isChecked());
    // The trigger aborts every update of the owned column with the message "disk trouble", so the
    // next click's save fails.
    await(f.db->execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF owned ON vehicles "
                                       "BEGIN SELECT RAISE(ABORT, 'disk trouble'); END")));

    screen->row(id)->ownedBox()->click();
    // The notice repeats the database's message after "Could not save: ".
    QTRY_COMPARE(noticeText(screen), QStringLiteral("Could not save: disk trouble"));
    settle(*f.db);
    // After the failure the tick returns to checked and the stored row is still owned.
    QVERIFY(screen->row(id)->ownedBox()->isChecked());
    QCOMPARE(storedVehicle(f, id).owned, true);
    QCOMPARE(unreadableNotice(screen), QString());
}

void TestVehicleScreens::selectingShowsTheDetailAndDeletingClearsIt()
{
    RecordScreenFixture f;
    const QString id = addVehicle(f, vehicleDraft(QStringLiteral("Ford"), QStringLiteral("Focus")));
    // The window is 1000 wide before the list opens, so it starts in two panes.
    f.window.resize(1000, 700);
    auto *screen = f.open(new VehicleListScreen(f.services(), {}));
    QTRY_VERIFY(screen->isTwoPane());
    // openVehicle marks the row selected and fills the detail pane with a VehicleDetailScreen for
    // that vehicle.
    screen->openVehicle(id);
    QVERIFY(screen->row(id)->isSelected());
    auto *detail = qobject_cast<VehicleDetailScreen *>(screen->detailPane());
    QVERIFY(detail);
    settle(*f.db);
    QCOMPARE(detail->state(), VehicleDetailScreen::State::vehicle);
    QCOMPARE(detail->appBar()->title(), QStringLiteral("Ford Focus"));

    // Narrowing hides the pane; widening shows the same vehicle again.
    f.window.resize(650, 700);
    // Narrowing below 720 drops the detail pane. The pane built again after widening shows the
    // same vehicle id.
    QTRY_VERIFY(!screen->isTwoPane());
    QVERIFY(!screen->detailPane());
    f.window.resize(1000, 700);
    QTRY_VERIFY(screen->detailPane());
    detail = qobject_cast<VehicleDetailScreen *>(screen->detailPane());
    QCOMPARE(detail->vehicleId(), id);

    settle(*f.db);
    // deleteVehicle asks first. The confirm dialog is found under the window and its Delete button
    // is clicked.
    detail->deleteVehicle();
    QDialog *confirm = nullptr;
    QTRY_VERIFY((confirm = f.window.findChild<QDialog *>()) && confirm->isVisible());
    for (QPushButton *b : confirm->findChildren<QPushButton *>())
        if (b->text() == QLatin1String("Delete"))
            b->click();
    // Up to 30 seconds for the delete to finish. Afterwards nothing is selected, there is no pane,
    // and the list is still on top of the stack.
    QTRY_VERIFY_WITH_TIMEOUT(!screen->selectedId().has_value(), 30000);
    QVERIFY(!screen->detailPane());
    QVERIFY(f.stack->top() == screen);
}

void TestVehicleScreens::enterInAPriceFieldChecksTheFormOnce()
{
    RecordScreenFixture f;
    auto *screen = f.open(new VehicleEditScreen(f.services(), std::nullopt));
    QLineEdit *price = screen->purchasePriceEdit();
    price->setFocus();
    // Return in the price field submits the empty form, so the check runs with every required
    // field empty.
    QTest::keyClick(price, Qt::Key_Return);
    settle(*f.db);
    // One check, one first problem heard: a second run would say it again over the first.
    QCOMPARE(announcementsOf(screen->field(QStringLiteral("registration"))->messageLabel()), 1);
    // Focus moves to the registration edit, the first field that failed.
    QVERIFY(screen->registrationEdit()->hasFocus());
}

void TestVehicleScreens::emptySaveNamesTheFailedFieldsInOrder()
{
    RecordScreenFixture f;
    auto *screen = f.open(new VehicleEditScreen(f.services(), std::nullopt));
    QCOMPARE(screen->appBar()->title(), QStringLiteral("Add vehicle"));
    // A new vehicle starts as a Car, ticked as owned, with the front pressure in PSI and the
    // insurance showing "Not set".
    QCOMPARE(screen->typeChoice()->currentText(), QStringLiteral("Car"));
    QVERIFY(screen->ownedBox()->isChecked());
    QCOMPARE(screen->pressureUnit(true)->currentText(), QStringLiteral("PSI"));
    QCOMPARE(screen->insuranceText()->text(), QStringLiteral("Not set"));
    QTRY_VERIFY(screen->registrationEdit()->hasFocus());

    // Submitting the empty form stores nothing. It lists the failed fields in form order, both
    // from failedLabels and in the notice, joined by ", ".
    screen->submit();
    settle(*f.db);
    const QStringList expected{QStringLiteral("Registration"), QStringLiteral("Make"), QStringLiteral("Model"),
                               QStringLiteral("Fuel type"),    QStringLiteral("Gearbox"), QStringLiteral("Drive"),
                               QStringLiteral("Doors"),        QStringLiteral("Year manufactured"),
                               QStringLiteral("Colour")};
    QCOMPARE(screen->failedLabels(), expected);
    QCOMPARE(noticeText(screen), QStringLiteral("Not saved - please check: ") + expected.join(QStringLiteral(", ")));
    QCOMPARE(screen->field(QStringLiteral("yearManufactured"))->message(),
             QStringLiteral("Enter a year between 1900 and 2027"));
    QVERIFY(screen->registrationEdit()->hasFocus());
    QVERIFY(f.allRows(f.db->vehicles()).empty());

    // The adding form cannot open insurance yet.
    screen->openInsurance();
    // Either one notice is waiting in the host or the insurance message is already showing; either
    // way, an unsaved form does not open insurance.
    QTRY_VERIFY(NoticeHost::of(screen)->waiting() == 1 ||
                noticeText(screen) == QLatin1String("Save the vehicle first, then add its insurance policy."));
}

void TestVehicleScreens::unknownRegistration_data()
{
    QTest::addColumn<std::optional<QString>>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("tick");
    QTest::addColumn<bool>("startsTicked");
    QTest::addColumn<QString>("saved");
    // A stored blank registration opens with Unknown ticked and the edit disabled. Typing and then
    // ticking stores an empty registration. Typed text is trimmed, has its double space reduced
    // and is upper-cased, so "ab12  cde " saves as "AB12 CDE".
    QTest::newRow("stored blank opens ticked") << std::optional<QString>(QString()) << QString() << false << true
                                               << QString();
    QTest::newRow("typed then ticked stores nothing")
        << std::optional<QString>() << QStringLiteral("ab12 cde") << true << false << QString();
    QTest::newRow("typed is cleaned") << std::optional<QString>() << QStringLiteral("ab12  cde ") << false << false
                                      << QStringLiteral("AB12 CDE");
}

void TestVehicleScreens::unknownRegistration()
{
    QFETCH(std::optional<QString>, stored);
    QFETCH(QString, typed);
    QFETCH(bool, tick);
    QFETCH(bool, startsTicked);
    QFETCH(QString, saved);
    RecordScreenFixture f;
    std::optional<Vehicle> vehicle;
    // When stored has a value, an existing vehicle is edited; otherwise a new one is added.
    if (stored) {
        VehicleDraft d = vehicleDraft(QStringLiteral("Ford"), QStringLiteral("Focus"));
        d.registration = *stored;
        vehicle = storedVehicle(f, addVehicle(f, d));
    }
    auto *screen = f.open(new VehicleEditScreen(f.services(), vehicle));
    if (!vehicle) {
        fillRequired(screen);
        // fillRequired sets a registration, so a new form clears it before typing.
        screen->registrationEdit()->clear();
    }
    QCOMPARE(screen->unknownBox()->isChecked(), startsTicked);
    QCOMPARE(screen->registrationEdit()->isEnabled(), !startsTicked);
    if (!typed.isEmpty())
        QTest::keyClicks(screen->registrationEdit(), typed);
    if (tick)
        screen->unknownBox()->click();
    // The asterisk marks registration as required only while Unknown is unticked.
    QCOMPARE(screen->field(QStringLiteral("registration"))->label()->text(),
             screen->unknownBox()->isChecked() ? QStringLiteral("Registration") : QStringLiteral("Registration *"));
    // Ticking leaves the typed text on show, upper-cased, even though the save then stores none.
    if (tick)
        QCOMPARE(screen->registrationEdit()->text(), typed.toUpper());
    const QString id = vehicle ? vehicle->id : QString();
    screen->submit();
    // The submit must succeed in every row, so the edit screen leaves the stack.
    QTRY_VERIFY_WITH_TIMEOUT(f.top<VehicleEditScreen>() == nullptr, 30000);
    settle(*f.db);
    // Each row has just one vehicle, so the front row is the one saved.
    QCOMPARE(f.allRows(f.db->vehicles()).front().registration, saved);
}

void TestVehicleScreens::soldDate_data()
{
    QTest::addColumn<std::optional<QDate>>("sold");
    QTest::addColumn<bool>("ownedAfter");
    QTest::addColumn<bool>("note");
    // With today fixed to 14 March 2026, a sold date on or before today unticks owned and shows
    // the note. A later date, or none, leaves the vehicle owned.
    QTest::newRow("past") << std::optional<QDate>(QDate(2025, 6, 1)) << false << true;
    QTest::newRow("today") << std::optional<QDate>(QDate(2026, 3, 14)) << false << true;
    QTest::newRow("future") << std::optional<QDate>(QDate(2026, 3, 15)) << true << false;
    QTest::newRow("cleared") << std::optional<QDate>() << true << false;
}

void TestVehicleScreens::soldDate()
{
    QFETCH(std::optional<QDate>, sold);
    QFETCH(bool, ownedAfter);
    QFETCH(bool, note);
    RecordScreenFixture f;
    f.clock.setLocalToday(QDate(2026, 3, 14));
    auto *screen = f.open(new VehicleEditScreen(f.services(), std::nullopt));
    fillRequired(screen);
    // Picking an empty optional clears the date.
    screen->dateField(QStringLiteral("soldDate"))->pick(sold);
    QCOMPARE(screen->ownedBox()->isChecked(), ownedAfter);
    QCOMPARE(screen->soldNote()->isVisible(), note);
    const Vehicle saved = saveNew(f, screen);
    QCOMPARE(saved.owned, ownedAfter);
    // The sold date is stored as UTC midnight of the picked day.
    QCOMPARE(saved.soldDate, sold ? std::optional<QDateTime>(utcMidnight(*sold)) : std::nullopt);
}

void TestVehicleScreens::electricDropsTheEngineCapacity()
{
    RecordScreenFixture f;
    auto *screen = f.open(new VehicleEditScreen(f.services(), std::nullopt));
    fillRequired(screen);
    QVERIFY(screen->field(QStringLiteral("engineCapacityCc"))->isVisible());
    const auto announced = [screen] {
        auto *announcer = screen->window()->findChild<QWidget *>(QStringLiteral("announcer"));
        return announcer && announcer->isVisible() ? announcer->accessibleName() : QString();
    };
    // 20001 cc is refused, and capacity is the only field that fails.
    screen->capacityEdit()->setText(QStringLiteral("20001"));
    screen->submit();
    QCOMPARE(screen->failedLabels(), QStringList{QStringLiteral("Engine capacity (cc)")});
    QCOMPARE(screen->field(QStringLiteral("engineCapacityCc"))->message(), QStringLiteral("Enter a value in cc"));
    // Choosing BEV hides the capacity field.
    screen->fuelChoice()->setCurrentText(QStringLiteral("BEV"));
    QVERIFY(!screen->field(QStringLiteral("engineCapacityCc"))->isVisible());
    // Gone with the fuel chosen, the field is said to be gone.
    QTRY_COMPARE(announced(), QStringLiteral("Engine capacity field removed"));
    // Coming back with a fuel that has one, the field is said to be there.
    QVERIFY(announced() != QLatin1String("Engine capacity field shown below"));
    // Changing the fuel in code to one with a capacity brings the field back and announces it.
    screen->fuelChoice()->setCurrentText(QStringLiteral("Diesel"));
    QVERIFY(screen->field(QStringLiteral("engineCapacityCc"))->isVisible());
    QTRY_COMPARE(announced(), QStringLiteral("Engine capacity field shown below"));
    // Back on BEV, one Down press lands on Hybrid, the entry after it.
    screen->fuelChoice()->setCurrentText(QStringLiteral("BEV"));
    // Chosen with the keys, the choice is said, then the field it brings, each on its own.
    ShownUtterances said;
    // Accessibility is exposed and the window activated so the key press reaches the combo and the
    // announcer is shown through the normal path.
    exposeAccessibleWidgets();
    QVERIFY(QAccessible::queryAccessibleInterface(screen->fuelChoice()));
    screen->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(screen->window()));
    screen->fuelChoice()->setFocus(Qt::TabFocusReason);
    // The combo is focused by Tab reason. Going from BEV to Hybrid brings the field back, so the
    // announcer shows twice, first with the choice and then with the field.
    QTest::keyClick(screen->fuelChoice(), Qt::Key_Down);
    QCOMPARE(screen->fuelChoice()->currentText(), QStringLiteral("Hybrid"));
    QTRY_COMPARE(said.texts, (QStringList{QStringLiteral("Hybrid"), QStringLiteral("Engine capacity field shown below")}));
    screen->fuelChoice()->setCurrentText(QStringLiteral("BEV"));
    // Saved on BEV, no capacity is stored, even though 20001 was typed earlier.
    QCOMPARE(saveNew(f, screen).engineCapacityCc, std::nullopt);
}

void TestVehicleScreens::datesAreKnownByTheirColumn_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("label");
    QTest::newRow("MOT") << "motDue" << "MOT due";
    QTest::newRow("tax") << "taxDue" << "Tax due";
    QTest::newRow("service") << "serviceDue" << "Service due";
    QTest::newRow("SORN") << "sornDate" << "SORN date";
    QTest::newRow("purchase") << "purchaseDate" << "Purchase date";
    QTest::newRow("sold") << "soldDate" << "Sold date";
}

void TestVehicleScreens::datesAreKnownByTheirColumn()
{
    QFETCH(QString, key);
    QFETCH(QString, label);
    using DateMember = std::optional<QDateTime> VehicleDraft::*;
    // Maps each column name to the member that holds it, so each row can check its own date and
    // that every other date stays empty.
    const QHash<QString, DateMember> members{{QStringLiteral("motDue"), &Vehicle::motDue},
                                             {QStringLiteral("taxDue"), &Vehicle::taxDue},
                                             {QStringLiteral("serviceDue"), &Vehicle::serviceDue},
                                             {QStringLiteral("sornDate"), &Vehicle::sornDate},
                                             {QStringLiteral("purchaseDate"), &Vehicle::purchaseDate},
                                             {QStringLiteral("soldDate"), &Vehicle::soldDate}};
    RecordScreenFixture f;
    f.clock.setLocalToday(QDate(2026, 3, 14));
    auto *screen = f.open(new VehicleEditScreen(f.services(), std::nullopt));
    fillRequired(screen);
    // The automation hook finds the field by its column; the label is only what it shows.
    auto *field = screen->findChild<DateField *>(key);
    QVERIFY(field);
    QCOMPARE(screen->dateField(key), field);
    QCOMPARE(field->label(), label);
    // The picked day must arrive as UTC midnight in the member named by the key.
    const QDate picked(2027, 4, 2);
    field->pick(picked);
    const Vehicle saved = saveNew(f, screen);
    QCOMPARE(saved.*members.value(key), std::optional<QDateTime>(utcMidnight(picked)));
    for (auto other = members.cbegin(); other != members.cend(); ++other) {
        if (other.key() != key)
            QCOMPARE(saved.*other.value(), std::nullopt);
    }

    // The detail page names the row's value by the same column.
    auto *detail = f.open(new VehicleDetailScreen(f.services(), saved.id, {}));
    QTRY_VERIFY(detail->value(key));
    // The label's object name is "value" plus the key with its first letter capitalised, so
    // "motDue" gives "valueMotDue".
    const QString valueName = QStringLiteral("value") + key.left(1).toUpper() + key.mid(1);
    QCOMPARE(detail->findChild<QLabel *>(valueName), detail->value(key));
    // The check uses startsWith because the row may show more after the date.
    QVERIFY(detail->value(key)->text().startsWith(formatDate(utcMidnight(picked))));
}

void TestVehicleScreens::kilometresRoundTrip()
{
    RecordScreenFixture f;
    f.preferences.distance.set(DistanceUnit::km);
    auto *screen = f.open(new VehicleEditScreen(f.services(), std::nullopt));
    // With the km preference, the mileage label names km.
    QCOMPARE(screen->field(QStringLiteral("serviceDueMileage"))->label()->text(),
             QStringLiteral("Service due at mileage (km)"));
    fillRequired(screen);
    // 16093 km is stored as 10000 miles. Reopening the form shows 16093 again, so the conversion
    // comes back to the typed figure.
    screen->mileageEdit()->setText(QStringLiteral("16093"));
    const Vehicle saved = saveNew(f, screen);
    QCOMPARE(saved.serviceDueMileage, std::optional<qint64>(10000));
    auto *again = f.open(new VehicleEditScreen(f.services(), saved));
    QCOMPARE(again->mileageEdit()->text(), QStringLiteral("16093"));
}

void TestVehicleScreens::commaPressureAndPrices()
{
    RecordScreenFixture f;
    auto *screen = f.open(new VehicleEditScreen(f.services(), std::nullopt));
    fillRequired(screen);
    // "32,5" is read with the comma as the decimal point. Setting the rear unit to Bar with no
    // rear pressure stores neither a rear pressure nor a rear unit.
    QTest::keyClicks(screen->pressureEdit(true), QStringLiteral("32,5"));
    screen->pressureUnit(false)->setCurrentText(QStringLiteral("Bar"));
    QTest::keyClicks(screen->purchasePriceEdit(), QStringLiteral("12500,5"));
    const Vehicle saved = saveNew(f, screen);
    QCOMPARE(saved.tyrePressureFront, std::optional<double>(32.5));
    QCOMPARE(saved.tyrePressureFrontUnit, std::optional<QString>(QStringLiteral("PSI")));
    QCOMPARE(saved.tyrePressureRear, std::nullopt);
    QCOMPARE(saved.tyrePressureRearUnit, std::nullopt);
    // 12500,5 pounds becomes 1250050 pence, and reopening shows it with two decimals as
    // "12500.50".
    QCOMPARE(saved.purchasePricePence, std::optional<qint64>(1250050));
    auto *again = f.open(new VehicleEditScreen(f.services(), saved));
    QCOMPARE(again->pressureEdit(true)->text(), QStringLiteral("32.5"));
    QCOMPARE(again->purchasePriceEdit()->text(), QStringLiteral("12500.50"));
}

void TestVehicleScreens::insuranceDateIsReadAgainBeforeSaving()
{
    RecordScreenFixture f;
    const QString id = addVehicle(f, vehicleDraft(QStringLiteral("Ford"), QStringLiteral("Focus")));
    auto *screen = f.open(new VehicleEditScreen(f.services(), storedVehicle(f, id)));
    QCOMPARE(screen->insuranceText()->text(), QStringLiteral("Not set"));
    // A policy saved elsewhere while the form is open.
    InsuranceDraft policy;
    policy.vehicleId = id;
    policy.company = QStringLiteral("Acme");
    policy.policyNumber = QStringLiteral("P1");
    policy.policyType = QStringLiteral("Comprehensive");
    policy.startDate = day(2026, 1, 1);
    policy.endDate = day(2026, 12, 31);
    // The policy ends 31 Dec 2026. The save must take insuranceDue from the stored policy, not
    // from the "Not set" the form opened with.
    await(f.repo.saveInsurancePolicy(policy, std::nullopt));
    screen->modelEdit()->setText(QStringLiteral("Fiesta"));
    screen->submit();
    QTRY_VERIFY_WITH_TIMEOUT(f.top<VehicleEditScreen>() == nullptr, 30000);
    const Vehicle saved = storedVehicle(f, id);
    QCOMPARE(saved.model, QStringLiteral("Fiesta"));
    QCOMPARE(saved.insuranceDue, std::optional<QDateTime>(day(2026, 12, 31)));
}

void TestVehicleScreens::deletedMeanwhileKeepsTheForm()
{
    RecordScreenFixture f;
    const QString id = addVehicle(f, vehicleDraft(QStringLiteral("Ford"), QStringLiteral("Focus")));
    auto *screen = f.open(new VehicleEditScreen(f.services(), storedVehicle(f, id)));
    // The vehicle is deleted behind the open form, so the save fails. The form must stay on top
    // with its save button enabled and the edited model kept.
    await(f.repo.deleteVehicle(id));
    screen->modelEdit()->setText(QStringLiteral("Fiesta"));
    screen->submit();
    QTRY_VERIFY_WITH_TIMEOUT(noticeText(screen).startsWith(QLatin1String("Could not save: ")), 30000);
    QVERIFY(f.top<VehicleEditScreen>() == screen);
    QVERIFY(screen->saveButton()->isEnabled());
    QCOMPARE(screen->modelEdit()->text(), QStringLiteral("Fiesta"));
}

void TestVehicleScreens::unlistedTypeAndStaleLocationStay()
{
    RecordScreenFixture f;
    VehicleDraft d = vehicleDraft(QStringLiteral("Qwertz Motorwerke"), QStringLiteral("Janus"));
    // The type is not in the form's list, so it is appended as the last entry and chosen. The
    // location id matches no location, so it shows as "None", yet it is saved unchanged.
    d.vehicleType = QStringLiteral("Microcar");
    d.locationId = QStringLiteral("gone");
    const QString id = addVehicle(f, d);
    auto *screen = f.open(new VehicleEditScreen(f.services(), storedVehicle(f, id)));
    QCOMPARE(screen->typeChoice()->currentText(), QStringLiteral("Microcar"));
    QCOMPARE(screen->typeChoice()->itemText(screen->typeChoice()->count() - 1), QStringLiteral("Microcar"));
    QCOMPARE(screen->locationChoice()->currentText(), QStringLiteral("None"));
    QVERIFY(!screen->field(QStringLiteral("make"))->hint()->text().isEmpty());
    screen->submit();
    QTRY_VERIFY_WITH_TIMEOUT(f.top<VehicleEditScreen>() == nullptr, 30000);
    const Vehicle saved = storedVehicle(f, id);
    QCOMPARE(saved.vehicleType, QStringLiteral("Microcar"));
    QCOMPARE(saved.make, QStringLiteral("Qwertz Motorwerke"));
    QCOMPARE(saved.locationId, std::optional<QString>(QStringLiteral("gone")));
}

void TestVehicleScreens::dueRows_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("daysAhead");
    QTest::addColumn<int>("colour");
    // With lead times of 30 days for MOT and 60 for insurance, a passed date is red, a date within
    // its lead time is orange, and a later date has no colour.
    QTest::newRow("MOT passed") << "motDue" << -1 << int(DueColour::red);
    QTest::newRow("MOT within 30") << "motDue" << 20 << int(DueColour::orange);
    QTest::newRow("MOT later") << "motDue" << 45 << int(DueColour::none);
    QTest::newRow("insurance within its 60") << "insuranceDue" << 45 << int(DueColour::orange);
    QTest::newRow("insurance later") << "insuranceDue" << 61 << int(DueColour::none);
}

void TestVehicleScreens::dueRows()
{
    QFETCH(QString, key);
    QFETCH(int, daysAhead);
    QFETCH(int, colour);
    RecordScreenFixture f;
    // Lead times are set before the detail screen opens.
    f.preferences.leadTimes.set(ReminderType::insurance, 60);
    f.preferences.leadTimes.set(ReminderType::mot, 30);

    VehicleDraft d = vehicleDraft(QStringLiteral("Ford"), QStringLiteral("Focus"));
    const QDateTime due = day(2026, 3, 14).addDays(daysAhead);
    (key == QLatin1String("motDue") ? d.motDue : d.insuranceDue) = due;
    const QString id = addVehicle(f, d);
    auto *detail = f.open(new VehicleDetailScreen(f.services(), id, {}));
    QCOMPARE(detail->state(), VehicleDetailScreen::State::vehicle);
    QVERIFY(detail->value(key));
    QVERIFY(detail->value(key)->text().startsWith(formatDate(due)));
    QCOMPARE(int(detail->dueColourOf(key)), colour);
    // Once a due date is set, the "no reminders" label is absent.
    QVERIFY(!detail->noReminders());
}

void TestVehicleScreens::serviceHistoryInKilometres()
{
    RecordScreenFixture f;
    f.preferences.distance.set(DistanceUnit::km);
    VehicleDraft d = vehicleDraft(QStringLiteral("Ford"), QStringLiteral("Focus"));
    // On the detail page a blank registration reads "No reg.", capacity shows with "cc", and the
    // front pressure shows with its unit under the tyreSizeFront key. The variant row is absent.
    d.registration = QString();
    d.engineCapacityCc = 1598;
    d.tyrePressureFront = 2.4;
    d.tyrePressureFrontUnit = QStringLiteral("Bar");
    const QString id = addVehicle(f, d);
    auto *detail = f.open(new VehicleDetailScreen(f.services(), id, {}));
    QCOMPARE(detail->serviceLines().size(), 0);
    QVERIFY(detail->noReminders());
    QCOMPARE(detail->noReminders()->text(), QStringLiteral("No reminders set"));
    QCOMPARE(detail->value(QStringLiteral("registration"))->text(), QStringLiteral("No reg."));
    QCOMPARE(detail->value(QStringLiteral("engineCapacityCc"))->text(), QStringLiteral("1598 cc"));
    QCOMPARE(detail->value(QStringLiteral("tyreSizeFront"))->text(), QStringLiteral("2.4 Bar"));
    QVERIFY(!detail->value(QStringLiteral("variant")));

    ServiceRecordDraft first;
    first.date = day(2026, 2, 1);
    first.mileage = 12000;
    // A garage name with markup must come out as literal text in the history line.
    first.garage = QStringLiteral("<b>Kwik</b>");
    await(f.repo.addServiceRecord(id, first));
    ServiceRecordDraft bare;
    bare.date = day(2025, 2, 1);
    await(f.repo.addServiceRecord(id, bare));
    settle(*f.db);
    const QList<QStringList> lines = detail->serviceLines();
    QCOMPARE(lines.size(), 2);
    // The newer record comes first. 12000 miles shows as 19312 km (12000 × 1.609, rounded). A
    // record with no garage and no mileage gives the date alone and an empty second entry.
    QCOMPARE(lines.at(0), (QStringList{QStringLiteral("1 Feb 2026 • <b>Kwik</b>"), QStringLiteral("19312 km")}));
    QCOMPARE(lines.at(1), (QStringList{QStringLiteral("1 Feb 2025"), QString()}));
}

void TestVehicleScreens::droppedFilesGoToPhotosOrDocuments()
{
    // Files are routed by extension without regard to case, so .JPG goes to photos, while pdf and
    // heic go to documents.
    const VehicleDetailScreen::DropRoute route = VehicleDetailScreen::routeDrop(
        {QStringLiteral("/x/a.JPG"), QStringLiteral("/x/b.pdf"), QStringLiteral("/x/c.heic")});
    QCOMPARE(route.photos, QStringList{QStringLiteral("/x/a.JPG")});
    QCOMPARE(route.documents, (QStringList{QStringLiteral("/x/b.pdf"), QStringLiteral("/x/c.heic")}));

    RecordScreenFixture f;
    const QString id = addVehicle(f, vehicleDraft(QStringLiteral("Ford"), QStringLiteral("Focus")));
    // Writes a real JPEG and a minimal PDF so the drop has files to store.
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString a = f.dir.filePath(QStringLiteral("a.JPG"));
    QVERIFY(picture.save(a, "JPG"));
    const QString b = f.dir.filePath(QStringLiteral("b.pdf"));
    QFile pdf(b);
    QVERIFY(pdf.open(QIODevice::WriteOnly));
    pdf.write("%PDF-1.4\n%%EOF\n");
    pdf.close();
    auto *detail = f.open(new VehicleDetailScreen(f.services(), id, {}));
    // One photo row and one document row must appear within 30 seconds. The header then shows the
    // stored photo.
    detail->handleDrop({a, b});
    QTRY_VERIFY_WITH_TIMEOUT(f.allRows(f.db->vehiclePhotos()).size() == 1 &&
                                 f.allRows(f.db->vehicleDocuments()).size() == 1,
                             30000);
    QCOMPARE(f.allRows(f.db->vehicleDocuments()).front().originalName, QStringLiteral("b.pdf"));
    settle(*f.db);
    QTRY_VERIFY(detail->headerShowsPhoto());
}

void TestVehicleScreens::longNamesDoNotWidenTheWindow_data()
{
    QTest::addColumn<QString>("screen");
    QTest::newRow("detail page") << "detail";
    QTest::newRow("vehicle list") << "list";
}

void TestVehicleScreens::longNamesDoNotWidenTheWindow()
{
    QFETCH(QString, screen);
    // The application's look, with its larger title type.
    applyTheme(buildAppTheme());
    // The theme is set for the whole application, so the guard clears the style sheet when the
    // test ends, pass or fail.
    const auto plainAgain = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    RecordScreenFixture f;
    const QString model = QStringLiteral("Grand Tourer Sport Estate Long Wheelbase Limited Edition");
    // The model name's length is pinned so the cut checked below happens at the narrow width.
    QCOMPARE(model.size(), 56);
    VehicleDraft d = vehicleDraft(QStringLiteral("Volkswagen"), model);
    d.registration = QStringLiteral("AB12CDEFGHJKLMNOPQRSTUVWXYZ");
    const QString id = addVehicle(f, d);
    const QString title = QStringLiteral("Volkswagen ") + model;
    ElidedLabel *shown = nullptr;
    if (screen == QLatin1String("detail")) {
        auto *detail = f.open(new VehicleDetailScreen(f.services(), id, {}));
        shown = detail->appBar()->findChild<ElidedLabel *>();
    } else {
        auto *list = f.open(new VehicleListScreen(f.services(), {}));
        QVERIFY(list->row(id));
        shown = qobject_cast<ElidedLabel *>(list->row(id)->title());
        auto *subtitle = qobject_cast<ElidedLabel *>(list->row(id)->subtitle());
        QVERIFY(subtitle);
        // The subtitle is cut inside the long registration, with an ellipsis, while the year at
        // its end stays whole.
        QTRY_VERIFY(subtitle->isElided());
        // The registration is cut; the year after it stays whole.
        QVERIFY(subtitle->shownText().contains(QChar(0x2026)));
        QVERIFY(subtitle->shownText().endsWith(QStringLiteral(" • 2019")));
    }
    QVERIFY(shown);
    f.window.resize(600, 900);
    QTRY_COMPARE(f.window.width(), 600);
    // The window's minimum width hint must stay within 600, so long text does not force the window
    // wider.
    QVERIFY(f.window.minimumSizeHint().width() <= 600);
    QTRY_VERIFY(shown->isElided());
    QVERIFY(shown->shownText().endsWith(QChar(0x2026)));
    // The shown text is a prefix of the full title followed by the ellipsis character.
    QVERIFY(title.startsWith(shown->shownText().chopped(1)));
    // The whole name stays readable: as the label's text, its accessible name and tooltip.
    QCOMPARE(shown->text(), title);
    // Screen readers still get the full title as the accessible name.
    QAccessibleInterface *read = QAccessible::queryAccessibleInterface(shown);
    QVERIFY(read);
    QCOMPARE(read->text(QAccessible::Name), title);
    QCOMPARE(shown->toolTip(), title);

    // Wide enough, nothing is cut and no tooltip repeats the text.
    f.window.resize(1800, 900);
    // Only the detail title is checked at 1800 wide: uncut, and with its tooltip cleared.
    if (screen == QLatin1String("detail")) {
        QTRY_VERIFY(!shown->isElided());
        QCOMPARE(shown->toolTip(), QString());
    }
}

void TestVehicleScreens::lettersShowAsTheFieldAsks_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // Model and colour capitalise each word but keep letters already present, so "i3" stays small,
    // and keep double spaces. VIN and tyre sizes are upper-cased throughout. Variant keeps text
    // exactly as typed.
    QTest::newRow("model: words") << "model" << "" << "golf gti mk 7" << "Golf Gti Mk 7";
    QTest::newRow("model: a stored small letter stays") << "model" << "i3" << "s edrive" << "i3s Edrive";
    QTest::newRow("colour: words") << "colour" << "" << "pearl  white" << "Pearl  White";
    QTest::newRow("VIN: capitals") << "vin" << "" << "wvwzzz1kzaw000001" << "WVWZZZ1KZAW000001";
    QTest::newRow("tyre front: capitals") << "tyreSizeFront" << "" << "205/55 r16 91v" << "205/55 R16 91V";
    QTest::newRow("tyre rear: capitals") << "tyreSizeRear" << "" << "225/45 zr17" << "225/45 ZR17";
    QTest::newRow("variant: as typed") << "variant" << "" << "mk7 gti" << "mk7 gti";
}

void TestVehicleScreens::lettersShowAsTheFieldAsks()
{
    QFETCH(QString, field);
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    RecordScreenFixture f;
    VehicleDraft d = vehicleDraft(QStringLiteral("BMW"), QStringLiteral("X1"));
    const QString id = addVehicle(f, d);
    auto *screen = f.open(new VehicleEditScreen(f.services(), storedVehicle(f, id)));
    auto *edit = screen->findChild<QLineEdit *>(field);
    QVERIFY(edit);
    edit->setText(before);
    edit->setFocus();
    // end(false) puts the cursor at the end without selecting, so the typing is added after the
    // before text.
    edit->end(false);
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), shown);
}

void TestVehicleScreens::aRenamedLocationShowsItsNewName()
{
    RecordScreenFixture f;
    LocationDraft place;
    place.name = QStringLiteral("Lock-up");
    place.locationType = QStringLiteral("Garage");
    const QString placeId = await(f.repo.saveLocation(place, std::nullopt));
    VehicleDraft d = vehicleDraft(QStringLiteral("Ford"), QStringLiteral("Focus"));
    d.locationId = placeId;
    const QString id = addVehicle(f, d);
    auto *screen = f.open(new VehicleEditScreen(f.services(), storedVehicle(f, id)));
    // A location shows as its name followed by its type in brackets.
    QTRY_COMPARE(screen->locationChoice()->currentText(), QStringLiteral("Lock-up (Garage)"));

    place.name = QStringLiteral("Barn");
    // Renaming saves under the same id. The open form must show the new name in place without
    // adding an entry, so the count stays at two: None and the place.
    await(f.repo.saveLocation(place, placeId));
    settle(*f.db);
    QTRY_COMPARE(screen->locationChoice()->currentText(), QStringLiteral("Barn (Garage)"));
    QCOMPARE(screen->locationChoice()->count(), 2);
    screen->submit();
    QTRY_VERIFY_WITH_TIMEOUT(f.top<VehicleEditScreen>() == nullptr, 30000);
    QCOMPARE(storedVehicle(f, id).locationId, std::optional<QString>(placeId));
}

void TestVehicleScreens::theInsuranceRowOpensThePolicy()
{
    RecordScreenFixture f;
    VehicleDraft d = vehicleDraft(QStringLiteral("Ford"), QStringLiteral("Focus"));
    const QDateTime due = day(2026, 9, 1);
    d.insuranceDue = due;
    const QString id = addVehicle(f, d);
    QStringList opened;
    // The insurance opener is replaced by a callback that records the vehicle id and returns a
    // finished future, so no policy screen opens.
    const ShellServices services =
        f.services().withInsuranceOpener([&opened](const ShellServices &, QWidget *, const QString &vehicleId) {
            opened.append(vehicleId);
            return QtFuture::makeReadyFuture();
        });
    auto *detail = f.open(new VehicleDetailScreen(services, id, {}));
    QLabel *value = detail->value(QStringLiteral("insuranceDue"));
    QVERIFY(value);
    QCOMPARE(value->text(), formatDate(due));
    auto *row = detail->findChild<QAbstractButton *>(QStringLiteral("openInsurance"));
    QVERIFY(row);
    // The date label sits inside the row button, so a click on the date reaches the row.
    QVERIFY(row->isAncestorOf(value));
    QCOMPARE(row->accessibleName(), QStringLiteral("Insurance renewal: ") + formatDate(due));
    // Its label reads as the other rows' labels do.
    QLabel *name = nullptr;
    // The row's label is found by its text and must use the WindowText role.
    for (QLabel *label : row->findChildren<QLabel *>())
        if (label->text() == QLatin1String("Insurance renewal"))
            name = label;
    QVERIFY(name);
    QCOMPARE(name->foregroundRole(), QPalette::WindowText);

    // A click anywhere on the row: on its date, on its label.
    QTRY_VERIFY(value->isVisible());
    // Each click, Return or Space on the row calls the opener once more.
    QTest::mouseClick(value, Qt::LeftButton);
    QCOMPARE(opened, QStringList{id});
    // Clicking 4 pixels in from the left, halfway down, lands on the label side of the row.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(4, row->height() / 2));
    QCOMPARE(opened.size(), 2);
    // And from the keyboard.
    row->setFocus();
    QTest::keyClick(row, Qt::Key_Return);
    QCOMPARE(opened.size(), 3);
    QTest::keyClick(row, Qt::Key_Space);
    QCOMPARE(opened.size(), 4);
    // Other due rows open nothing.
    QCOMPARE(detail->findChildren<QAbstractButton *>(QStringLiteral("openInsurance")).size(), 1);
}

void TestVehicleScreens::theInsuranceFieldOpensThePolicy()
{
    RecordScreenFixture f;
    VehicleDraft d = vehicleDraft(QStringLiteral("Ford"), QStringLiteral("Focus"));
    d.insuranceDue = day(2026, 9, 1);
    const QString id = addVehicle(f, d);
    int opened = 0;
    const ShellServices services =
        f.services().withInsuranceOpener([&opened](const ShellServices &, QWidget *, const QString &) {
            ++opened;
            return QtFuture::makeReadyFuture();
        });
    auto *screen = f.open(new VehicleEditScreen(services, storedVehicle(f, id)));
    QLineEdit *field = screen->insuranceText();
    QCOMPARE(field->text(), formatDate(day(2026, 9, 1)));
    // The insurance field is read-only. Clicks, Space and Return open the policy, while typed
    // digits leave its text unchanged and the form on top.
    QVERIFY(field->isReadOnly());
    QCOMPARE(screen->field(QStringLiteral("insuranceDue"))->hint()->text(),
             QStringLiteral("Opens the insurance policy, or adds one"));
    QCOMPARE(field->actions().size(), 1); // the chevron
    QTest::mouseClick(field, Qt::LeftButton);
    QTRY_COMPARE(opened, 1);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Space);
    QTRY_COMPARE(opened, 2);
    QTest::keyClick(field, Qt::Key_Return);
    QTRY_COMPARE(opened, 3);
    QTest::keyClicks(field, QStringLiteral("12"));
    QCOMPARE(field->text(), formatDate(day(2026, 9, 1)));
    QVERIFY(f.top<VehicleEditScreen>() == screen);
}

void TestVehicleScreens::registrationRowAndSectionDividers()
{
    RecordScreenFixture f;
    const QString id = addVehicle(f, vehicleDraft(QStringLiteral("Ford"), QStringLiteral("Focus")));
    auto *form = f.open(new VehicleEditScreen(f.services(), storedVehicle(f, id)));
    // Waits until layout has given the Unknown box its height of 56.
    QTRY_COMPARE(form->unknownBox()->height(), 56);
    // The "Unknown" box sits beside the registration field, the two centred on one line, as
    // wide as its word; the field's "Required" goes under the field, at its start.
    QCheckBox *box = form->unknownBox();
    // Both rectangles are mapped into form coordinates so they can be compared.
    const QRect boxInForm(box->mapTo(form, QPoint()), box->size());
    const QRect editInForm(form->registrationEdit()->mapTo(form, QPoint()), form->registrationEdit()->size());
    // The box lies to the right of the edit, centres within one pixel vertically, and is at least
    // as wide as its size hint.
    QVERIFY(boxInForm.left() > editInForm.right());
    QVERIFY(qAbs(boxInForm.center().y() - editInForm.center().y()) <= 1);
    QVERIFY(box->width() >= box->sizeHint().width());
    form->registrationEdit()->clear();
    // Submitting with the registration cleared shows "Required" under the field.
    form->submit();
    ErrorLine *required = form->field(QStringLiteral("registration"))->messageLabel();
    QTRY_VERIFY(required->isVisible());
    QCOMPARE(required->text(), QStringLiteral("Required"));
    // Where they are now: the refused save brought the field into view.
    const auto under = [&] {
        // Positions are read again inside the lambda, because the refused save scrolls the field
        // into view.
        const QRect line(required->mapTo(form, QPoint()), required->size());
        const QRect tick(box->mapTo(form, QPoint()), box->size());
        const QRect edit(form->registrationEdit()->mapTo(form, QPoint()), form->registrationEdit()->size());
        return line.top() > tick.bottom() && line.left() == edit.left();
    };
    QTRY_VERIFY(under());
    // Walks from the box up to the registration field, checking that each widget lies inside its
    // parent, so nothing is clipped.
    for (QWidget *w = box; w != form->field(QStringLiteral("registration")); w = w->parentWidget())
        QVERIFY(w->parentWidget()->rect().contains(QRect(w->pos(), w->size())));

    auto *detail = f.open(new VehicleDetailScreen(f.services(), id, {}));
    QLabel *heading = nullptr;
    for (QLabel *label : detail->findChildren<QLabel *>())
        if (label->text() == QLatin1String("Service history"))
            heading = label;
    QVERIFY(heading);
    // The nearest part above the heading is a divider, as between the other sections.
    auto *column = qobject_cast<QVBoxLayout *>(heading->parentWidget()->layout());
    QVERIFY(column);
    const int at = column->indexOf(heading);
    QWidget *above = nullptr;
    // Walks back from the heading past layout items that are not widgets, such as spacers, to the
    // nearest widget above.
    for (int i = at - 1; i >= 0 && !above; --i)
        above = column->itemAt(i)->widget();
    QVERIFY(above);
    // The divider is known by its "role" property.
    QCOMPARE(above->property("role").toString(), QStringLiteral("divider"));
}

void TestVehicleScreens::theLastRowScrollsClearOfTheAddButton_data()
{
    QTest::addColumn<QString>("screen");
    QTest::newRow("detail page") << "detail";
    QTest::newRow("vehicle list") << "list";
}

void TestVehicleScreens::theLastRowScrollsClearOfTheAddButton()
{
    QFETCH(QString, screen);
    RecordScreenFixture f;
    // A 500-high window and twelve extra rows make the content scroll.
    f.window.resize(600, 500);
    const QString id = addVehicle(f, vehicleDraft(QStringLiteral("Ford"), QStringLiteral("Focus")));
    QWidget *button = nullptr;
    QWidget *last = nullptr;
    // The service history draws its rows: the last row is the bottom of the list.
    RecordRowsView *rows = nullptr;
    // On the detail page the whole service view is last, and its final row is taken from the
    // view's model. On the list, the last row widget is used.
    if (screen == QLatin1String("detail")) {
        for (int i = 0; i < 12; ++i) {
            ServiceRecordDraft record;
            record.date = day(2025, 1, 1).addDays(i);
            await(f.repo.addServiceRecord(id, record));
        }
        auto *detail = f.open(new VehicleDetailScreen(f.services(), id, {}));
        settle(*f.db);
        QCOMPARE(detail->serviceLines().size(), 12);
        button = detail->addRecordButton();
        rows = detail->serviceRows();
        last = rows;
    } else {
        for (int i = 0; i < 12; ++i)
            addVehicle(f, vehicleDraft(QStringLiteral("Vauxhall"), QStringLiteral("Astra %1").arg(i + 10)));
        auto *list = f.open(new VehicleListScreen(f.services(), {}));
        settle(*f.db);
        QCOMPARE(list->rows().size(), 13);
        button = list->addButton();
        last = list->rows().last();
    }
    QScrollArea *scroll = nullptr;
    // Climbs from the last row's parent to the nearest scroll area.
    for (QWidget *w = last->parentWidget(); w && !scroll; w = w->parentWidget())
        scroll = qobject_cast<QScrollArea *>(w);
    QVERIFY(scroll);
    QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
    // Scrolls to the bottom, then processes events so the new position is laid out before
    // measuring.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    const QRect lastRow = rows ? rows->visualRect(rows->model()->index(rows->model()->rowCount() - 1, 0))
                               : QRect(QPoint(0, 0), last->size());
    // The row and the button are mapped into window coordinates so they can be compared.
    const QRect row(last->mapTo(&f.window, lastRow.topLeft()), lastRow.size());
    const QRect covering(button->mapTo(&f.window, QPoint(0, 0)), button->size());
    QVERIFY2(!row.intersects(covering), qPrintable(QStringLiteral("row %1,%2 %3x%4 under the button at %5,%6")
                                                         .arg(row.x()).arg(row.y()).arg(row.width()).arg(row.height())
                                                         .arg(covering.x()).arg(covering.y())));
    // At full scroll the last row must end above the add button's top edge.
    QVERIFY(row.bottom() < covering.top());
}

QTEST_MAIN(TestVehicleScreens)
#include "tst_vehicle_screens.moc"
