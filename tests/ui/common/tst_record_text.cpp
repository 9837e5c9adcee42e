// Record text that looks like markup or holds an "&" (typed by the owner, or arrived from
// another device by sync) shows as typed on every screen that shows it.
#include "support/record_rows.h"
#include "support/record_text_check.h"
#include "support/vehicle_files_fixture.h"
#include "ui/common/record_text.h"
#include "ui/common/text_blocks.h"
#include "ui/records/breakdown_cover_edit_screen.h"
#include "ui/records/breakdown_cover_screen.h"
#include "ui/kit/card_list.h"
#include "ui/records/garage_screen.h"
#include "ui/records/insurance_edit_screen.h"
#include "ui/records/location_edit_screen.h"
#include "ui/records/location_screen.h"
#include "ui/kit/record_card.h"
#include "ui/kit/record_rows_view.h"
#include "ui/vehicles/document_section.h"
#include "ui/vehicles/vehicle_detail_screen.h"
#include "ui/vehicles/vehicle_edit_screen.h"
#include "ui/vehicles/vehicle_list_screen.h"

#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace peld;
using namespace peld::test;

namespace {

// Each text either looks like markup or holds an "&", and the last is already escaped. A screen
// that escapes twice, reads the text as markup, or treats "&" as a mnemonic shows something other
// than what was typed.
const QStringList hostileTexts{
    QStringLiteral("<h1 style='color:red'>PAID</h1>"),
    QStringLiteral("B&Q Retail Park"),
    QStringLiteral("R&D report"),
    QStringLiteral("Keys & locks"),
    QStringLiteral("<b>x</b> & y"),
    QStringLiteral("Tom &amp; Jerry &lt;b&gt;"),
};

// Every _data slot uses this, and each row is named by its own text, so a failure names the text
// that broke.
void addHostileRows()
{
    QTest::addColumn<QString>("text");
    for (const QString &text : hostileTexts)
        QTest::newRow(qPrintable(text)) << text;
}

// Returns the accessible Name a screen reader announces, or an empty string when the widget has no
// accessible interface.
QString spokenName(QWidget *widget)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

// Every place on `root` that carries `text` shows it as typed, and there is at least one.
void expectShownAsTyped(QWidget *root, const QString &text)
{
    const RecordTextCheck check = checkRecordText(root, text);
    QVERIFY2(check.problems.isEmpty(), qPrintable(check.problems.join(QStringLiteral("\n"))));
    // A screen that dropped the text entirely would report no problems, so an empty problem list
    // alone is not enough.
    QVERIFY2(!check.places.isEmpty(), "the text shows nowhere on the screen");
}

// A button showing exactly `text`, read out as `text`, and giving no keyboard shortcut.
void expectPlainButton(QAbstractButton *button, const QString &text)
{
    QVERIFY(button);
    QCOMPARE(shownMnemonicText(button->text()), text);
    // The raw button text must give no mnemonic; with "B&Q" left unescaped, the button would bind
    // Alt+Q.
    QCOMPARE(QKeySequence::mnemonic(button->text()), QKeySequence());
    QCOMPARE(spokenName(button), text);
}

LocationDraft locationNamed(const QString &name, std::optional<QString> road = std::nullopt)
{
    LocationDraft d;
    d.name = name;
    // The type and postcode are fixed so that roadChip can find this location by typing SW1A 1AA,
    // and so that location tooltips read the name followed by " (Garage)".
    d.locationType = QStringLiteral("Garage");
    d.postcode = QStringLiteral("SW1A 1AA");
    d.roadName = std::move(road);
    return d;
}

} // namespace

class TestRecordText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void helpersShowTheTextAsTyped_data() { addHostileRows(); }
    void helpersShowTheTextAsTyped();
    void plainTextStaysAsItWas();
    void documentRow_data() { addHostileRows(); }
    void documentRow();
    void roadChip_data() { addHostileRows(); }
    void roadChip();
    void keptServiceType_data() { addHostileRows(); }
    void keptServiceType();
    void garageCard_data() { addHostileRows(); }
    void garageCard();
    void vehicleLocationChoice_data() { addHostileRows(); }
    void vehicleLocationChoice();
    void insuranceVehicleChoice_data() { addHostileRows(); }
    void insuranceVehicleChoice();
    void vehicleListAndDetail_data() { addHostileRows(); }
    void vehicleListAndDetail();
    void locationAndCoverCards_data() { addHostileRows(); }
    void locationAndCoverCards();
};

