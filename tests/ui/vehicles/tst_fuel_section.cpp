/*
 * Exercises the vehicle detail screen's fuel section over a real database. It covers the heading
 * and dialog texts for each engine type, how the quantity, mileage, cost and place fields are read
 * and stored, the summary cards in each currency and distance unit, row order and wording, the
 * limit of ten rows before Show all, and deletion with its confirmation and keyboard focus.
 * FuelFixture fixes the day, saves one vehicle and adds records through the repository, each one
 * second after the last, so creation order is fixed. Tests open the screen, act through the
 * section's rows and FuelRecordDialog, then read stored rows or the section's cards and row lines
 * back after settling the database.
 */
#include "core/currency.h"
#include "frame/format/date_format.h"
#include "support/open_dialog.h"
#include "ui/common/app_bar.h"
#include "support/record_rows.h"
#include "support/record_screen_fixture.h"
#include "ui/common/date_field.h"
#include "ui/vehicles/fuel_record_dialog.h"
#include "ui/vehicles/fuel_section.h"
#include "support/fuel_section_reading.h"
#include "ui/vehicles/vehicle_detail_screen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace peld;
using namespace peld::test;

namespace {

using Lines = QList<FuelSection::CardLine>;

// The detail screen of one vehicle over a real database, with its fuel section.
struct FuelFixture : RecordScreenFixture {
    QString vehicleId;
    VehicleDetailScreen *detail = nullptr;

    // Sets the fixture clock's local day before the vehicle is saved, so new dialogs default to
    // that day and formatted rows match the expected text. The engine type decides which kinds the
    // section offers.
    explicit FuelFixture(const QString &engineType = QStringLiteral("Petrol"))
    {
        clock.setLocalToday(QDate(2026, 3, 14));
        VehicleDraft d = vehicleDraft(QStringLiteral("Ford"), QStringLiteral("Focus"));
        d.engineType = engineType;
        vehicleId = await(repo.saveVehicle(d, std::nullopt));
    }

    FuelSection *openScreen()
    {
        // Opens the detail screen. section() finds the fuel section by type among the screen's
        // children each time it is called, so a redrawn screen can be checked for the same section
        // object.
        detail = open(new VehicleDetailScreen(services(), vehicleId, {}));
        return section();
    }
    FuelSection *section() const { return detail->findChild<FuelSection *>(); }

    // Adds one record straight through the repository, then moves the clock on one second, so
    // records on the same date still have distinct creation times and a later one sorts first.
    void add(const QDateTime &date, const QString &kind, std::optional<qint64> mileage, double quantity,
             std::optional<qint64> cost, bool full = true, std::optional<QString> place = std::nullopt)
    {
        FuelRecordDraft d;
        d.date = date;
        d.kind = kind;
        d.mileage = mileage;
        d.quantity = quantity;
        d.costPence = cost;
        d.isFull = full;
        d.place = place;
        await(repo.addFuelRecord(vehicleId, d));
        advanceSeconds(1);
    }

    // The full, partial, full fixture: one segment of 400 miles over 30 L.
    void addThreeFillUps()
    {
        // The segment's fuel is the partial 10 L plus the closing 20 L, and its cost is 1500 +
        // 3000 = 4500 pence; the first fill's 30 L only opens it.
        const QString fuel = QStringLiteral("Fuel");
        add(day(2026, 1, 5), fuel, 10000, 30, 4500);
        add(day(2026, 1, 20), fuel, 10200, 10, 1500, false);
        add(day(2026, 2, 3), fuel, 10400, 20, 3000);
    }

    FuelRecordDialog *openDialog()
    {
        // Clicks the section's add button and waits up to 30 s for the dialog, found by its object
        // name; if none appears, null comes back.
        QTest::mouseClick(section()->addButton(), Qt::LeftButton);
        FuelRecordDialog *dialog = nullptr;
        (void)QTest::qWaitFor([&dialog] {
            return (dialog = qobject_cast<FuelRecordDialog *>(test::openDialog("fuelRecordDialog"))) != nullptr;
        }, 30000);
        // Keys go where the owner's would: to the dialog in front.
        if (dialog) {
            // The dialog is made the active window, so keys such as Return and Escape reach it.
            QApplication::setActiveWindow(dialog);
            (void)QTest::qWaitForWindowActive(dialog);
        }
        return dialog;
    }

    // Reads every fuel record row from the database, soft-deleted ones included, which the
    // deletion test relies on.
    std::vector<FuelRecord> stored() { return allRows(db->fuelRecords()); }
};

void answerConfirmation(const char *button)
{
    // Waits for the confirmation, checks that its first label asks about the record, then clicks
    // the button with the given object name, such as accept or cancel.
    QDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = openDialog("confirmDialog")));
    QCOMPARE(dialog->findChild<QLabel *>()->text(), QStringLiteral("Delete this record?"));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton);
}

} // namespace