void TestRecordText::helpersShowTheTextAsTyped()
{
    QFETCH(QString, text);
    // Qt shows a tooltip as rich text when it looks like markup, so plainToolTip must round-trip
    // through shownToolTip to the exact text, keeping a second line as well.
    QCOMPARE(shownToolTip(plainToolTip(text)), text);
    QCOMPARE(shownToolTip(plainToolTip(text + QStringLiteral("\nsecond line"))), text + QStringLiteral("\nsecond line"));
    QCOMPARE(shownMnemonicText(mnemonicSafe(text)), text);
    QCOMPARE(QKeySequence::mnemonic(mnemonicSafe(text)), QKeySequence());

    QPushButton button;
    setPlainButtonText(&button, text);
    expectPlainButton(&button, text);
    // A plain setText with "R&D report" would give the button an Alt+D shortcut;
    // setPlainButtonText must leave none.
    QVERIFY(button.shortcut().isEmpty());

    QWidget widget;
    setPlainToolTip(&widget, text);
    QCOMPARE(shownToolTip(widget.toolTip()), text);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&widget);
    // The accessible description must equal the typed text, not the escaped tooltip string.
    QCOMPARE(accessible->text(QAccessible::Description), text);

    // The unique_ptr owns the label that paragraph returns and deletes it when the test ends.
    std::unique_ptr<QLabel> label(paragraph(text));
    QCOMPARE(shownLabelText(label.get()), text);
}

void TestRecordText::plainTextStaysAsItWas()
{
    // Text with no markup and no "&" comes back unchanged, and an empty string stays empty.
    QCOMPARE(plainToolTip(QStringLiteral("Copy 01234 567890")), QStringLiteral("Copy 01234 567890"));
    QCOMPARE(plainToolTip(QString()), QString());
    QCOMPARE(mnemonicSafe(QStringLiteral("Station Road")), QStringLiteral("Station Road"));
}

void TestRecordText::documentRow()
{
    QFETCH(QString, text);
    VehicleFilesFixture f;
    // The stored file name and "Scan.pdf" differ from the title under test, which is the fourth
    // argument. "Other" is the category, and 2048 bytes later show as "2 KB".
    await(f.repo.addDocument(f.vehicleId, QStringLiteral("7d9f5a0e-0d7b-4c55-9a55-3b9a0d1c2e3f.pdf"),
                             QStringLiteral("Scan.pdf"), text, QStringLiteral("Other"), qint64(2048)));
    auto *detail = f.open(new VehicleDetailScreen(f.services(), f.vehicleId, {}));
    RecordRowsView *rows = detail->documentSection()->rows();
    // QTRY_COMPARE waits until the single row has appeared before the row is read.
    QTRY_COMPARE(rows->model()->rowCount(), 1);
    QCOMPARE(rows->look(0).title, text);
    // The row is read out as its title, then the category, date and size joined by bullets.
    QCOMPARE(accessibleRowNames(rows), QStringList{text + QStringLiteral(", Other • 14 Mar 2026 • 2 KB")});
    QCOMPARE(shownToolTip(toolTipAt(rows, rows->visualRect(rows->model()->index(0, 0)).center())),
             QStringLiteral("Open ") + text);
    expectShownAsTyped(detail, text);
}

void TestRecordText::roadChip()
{
    QFETCH(QString, text);
    RecordScreenFixture f;
    // Only the road carries the hostile text here; the location itself is named Depot.
    await(f.repo.saveLocation(locationNamed(QStringLiteral("Depot"), text), std::nullopt));
    auto *screen = f.open(new LocationEditScreen(f.services(), std::nullopt));
    // The postcode is typed only after the saved locations have loaded, because the road chips are
    // built from them.
    QTRY_VERIFY(screen->hasLoadedLocations());
    QTest::keyClicks(screen->postcodeEdit(), QStringLiteral("SW1A 1AA"));
    QCOMPARE(screen->chips(), QStringList{text});
    QPushButton *chip = screen->chipButtons().front();
    QCOMPARE(shownMnemonicText(chip->text()), text);
    QCOMPARE(QKeySequence::mnemonic(chip->text()), QKeySequence());
    QVERIFY(chip->shortcut().isEmpty());
    expectShownAsTyped(screen, text);

    // No Alt+letter puts the road in; the chip does, as typed.
    for (const char letter : {'Q', 'D', 'L', 'Y'})
        QTest::keyClick(screen, letter, Qt::AltModifier);
    QCOMPARE(screen->roadEdit()->text(), QString());
    QTest::mouseClick(chip, Qt::LeftButton);
    QCOMPARE(screen->roadEdit()->text(), text);
}

void TestRecordText::keptServiceType()
{
    QFETCH(QString, text);
    RecordScreenFixture f;
    BreakdownDraft d;
    d.provider = QStringLiteral("RAC");
    d.membershipNumber = QStringLiteral("M-1");
    d.serviceTypes = text;
    d.renewalDate = utcMidnight(QDate(2026, 6, 1));
    d.emergencyPhone = QStringLiteral("0800 887 766");
    await(f.repo.saveBreakdownCover(d, std::nullopt));
    auto *screen = f.open(new BreakdownCoverEditScreen(f.services(), f.allRows(f.db->breakdownCovers()).front()));
    // The saved service type shows as the last chip and starts checked.
    QPushButton *kept = screen->chips().last();
    expectPlainButton(kept, text);
    QVERIFY(kept->isChecked());
    expectShownAsTyped(screen, text);

    // Saved again, the type is kept as it was, "&" and all.
    screen->submit();
    QTRY_COMPARE(f.stack->top(), f.home);
    QCOMPARE(f.allRows(f.db->breakdownCovers()).front().serviceTypes, text);
}