class TestFuelSection : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void headingAndButtonFollowTheKinds_data();
    void headingAndButtonFollowTheKinds();
    void quantityIsCheckedByItsShape_data();
    void quantityIsCheckedByItsShape();
    void kilometresAreStoredAsWholeMiles();
    void theDraftCarriesEveryField();
    void enterSavesEscapeCancels();
    void aFillUpSavedAsThePageClosesIsStillStored();
    void aHybridSwitchesKindAndKeepsTyping();
    void theDateCannotBeCleared();
    void cardsSummariseInTheChosenCurrencyAndUnit_data();
    void cardsSummariseInTheChosenCurrencyAndUnit();
    void rowsNewestFirstWithTheirParts();
    void oneCardUntilBothKindsHaveRecords();
    void showAllAfterTenRecords_data();
    void showAllAfterTenRecords();
    void deleteAsksFirst();
    void aDeletionIsToldWhereTheKeyboardLands_data();
    void aDeletionIsToldWhereTheKeyboardLands();
};

void TestFuelSection::headingAndButtonFollowTheKinds_data()
{
    // One row per engine type. Only the exact text BEV gives the charging texts, so lower-case bev
    // gets the fuel ones. Hybrid gets a combined heading and button and two kind buttons, and it
    // starts on the fuel kind, whose dialog title is Add fill-up. Single-kind engines show no kind
    // buttons.
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("kindButtons");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("full");
    QTest::newRow("Petrol") << "Petrol" << "Fuel" << "Add fill-up" << "Add fill-up" << 0 << "Quantity (L) *"
                            << "Station" << "Filled to full";
    QTest::newRow("Hydrogen") << "Hydrogen" << "Fuel" << "Add fill-up" << "Add fill-up" << 0 << "Quantity (kg) *"
                              << "Station" << "Filled to full";
    QTest::newRow("BEV") << "BEV" << "Charging" << "Add charge" << "Add charge" << 0 << "Quantity (kWh) *"
                         << "Where (e.g. Home, Ionity)" << "Charged to usual level";
    QTest::newRow("bev is not BEV") << "bev" << "Fuel" << "Add fill-up" << "Add fill-up" << 0 << "Quantity (L) *"
                                    << "Station" << "Filled to full";
    QTest::newRow("Hybrid") << "Hybrid" << "Fuel & charging" << "Add fuel / charge" << "Add fill-up" << 2
                            << "Quantity (L) *" << "Station" << "Filled to full";
}

void TestFuelSection::headingAndButtonFollowTheKinds()
{
    QFETCH(QString, engine);
    QFETCH(QString, heading);
    QFETCH(QString, button);
    QFETCH(QString, title);
    QFETCH(int, kindButtons);
    QFETCH(QString, quantity);
    QFETCH(QString, place);
    QFETCH(QString, full);
    FuelFixture f(engine);
    FuelSection *section = f.openScreen();
    QVERIFY(section);
    QVERIFY(section->isVisible());
    QCOMPARE(section->heading()->text(), heading);
    QCOMPARE(section->addButton()->text(), button);
    // Before any record the section shows its empty text, no cards and no show-all button.
    QVERIFY(fuelEmptyText(section));
    QCOMPARE(fuelEmptyText(section)->text(), QStringLiteral("No records yet."));
    QVERIFY(fuelCards(section).isEmpty());
    QVERIFY(!section->showAllButton()->isVisible());

    FuelRecordDialog *dialog = f.openDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), title);
    QCOMPARE(dialog->titleLabel()->text(), title);
    QCOMPARE(dialog->kindButtons().size(), kindButtons);
    QCOMPARE(dialog->quantityField()->label()->text(), quantity);
    QCOMPARE(dialog->placeField()->label()->text(), place);
    QCOMPARE(dialog->fullCheck()->text(), full);
    // Filled to full is ticked by default.
    QVERIFY(dialog->fullCheck()->isChecked());
    // Tab goes down the form as it is on screen, the kinds and the date first.
    QTRY_VERIFY(dialog->isVisible());
    // Collects the tab stops inside the dialog by walking its focus chain, keeping the visible,
    // enabled widgets that accept Tab.
    QList<QWidget *> stops;
    for (QWidget *w = dialog->nextInFocusChain(); w != dialog; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(dialog) && w->isEnabled() && dialog->isAncestorOf(w))
            stops.append(w);
    // Orders two widgets by their position in the dialog: the higher one first, and on one line
    // the left one first.
    const auto below = [dialog](QWidget *a, QWidget *b) {
        const QPoint at = a->mapTo(dialog, QPoint(0, 0)), bt = b->mapTo(dialog, QPoint(0, 0));
        return at.y() != bt.y() ? at.y() < bt.y() : at.x() < bt.x();
    };
    QVERIFY(!stops.isEmpty());
    // With two kind buttons they take the first two stops, so the date is stop 2; with none, the
    // date is stop 0.
    const int firstField = kindButtons > 1 ? kindButtons : 0;
    QCOMPARE(stops.value(firstField), static_cast<QWidget *>(dialog->findChild<DateField *>(QStringLiteral("fuelDate"))));
    // Each stop must sit below, or to the right of, the one before it. The comparisons stop short
    // of the last two stops, which sit side by side.
    for (int i = 1; i < stops.size() - 2; ++i) // the last two: Cancel and Save, side by side
        QVERIFY2(below(stops[i - 1], stops[i]), qPrintable(stops[i]->objectName()));
    // The date is read by its name alone: the dialog opening does not read its texts loose.
    QAccessibleInterface *date = QAccessible::queryAccessibleInterface(stops.value(firstField));
    // No accessible children means the field is announced by its name alone.
    QVERIFY(date);
    QCOMPARE(date->childCount(), 0);
    // The mileage label names the distance unit taken from the preferences, miles by default.
    QCOMPARE(dialog->mileageField()->label()->text(), QStringLiteral("Mileage (odometer, miles)"));
    QCOMPARE(dialog->mileageField()->hint()->text(), QStringLiteral("Needed for efficiency figures"));
    QCOMPARE(dialog->costField()->label()->text(), QStringLiteral("Total cost (£)"));
    dialog->reject();
}

void TestFuelSection::quantityIsCheckedByItsShape_data()
{
    // The accepted shapes are plain digits with at most one decimal point or comma, an optional
    // leading point, and spaces around. Exponents, inf, nan, hex, signs, zero, blanks and a number
    // too large for a double are refused with Enter an amount.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("quantity"); // 0: refused
    QTest::newRow("0") << "0" << 0.0;
    QTest::newRow("abc") << "abc" << 0.0;
    QTest::newRow("blank") << "  " << 0.0;
    QTest::newRow("12,5") << "12,5" << 12.5;
    QTest::newRow("1e3") << "1e3" << 0.0;
    QTest::newRow("inf") << "inf" << 0.0;
    QTest::newRow("nan") << "nan" << 0.0;
    QTest::newRow("hex") << "0x10" << 0.0;
    QTest::newRow("negative") << "-5" << 0.0;
    QTest::newRow("two points") << "1.2.3" << 0.0;
    QTest::newRow("spaces round") << " 40.25 " << 40.25;
    QTest::newRow("leading point") << ".5" << 0.5;
    QTest::newRow("beyond a double") << QString(400, QLatin1Char('9')) << 0.0;
}

void TestFuelSection::quantityIsCheckedByItsShape()
{
    QFETCH(QString, typed);
    QFETCH(double, quantity);
    FuelFixture f;
    f.openScreen();
    FuelRecordDialog *dialog = f.openDialog();
    QVERIFY(dialog);
    QTest::keyClicks(dialog->quantityEdit(), typed);
    // Return in the quantity edit saves the dialog. The database is settled before the check that
    // a refused value stored nothing.
    QTest::keyClick(dialog->quantityEdit(), Qt::Key_Return); // Enter saves
    settle(*f.db);
    if (quantity == 0) {
        QCOMPARE(dialog->quantityField()->message(), QStringLiteral("Enter an amount"));
        QVERIFY(dialog->isVisible());
        QVERIFY(f.stored().empty());
        dialog->reject();
        return;
    }
    // A comma is read as the decimal point, so 12,5 stores 12.5.
    QTRY_COMPARE(f.stored().size(), size_t(1));
    QCOMPARE(f.stored().front().quantity, quantity);
}