void TestRecordText::garageCard()
{
    QFETCH(QString, text);
    RecordScreenFixture f;
    GarageDraft d;
    d.name = text;
    // The phone gets a suffix so that the copy button can be checked as "Copy " plus the full
    // phone, for example "Copy B&Q Retail Park 01234".
    d.phone = text + QStringLiteral(" 01234");
    d.notes = text;
    await(f.repo.saveGarage(d, std::nullopt));
    auto *screen = f.open(new GarageScreen(f.services()));
    QTRY_COMPARE(screen->cards()->count(), 1);
    RecordCard *card = screen->card(0);
    QCOMPARE(card->title(), text);
    QCOMPARE(shownToolTip(card->copyButton(0)->toolTip()), QStringLiteral("Copy ") + text + QStringLiteral(" 01234"));
    QCOMPARE(spokenName(card->copyButton(0)), QStringLiteral("Copy ") + text + QStringLiteral(" 01234"));
    expectShownAsTyped(screen, text);
}

void TestRecordText::vehicleLocationChoice()
{
    QFETCH(QString, text);
    RecordScreenFixture f;
    await(f.repo.saveLocation(locationNamed(text), std::nullopt));
    auto *screen = f.open(new VehicleEditScreen(f.services(), std::nullopt));
    QComboBox *box = screen->locationChoice();
    // The saved location sits at index 1, after one other entry, and its tooltip gives the name
    // followed by the type in brackets.
    QTRY_COMPARE(box->count(), 2);
    QCOMPARE(shownToolTip(box->itemData(1, Qt::ToolTipRole).toString()), text + QStringLiteral(" (Garage)"));
    expectShownAsTyped(screen, text);
}

void TestRecordText::insuranceVehicleChoice()
{
    QFETCH(QString, text);
    RecordScreenFixture f;
    await(f.repo.saveVehicle(vehicleDraft(text, QStringLiteral("Transit")), std::nullopt));
    auto *screen = f.open(new InsuranceEditScreen(f.services(), std::nullopt));
    QComboBox *box = screen->vehicleBox();
    QTRY_COMPARE(box->count(), 1);
    // startsWith is used because the tooltip may carry more after the make and model.
    QVERIFY(shownToolTip(box->itemData(0, Qt::ToolTipRole).toString()).startsWith(text + QStringLiteral(" Transit")));
    expectShownAsTyped(screen, text);
}

void TestRecordText::vehicleListAndDetail()
{
    QFETCH(QString, text);
    VehicleFilesFixture f;
    const QString id = await(f.repo.saveVehicle(vehicleDraft(text, QStringLiteral("Transit")), std::nullopt));
    auto *list = f.open(new VehicleListScreen(f.services(), {}));
    // The list fills in later, so this waits for the row with the returned id. Its title is the
    // make and model joined by a space.
    QTRY_VERIFY(list->row(id));
    QCOMPARE(list->row(id)->title()->text(), text + QStringLiteral(" Transit"));
    expectShownAsTyped(list, text);

    auto *detail = f.open(new VehicleDetailScreen(f.services(), id, {}));
    settle(*f.db);
    expectShownAsTyped(detail, text);
}

void TestRecordText::locationAndCoverCards()
{
    QFETCH(QString, text);
    RecordScreenFixture f;
    // The same text goes into the name, road and notes, and into every text field of the cover, so
    // each card carries it in several places.
    LocationDraft place = locationNamed(text, text);
    place.notes = text;
    await(f.repo.saveLocation(place, std::nullopt));
    BreakdownDraft cover;
    cover.provider = text;
    cover.membershipNumber = text;
    cover.serviceTypes = text;
    cover.renewalDate = utcMidnight(QDate(2026, 6, 1));
    cover.emergencyPhone = QStringLiteral("0800 887 766");
    await(f.repo.saveBreakdownCover(cover, std::nullopt));

    auto *locations = f.open(new LocationScreen(f.services()));
    QTRY_COMPARE(locations->cards()->count(), 1);
    QCOMPARE(locations->card(0)->title(), text);
    expectShownAsTyped(locations, text);

    auto *covers = f.open(new BreakdownCoverScreen(f.services(), {}));
    QTRY_COMPARE(covers->cards()->count(), 1);
    QCOMPARE(covers->card(0)->title(), text);
    expectShownAsTyped(covers, text);
}

QTEST_MAIN(TestRecordText)
#include "tst_record_text.moc"