void TestFuelSection::kilometresAreStoredAsWholeMiles()
{
    FuelFixture f;
    // With kilometres chosen, the typed odometer reading is converted to miles and stored whole:
    // 1000 km is about 621.37 miles, stored as 621. Shown back in km, 621 miles is about 999.4 km,
    // so the row reads 999 km.
    f.preferences.distance.set(DistanceUnit::km);
    FuelSection *section = f.openScreen();
    FuelRecordDialog *dialog = f.openDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->mileageField()->label()->text(), QStringLiteral("Mileage (odometer, km)"));
    // Letters are dropped as they are typed, so 10a00 becomes 1000.
    QTest::keyClicks(dialog->mileageEdit(), QStringLiteral("10a00")); // only digits go in
    QCOMPARE(dialog->mileageEdit()->text(), QStringLiteral("1000"));
    QTest::keyClicks(dialog->quantityEdit(), QStringLiteral("40"));
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    QTRY_COMPARE(f.stored().size(), size_t(1));
    QCOMPARE(f.stored().front().mileage, std::optional<qint64>(621));
    settle(*f.db);
    QCOMPARE(fuelRowLines(section), (QList<QStringList>{{QStringLiteral("14 Mar 2026 • 40.00 L"), QStringLiteral("999 km")}}));
    QCOMPARE(fuelCards(section).size(), 1);
    // A single full record gives no efficiency, so the card says what it needs instead.
    QCOMPARE(fuelCards(section).front().lines,
             (Lines{{QStringLiteral("Total"), QStringLiteral("40.0 L in 1 fill-up")},
                    {QStringLiteral("Efficiency"), QStringLiteral("needs mileage and 2+ full records")}}));
}

void TestFuelSection::theDraftCarriesEveryField()
{
    // A BEV vehicle, so the saved kind is Charge.
    FuelFixture f(QStringLiteral("BEV"));
    f.openScreen();
    FuelRecordDialog *dialog = f.openDialog();
    QVERIFY(dialog);
    dialog->dateField()->pick(QDate(2026, 2, 28));
    QTest::keyClicks(dialog->mileageEdit(), QStringLiteral("23456"));
    // 52,4 becomes 52.4, and a cost of 3,99 pounds is stored as 399 pence.
    QTest::keyClicks(dialog->quantityEdit(), QStringLiteral("52,4"));
    QTest::keyClicks(dialog->costEdit(), QStringLiteral("3,99"));
    // The place edit capitalises each word as it is typed and keeps the spaces; saving trims them.
    QTest::keyClicks(dialog->placeEdit(), QStringLiteral("  home charger  "));
    QCOMPARE(dialog->placeEdit()->text(), QStringLiteral("  Home Charger  ")); // words start in capitals
    dialog->fullCheck()->setChecked(false);
    dialog->save();
    QTRY_COMPARE(f.stored().size(), size_t(1));
    const FuelRecord r = f.stored().front();
    QCOMPARE(r.vehicleId, f.vehicleId);
    QCOMPARE(r.date, day(2026, 2, 28));
    QCOMPARE(r.kind, QStringLiteral("Charge"));
    QCOMPARE(r.mileage, std::optional<qint64>(23456));
    QCOMPARE(r.quantity, 52.4);
    QCOMPARE(r.costPence, std::optional<qint64>(399));
    QCOMPARE(r.isFull, false);
    QCOMPARE(r.place, std::optional<QString>(QStringLiteral("Home Charger")));
}

void TestFuelSection::enterSavesEscapeCancels()
{
    FuelFixture f;
    FuelSection *section = f.openScreen();
    FuelRecordDialog *dialog = f.openDialog();
    QVERIFY(dialog);
    QTest::keyClicks(dialog->quantityEdit(), QStringLiteral("35"));
    // Escape with text typed asks before discarding anything, and the fuel dialog stays open
    // behind the question until Discard is clicked.
    QTest::keyClick(dialog, Qt::Key_Escape);
    // What was typed is dropped only once the owner says so.
    QDialog *ask = nullptr;
    QTRY_VERIFY((ask = test::openDialog("discardChangesDialog")));
    QVERIFY(test::openDialog("fuelRecordDialog"));
    // The Discard button is found by its text.
    for (QPushButton *button : ask->findChildren<QPushButton *>())
        if (button->text() == QStringLiteral("Discard"))
            button->click();
    QTRY_VERIFY(!test::openDialog("fuelRecordDialog"));
    settle(*f.db);
    QVERIFY(f.stored().empty());
    QVERIFY(fuelEmptyText(section));

    // A new dialog is opened; nothing typed into the cancelled one carries over.
    dialog = f.openDialog();
    QVERIFY(dialog);
    QVERIFY(dialog->quantityEdit()->text().isEmpty()); // nothing kept from the cancelled one
    QTest::keyClicks(dialog->quantityEdit(), QStringLiteral("35"));
    QTest::keyClicks(dialog->placeEdit(), QStringLiteral("<b>shell</b>"));
    // Enter in the place edit also saves, and the place is stored and shown as typed, markup
    // included.
    QTest::keyClick(dialog->placeEdit(), Qt::Key_Enter);
    QTRY_COMPARE(f.stored().size(), size_t(1));
    settle(*f.db);
    QVERIFY(!test::openDialog("fuelRecordDialog"));
    QCOMPARE(fuelRowLines(section),
             (QList<QStringList>{{QStringLiteral("14 Mar 2026 • 35.00 L"), QStringLiteral("<b>shell</b>")}}));
    // Drawn and read out as the text it is, not as markup.
    QCOMPARE(test::accessibleRowNames(section->rows()),
             QStringList{QStringLiteral("14 Mar 2026 • 35.00 L, <b>shell</b>")});
}

void TestFuelSection::aFillUpSavedAsThePageClosesIsStillStored()
{
    FuelFixture f;
    f.openScreen();
    FuelRecordDialog *dialog = f.openDialog();
    QVERIFY(dialog);
    QTest::keyClicks(dialog->quantityEdit(), QStringLiteral("35"));
    // save() starts the save, and the screen is deleted straight after, before the queued save
    // finishes.
    dialog->save();
    // The page goes (the lock closes it) before the save is under way: the record is
    // still written, and nothing of the gone section is touched (the sanitizer build
    // reports any use of it).
    delete f.detail;
    // The record still lands, and the database is settled so no pending change outlives the
    // fixture.
    QTRY_COMPARE(f.stored().size(), size_t(1));
    QCOMPARE(f.stored().front().quantity, 35.0);
    settle(*f.db);
}

void TestFuelSection::aHybridSwitchesKindAndKeepsTyping()
{
    FuelFixture f(QStringLiteral("Hybrid"));
    f.openScreen();
    FuelRecordDialog *dialog = f.openDialog();
    QVERIFY(dialog);
    // A hybrid starts on the fuel kind, and its two kind buttons act as exclusive choices.
    QCOMPARE(dialog->kind(), FuelKind::fuel);
    QList<QAbstractButton *> kinds = dialog->kindButtons();
    QCOMPARE(kinds.at(0)->text(), QStringLiteral("Fuel"));
    QCOMPARE(kinds.at(1)->text(), QStringLiteral("Charge"));
    QVERIFY(kinds.at(0)->isChecked());
    QTest::keyClicks(dialog->quantityEdit(), QStringLiteral("11"));
    // Switching to Charge changes the title and the field texts but keeps the typed quantity.
    QTest::mouseClick(kinds.at(1), Qt::LeftButton);
    QCOMPARE(dialog->kind(), FuelKind::charge);
    QVERIFY(!kinds.at(0)->isChecked());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Add charge"));
    QCOMPARE(dialog->quantityField()->label()->text(), QStringLiteral("Quantity (kWh) *"));
    QCOMPARE(dialog->placeField()->label()->text(), QStringLiteral("Where (e.g. Home, Ionity)"));
    QCOMPARE(dialog->fullCheck()->text(), QStringLiteral("Charged to usual level"));
    QCOMPARE(dialog->quantityEdit()->text(), QStringLiteral("11"));
    QTest::mouseClick(kinds.at(1), Qt::LeftButton); // choosing the chosen one changes nothing
    QVERIFY(kinds.at(1)->isChecked());
    dialog->save();
    QTRY_COMPARE(f.stored().size(), size_t(1));
    QCOMPARE(f.stored().front().kind, QStringLiteral("Charge"));
}

void TestFuelSection::theDateCannotBeCleared()
{
    FuelFixture f;
    f.openScreen();
    FuelRecordDialog *dialog = f.openDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->dateField()->displayText(), QStringLiteral("14 Mar 2026"));
    // Clicking the end button leaves the picked date in place, so a record always has a date.
    dialog->dateField()->pick(QDate(2026, 3, 1));
    QTest::mouseClick(dialog->dateField()->endButton(), Qt::LeftButton); // the cross
    QCOMPARE(dialog->dateField()->displayText(), QStringLiteral("1 Mar 2026"));
    QTest::keyClicks(dialog->quantityEdit(), QStringLiteral("20"));
    dialog->save();
    QTRY_COMPARE(f.stored().size(), size_t(1));
    QCOMPARE(f.stored().front().date, day(2026, 3, 1));
}

void TestFuelSection::cardsSummariseInTheChosenCurrencyAndUnit_data()
{
    // Worked from addThreeFillUps: 60 L over three records, spent 4500 + 1500 + 3000 = 9000 pence,
    // and an average of 9000/60 = 150 of the currency's minor unit per litre. Efficiency uses the
    // one segment: 400 miles on 30 L, and 30 L is about 6.60 imperial gallons, giving 60.6 mpg.
    // 400 miles is about 643.7 km, giving 30/643.7*100 = 4.7 L/100km. Cost per distance uses the
    // segment's 4500: 4500/400 = 11.25, shown as 11.3, or 4500/643.7 = 7.0 per km.
    QTest::addColumn<QString>("currency");
    QTest::addColumn<bool>("km");
    QTest::addColumn<Lines>("lines");
    QTest::newRow("pounds, miles") << "GBP" << false
                                   << Lines{{"Total", "60.0 L in 3 fill-ups"},
                                            {"Spent", "£90.00"},
                                            {"Average price", "150.0p/L"},
                                            {"Efficiency", "60.6 mpg"},
                                            {"Cost per mile", "11.3p"}};
    QTest::newRow("euros, km") << "EUR" << true
                               << Lines{{"Total", "60.0 L in 3 fill-ups"},
                                        {"Spent", "€90.00"},
                                        {"Average price", "150.0c/L"},
                                        {"Efficiency", "4.7 L/100km"},
                                        {"Cost per km", "7.0c"}};
    QTest::newRow("francs, miles") << "CHF" << false
                                   << Lines{{"Total", "60.0 L in 3 fill-ups"},
                                            {"Spent", "CHF 90.00"},
                                            {"Average price", "150.0Rp/L"},
                                            {"Efficiency", "60.6 mpg"},
                                            {"Cost per mile", "11.3Rp"}};
}

void TestFuelSection::cardsSummariseInTheChosenCurrencyAndUnit()
{
    QFETCH(QString, currency);
    QFETCH(bool, km);
    QFETCH(Lines, lines);
    FuelFixture f;
    // The currency code is turned into a currency preference before the screen opens.
    f.preferences.currency.set(currencyFromCode(currency));
    f.preferences.distance.set(km ? DistanceUnit::km : DistanceUnit::miles);
    f.addThreeFillUps();
    FuelSection *section = f.openScreen();
    const QList<FuelSection::Card> cards = fuelCards(section);
    QCOMPARE(cards.size(), 1);
    QCOMPARE(cards.front().title, QString()); // a single card has no label
    QCOMPARE(cards.front().lines, lines);

    // A change of unit or currency while the page is open shows at once.
    f.preferences.currency.set(currencyFromCode(QStringLiteral("GBP")));
    f.preferences.distance.set(DistanceUnit::miles);
    // Entries 3 and 4 of the card are efficiency and cost per distance; the cards are read again
    // without reopening the screen.
    QCOMPARE(fuelCards(section).front().lines.at(3).value, QStringLiteral("60.6 mpg"));
    QCOMPARE(fuelCards(section).front().lines.at(4).value, QStringLiteral("11.3p"));
}

void TestFuelSection::rowsNewestFirstWithTheirParts()
{
    FuelFixture f;
    f.addThreeFillUps();
    // Two on one date: the later created shows first. A full record without anything
    // else has no subtitle; one of an unknown kind is listed but summed nowhere.
    f.add(day(2026, 2, 3), QStringLiteral("Fuel"), 10450, 2, std::nullopt, false);
    // The record with no mileage, cost or place that is filled full has an empty subtitle. The Gas
    // record has a kind the section does not sum, so the total is 60 + 2 + 5 = 67 L over five
    // records, leaving its 7 L out.
    f.add(day(2026, 2, 10), QStringLiteral("Fuel"), std::nullopt, 5, std::nullopt);
    f.add(day(2025, 12, 1), QStringLiteral("Gas"), std::nullopt, 7, std::nullopt, true, QStringLiteral("Depot"));
    FuelSection *section = f.openScreen();
    // The 20 L full record closes the 400 mile segment and shows its 60.6 mpg. The 2 L partial
    // shares its date but was created later, so it sits above.
    const QList<QStringList> expected{
        {"10 Feb 2026 • 5.00 L", ""},
        {"3 Feb 2026 • 2.00 L", "10450 mi • part fill"},
        {"3 Feb 2026 • 20.00 L", "10400 mi • £30.00 • 60.6 mpg"},
        {"20 Jan 2026 • 10.00 L", "10200 mi • £15.00 • part fill"},
        {"5 Jan 2026 • 30.00 L", "10000 mi • £45.00"},
        {"1 Dec 2025 • 7.00 L", "Depot"},
    };
    QCOMPARE(fuelRowLines(section), expected);
    QCOMPARE(fuelCards(section).size(), 1);
    QCOMPARE(fuelCards(section).front().lines.front().value, QStringLiteral("67.0 L in 5 fill-ups"));
    QVERIFY(section->rows()->look(0).subtitle.isEmpty()); // no subtitle at all
    // A fuel row's end button deletes the record, as its tooltip says.
    QCOMPARE(test::toolTipAt(section->rows(), section->rows()->endButtonRect(0).center()), QStringLiteral("Delete record"));
}

void TestFuelSection::oneCardUntilBothKindsHaveRecords()
{
    FuelFixture f(QStringLiteral("Hybrid"));
    f.add(day(2026, 1, 5), QStringLiteral("Fuel"), 10000, 40, std::nullopt);
    FuelSection *section = f.openScreen();
    // While only fuel records exist there is one card without a title; once a charge is added and
    // the database settles, the section splits into Fuel and Charging cards.
    QCOMPARE(fuelCards(section).size(), 1);
    QCOMPARE(fuelCards(section).front().title, QString());
    QCOMPARE(fuelCards(section).front().lines.front().value, QStringLiteral("40.0 L in 1 fill-up"));

    f.add(day(2026, 1, 6), QStringLiteral("Charge"), 10020, 8.25, 300, false, QStringLiteral("Home"));
    settle(*f.db);
    const QList<FuelSection::Card> cards = fuelCards(section);
    QCOMPARE(cards.size(), 2);
    QCOMPARE(cards.at(0).title, QStringLiteral("Fuel"));
    QCOMPARE(cards.at(1).title, QStringLiteral("Charging"));
    // Cards round to one decimal, so 8.25 kWh shows as 8.3, while the row keeps two decimals and
    // shows 300 pence as £3.00.
    QCOMPARE(cards.at(1).lines.front().value, QStringLiteral("8.3 kWh in 1 charge"));
    QCOMPARE(fuelRowLines(section).front(),
             (QStringList{QStringLiteral("6 Jan 2026 • 8.25 kWh"), QStringLiteral("10020 mi • £3.00 • Home • part charge")}));
}

void TestFuelSection::showAllAfterTenRecords_data()
{
    // Ten rows are the limit: with 10 records there is no show-all button, and with 11 it appears.
    QTest::addColumn<int>("records");
    QTest::newRow("10") << 10;
    QTest::newRow("11") << 11;
}

void TestFuelSection::showAllAfterTenRecords()
{
    QFETCH(int, records);
    FuelFixture f;
    // Record i falls i days after the first day and holds 10 + i litres. The totals are therefore
    // 10 through 19, 145 L, for ten records, and 10 through 20, 165 L, for eleven; the newest row
    // has 10 + records - 1 litres.
    for (int i = 0; i < records; ++i)
        f.add(day(2026, 1, 1).addDays(i), QStringLiteral("Fuel"), 1000 + 100 * i, 10 + i, std::nullopt);
    FuelSection *section = f.openScreen();
    QCOMPARE(fuelRowLines(section).size(), 10);
    QCOMPARE(fuelRowLines(section).front().front(), formatDate(day(2026, 1, 1).addDays(records - 1)) +
                                                      QStringLiteral(" • %1.00 L").arg(10 + records - 1));
    // The card counts every record, not only the ten shown.
    QCOMPARE(fuelCards(section).front().lines.front().value,
             QStringLiteral("%1 L in %2 fill-ups").arg(records == 10 ? "145.0" : "165.0").arg(records));
    if (records == 10) {
        QVERIFY(!section->showAllButton()->isVisible());
        return;
    }
    QPushButton *showAll = section->showAllButton();
    QVERIFY(showAll->isVisible());
    QCOMPARE(showAll->text(), QStringLiteral("Show all 11"));
    // Show all lists the oldest record last and turns into Show fewer.
    QTest::mouseClick(showAll, Qt::LeftButton);
    QCOMPARE(fuelRowLines(section).size(), 11);
    QCOMPARE(fuelRowLines(section).back().front(), QStringLiteral("1 Jan 2026 • 10.00 L"));
    QCOMPARE(showAll->text(), QStringLiteral("Show fewer"));

    // A change of the vehicle redraws the page; the section keeps showing all.
    VehicleDraft renamed = vehicleDraft(QStringLiteral("Ford"), QStringLiteral("Fiesta"));
    // Saving the vehicle under its own id changes the title. f.section() is compared with the
    // earlier pointer, so the screen must keep the same section object and its show-all state.
    await(f.repo.saveVehicle(renamed, f.vehicleId));
    settle(*f.db);
    QCOMPARE(f.detail->appBar()->title(), QStringLiteral("Ford Fiesta"));
    QCOMPARE(f.section(), section);
    QVERIFY(section->isVisible());
    QCOMPARE(fuelRowLines(section).size(), 11);

    // Clicking again goes back to ten rows.
    QTest::mouseClick(showAll, Qt::LeftButton);
    QCOMPARE(fuelRowLines(section).size(), 10);
    QCOMPARE(showAll->text(), QStringLiteral("Show all 11"));
}

void TestFuelSection::deleteAsksFirst()
{
    FuelFixture f;
    f.add(day(2026, 1, 5), QStringLiteral("Fuel"), 10000, 30, std::nullopt);
    f.add(day(2026, 2, 5), QStringLiteral("Fuel"), 10300, 25, std::nullopt);
    FuelSection *section = f.openScreen();
    QCOMPARE(section->rows()->model()->rowCount(), 2);

    // The row's end button asks first, and cancel leaves both rows once the database settles.
    test::clickEndButton(section->rows(), 0);
    answerConfirmation("cancel");
    settle(*f.db);
    QCOMPARE(fuelRowLines(section).size(), 2);

    // Delete on the current row asks about the record, not about the whole vehicle.
    test::pressOnRow(section->rows(), 0, Qt::Key_Delete);
    answerConfirmation("cancel");
    settle(*f.db);
    QCOMPARE(fuelRowLines(section).size(), 2);

    test::clickEndButton(section->rows(), 0); // the newest
    answerConfirmation("accept");
    QTRY_COMPARE(fuelRowLines(section).size(), 1);
    QCOMPARE(fuelRowLines(section).front().front(), QStringLiteral("5 Jan 2026 • 30.00 L"));
    // The stored rows still number two: deletion stamps deletedAt, and the section leaves stamped
    // rows out.
    const std::vector<FuelRecord> rows = f.stored();
    QCOMPARE(rows.size(), size_t(2)); // kept, with a deletion stamp for sync
    const auto deleted = std::count_if(rows.begin(), rows.end(), [](const FuelRecord &r) { return r.deletedAt.has_value(); });
    QCOMPARE(deleted, 1);
}

void TestFuelSection::aDeletionIsToldWhereTheKeyboardLands_data()
{
    // Four records give rows in date order, newest first. Deleting row 0 leaves the next newest at
    // 0, while deleting the last row moves the keyboard to the row above. With one record nothing
    // is left, so focus goes to the add button.
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("deleted");
    QTest::addColumn<QString>("landsOn"); // the row left there, or "add" for the add button
    // The rows are newest first: 0 is the newest, 1 the oldest.
    QTest::newRow("the newest of four") << 4 << 0 << "3 Feb 2026 • 20.00 L";
    QTest::newRow("the oldest of four") << 4 << 1 << "20 Jan 2026 • 10.00 L";
    QTest::newRow("the only one") << 1 << 0 << "add";
}

void TestFuelSection::aDeletionIsToldWhereTheKeyboardLands()
{
    QFETCH(int, records);
    QFETCH(int, deleted);
    QFETCH(QString, landsOn);
    FuelFixture f;
    const QString fuel = QStringLiteral("Fuel");
    // Records on distinct days; the three later ones, the newest among them, are added only when
    // more than one record is wanted.
    f.add(day(2026, 1, 5), fuel, 10000, 30, 4500);
    if (records > 1) {
        f.add(day(2026, 1, 20), fuel, 10200, 10, 1500, false);
        f.add(day(2026, 2, 3), fuel, 10400, 20, 3000);
        f.add(day(2026, 2, 20), fuel, 10600, 25, 3500);
    }
    FuelSection *section = f.openScreen();
    QTRY_COMPARE(section->rows()->model()->rowCount(), records);
    // The window is activated and the list focused, so the Delete key reaches the list and the
    // focus after deletion can be read from the application.
    section->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(section->window()));
    section->rows()->setFocus(Qt::TabFocusReason);
    // A deleted value of 1 picks the last row, index records - 1.
    section->rows()->setCurrentIndex(section->rows()->model()->index(deleted == 0 ? 0 : records - 1, 0));
    QTest::keyClick(section->rows(), Qt::Key_Delete);
    answerConfirmation("accept");
    QTRY_COMPARE(section->rows()->model()->rowCount(), records - 1);
    // The keyboard stays in the fuel section, on the row that took the deleted one's place
    // (the one above after the last), or on the add button when none is left.
    if (landsOn == QLatin1String("add")) {
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(section->addButton()));
    } else {
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(section->rows()));
        // The current row's display text starts with its first line, so a prefix is compared.
        const QString current = section->rows()->currentIndex().data().toString();
        QVERIFY2(current.startsWith(landsOn), qPrintable(current));
    }
    // And what was deleted is heard there.
    QWidget *said = nullptr;
    // The announcer widget is found by object name on the window; it must be visible and carry the
    // deletion message as its accessible name.
    QTRY_VERIFY((said = section->window()->findChild<QWidget *>(QStringLiteral("announcer"))) && said->isVisible());
    QCOMPARE(said->accessibleName(), QStringLiteral("Fill-up deleted."));
}

QTEST_MAIN(TestFuelSection)
#include "tst_fuel_section.moc"
