/*
 * Tests the dialog that collects one service record draft through ServiceRecordDialog::ask. Its
 * future answer holds a draft after a save and an empty optional after a discard. DialogFixture
 * fixes the local day, opens the dialog over the fixture's home widget and keeps both the answer
 * future and the dialog pointer, so each test can drive widgets and then await the answer. The
 * garage drop-down starts with "(none)" and ends with an entry that opens a garage edit screen,
 * and the garage tests check which choice survives adding a garage or backing out of that screen.
 * Other tests cover how cost, mileage, date and notes are read.
 */
#include "support/open_dialog.h"
#include "support/combo_texts.h"
#include "support/record_screen_fixture.h"
#include "ui/common/date_field.h"
#include "ui/records/garage_edit_screen.h"
#include "ui/vehicles/service_record_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QApplication>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace peld;
using namespace peld::test;

namespace {

// Call open before choose or addEntry, because both read the dialog pointer that open sets.
struct DialogFixture : RecordScreenFixture {
    // Filled when the dialog closes: with a draft on save, and with no value on discard, as the
    // tests below read it.
    QFuture<std::optional<ServiceRecordDraft>> answer;
    ServiceRecordDialog *dialog = nullptr;

    // Fixing today makes the default date checkable: the tests expect it shown as "14 Mar 2026"
    // and drafted as UTC midnight of that day.
    DialogFixture() { clock.setLocalToday(QDate(2026, 3, 14)); }

    ServiceRecordDialog *open()
    {
        // ask returns at once with a pending future. The dialog is then looked up as a child of
        // home, so if the lookup finds nothing the dialog pointer stays null, which the first test
        // checks.
        answer = ServiceRecordDialog::ask(services(), home);
        dialog = home->findChild<ServiceRecordDialog *>();
        // Settling the database lets queued database work that opening started run before the
        // caller inspects the dialog. The garage tests still wait on hasLoadedGarages with QTRY.
        settle(*db);
        return dialog;
    }

    QString addGarage(const QString &name)
    {
        GarageDraft d;
        d.name = name;
        // Saves the garage as a new one, with no existing id, and returns the id the save gives.
        // Tests compare that id with the combo's GarageIdRole data.
        return await(repo.saveGarage(d, std::nullopt));
    }

    void choose(int index)
    {
        // setCurrentIndex alone does not emit activated, so the signal is emitted by hand to act
        // as a user's choice would. The add-garage test relies on activated opening the garage
        // screen.
        dialog->garageChoice()->setCurrentIndex(index);
        Q_EMIT dialog->garageChoice()->activated(index);
    }

    // Takes the add-garage entry to be the last one. With no garages the list is "(none)" then the
    // add entry, so this gives 1.
    int addEntry() const { return dialog->garageChoice()->count() - 1; }
};

// Calls back each time a widget is shown.
class ShowWatch final : public QObject {
public:
    // Installs the watch as an event filter on the widget. Qt drops the filter when this object is
    // destroyed, so watching ends with its scope.
    ShowWatch(QWidget *watched, std::function<void()> shown) : shown_(std::move(shown)) { watched->installEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            shown_();
        // Returning false lets the show event go on to the widget, so the watch never changes what
        // the widget does.
        return false;
    }

private:
    std::function<void()> shown_;
};

} // namespace

class TestServiceRecordDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void immediateSaveGivesTodayAndNothingElse();
    void costIsReadAsPence_data();
    void costIsReadAsPence();
    void mileageFollowsTheUnit_data();
    void mileageFollowsTheUnit();
    void theDateCannotBeCleared();
    void garageChoiceAndNone();
    void aNewGarageIsSelected();
    void backingOutKeepsTheEarlierChoice();
    void cancelGivesNothing();
    void aNewGarageOpensOneScreenAndLeavesNone();
    void notesStartEachSentenceWithACapital_data();
    void notesStartEachSentenceWithACapital();
};

void TestServiceRecordDialog::immediateSaveGivesTodayAndNothingElse()
{
    DialogFixture f;
    ServiceRecordDialog *dialog = f.open();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Add service record"));
    QCOMPARE(comboTexts(dialog->garageChoice()), (QStringList{"(none)", "Add a new garage..."}));
    // Saving without touching any field must give only today's date and leave every optional field
    // empty. No garage exists yet, so the combo holds just "(none)" and the add entry.
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    const std::optional<ServiceRecordDraft> draft = await(f.answer);
    QVERIFY(draft);
    QCOMPARE(draft->date, QDateTime(QDate(2026, 3, 14), QTime(0, 0), Qt::UTC));
    QCOMPARE(draft->mileage, std::optional<qint64>());
    QCOMPARE(draft->costPence, std::optional<qint64>());
    QCOMPARE(draft->garage, std::optional<QString>());
    QCOMPARE(draft->garageId, std::optional<QString>());
    QCOMPARE(draft->notes, std::optional<QString>());
}

void TestServiceRecordDialog::costIsReadAsPence_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("pence"); // -1: refused
    // "12.5" gives 1250 pence and ".5" gives 50. A comma is read as the decimal point, so "3,99"
    // gives 399. Nine whole-pound digits are the most accepted: 123456789 gives 12345678900 pence,
    // and ten digits are refused.
    QTest::newRow("12.5") << "12.5" << qint64(1250);
    QTest::newRow(".5") << ".5" << qint64(50);
    QTest::newRow("comma as point") << "3,99" << qint64(399);
    QTest::newRow("nine digits") << "123456789" << qint64(12345678900);
    QTest::newRow("ten digits") << "1234567890" << qint64(-1);
}

void TestServiceRecordDialog::costIsReadAsPence()
{
    QFETCH(QString, typed);
    QFETCH(qint64, pence);
    DialogFixture f;
    ServiceRecordDialog *dialog = f.open();
    // Field 1 of the form is the cost. Its label names pounds, while the draft holds pence.
    QCOMPARE(dialog->form().fields().at(1)->label()->text(), QStringLiteral("Cost (£)"));
    QTest::keyClicks(dialog->costEdit(), typed);
    // Return in the cost edit saves the dialog, so no save call is needed here.
    QTest::keyClick(dialog->costEdit(), Qt::Key_Return); // Enter saves
    // A refused amount keeps the dialog open, with the message on the cost field, and leaves the
    // answer unfinished. Awaiting it in this branch would never return, so the test stops here.
    if (pence < 0) {
        QCOMPARE(dialog->form().fields().at(1)->message(), QStringLiteral("Enter an amount such as 12.50"));
        QVERIFY(dialog->isVisible());
        QVERIFY(!f.answer.isFinished());
        return;
    }
    const std::optional<ServiceRecordDraft> draft = await(f.answer);
    QVERIFY(draft);
    QCOMPARE(draft->costPence, std::optional<qint64>(pence));
}

void TestServiceRecordDialog::mileageFollowsTheUnit_data()
{
    QTest::addColumn<bool>("km");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("label");
    QTest::addColumn<qint64>("miles"); // -1: refused
    // In miles the typed number is kept as is. In km, 100 becomes 62 miles (100 / 1.609, rounded).
    // Letters are not accepted as typed, so "12a3" reads as 123. Seven digits is the most
    // accepted; eight gets the field message.
    QTest::newRow("miles") << false << "45210" << "Mileage (miles)" << qint64(45210);
    QTest::newRow("100 km") << true << "100" << "Mileage (km)" << qint64(62);
    QTest::newRow("letters are not typed") << false << "12a3" << "Mileage (miles)" << qint64(123);
    QTest::newRow("seven digits") << false << "9999999" << "Mileage (miles)" << qint64(9999999);
    QTest::newRow("eight digits") << false << "12345678" << "Mileage (miles)" << qint64(-1);
}

void TestServiceRecordDialog::mileageFollowsTheUnit()
{
    QFETCH(bool, km);
    QFETCH(QString, typed);
    QFETCH(QString, label);
    QFETCH(qint64, miles);
    DialogFixture f;
    // The unit is set before opening, so the dialog opens with that unit in its mileage label.
    f.preferences.distance.set(km ? DistanceUnit::km : DistanceUnit::miles);
    ServiceRecordDialog *dialog = f.open();
    QCOMPARE(dialog->form().fields().at(0)->label()->text(), label);
    QTest::keyClicks(dialog->mileageEdit(), typed);
    // save() is called directly; a refused mileage leaves the answer pending, just as a refused
    // cost does.
    dialog->save();
    if (miles < 0) {
        QCOMPARE(dialog->form().fields().at(0)->message(), QStringLiteral("Enter a mileage of up to 7 digits"));
        QVERIFY(!f.answer.isFinished());
        return;
    }
    QCOMPARE(await(f.answer)->mileage, std::optional<qint64>(miles));
}

void TestServiceRecordDialog::theDateCannotBeCleared()
{
    DialogFixture f;
    ServiceRecordDialog *dialog = f.open();
    // The default date shows in day, short month, year form.
    QCOMPARE(dialog->dateField()->displayText(), QStringLiteral("14 Mar 2026"));
    // The date field's end button would clear it, but this field must keep today, and the saved
    // draft must still carry that date.
    QTest::mouseClick(dialog->dateField()->endButton(), Qt::LeftButton); // the cross
    QCOMPARE(dialog->dateField()->displayText(), QStringLiteral("14 Mar 2026"));
    dialog->save();
    QCOMPARE(await(f.answer)->date, QDateTime(QDate(2026, 3, 14), QTime(0, 0), Qt::UTC));
}

void TestServiceRecordDialog::garageChoiceAndNone()
{
    DialogFixture f;
    // bravo is added before Alpha, yet the combo lists Alpha first, so the list is not in the
    // order the garages were saved.
    const QString bravo = f.addGarage(QStringLiteral("bravo"));
    const QString alpha = f.addGarage(QStringLiteral("Alpha"));
    ServiceRecordDialog *dialog = f.open();
    QTRY_VERIFY(dialog->hasLoadedGarages());
    QComboBox *choice = dialog->garageChoice();
    QCOMPARE(comboTexts(choice), (QStringList{"(none)", "Alpha", "bravo", "Add a new garage..."}));
    // The add entry is marked by AddGarageRole and carries no GarageIdRole value, so it cannot be
    // taken for a garage id.
    QVERIFY(choice->itemData(f.addEntry(), ServiceRecordDialog::AddGarageRole).toBool());
    QVERIFY(!choice->itemData(f.addEntry(), ServiceRecordDialog::GarageIdRole).isValid());
    // After sorting, index 2 is bravo; its id data must be the id the save returned.
    QCOMPARE(choice->itemData(2, ServiceRecordDialog::GarageIdRole).toString(), bravo);

    f.choose(1);
    QCOMPARE(dialog->chosenGarageId(), std::optional<QString>(alpha));
    // Choosing "(none)" clears the chosen id, and the saved draft then has neither a garage name
    // nor a garage id.
    f.choose(0);
    QCOMPARE(dialog->chosenGarageId(), std::optional<QString>());
    dialog->save();
    const std::optional<ServiceRecordDraft> draft = await(f.answer);
    QCOMPARE(draft->garage, std::optional<QString>());
    QCOMPARE(draft->garageId, std::optional<QString>());
}

void TestServiceRecordDialog::aNewGarageIsSelected()
{
    DialogFixture f;
    f.addGarage(QStringLiteral("Alpha"));
    ServiceRecordDialog *dialog = f.open();
    QTRY_VERIFY(dialog->hasLoadedGarages());
    // Choosing the add entry must push a GarageEditScreen and hide the dialog while that screen is
    // on top.
    f.choose(f.addEntry());
    auto *screen = f.top<GarageEditScreen>();
    QVERIFY(screen);
    QVERIFY(dialog->isAddingGarage());
    QVERIFY(!dialog->isVisible());
    // The dialog comes back already on the new garage, so it is heard once, on it.
    QStringList shownOn;
    // The watch is installed only after the dialog is hidden, so it sees just the re-show. Seeing
    // exactly one show, on "Zebra Garage", proves the combo changed before the dialog reappeared.
    ShowWatch watch(dialog, [&] { shownOn << dialog->garageChoice()->currentText(); });
    screen->nameEdit()->setText(QStringLiteral("Zebra Garage"));
    screen->submit();
    QTRY_VERIFY(!dialog->isAddingGarage());
    QTRY_COMPARE(dialog->garageChoice()->currentText(), QStringLiteral("Zebra Garage"));
    QVERIFY(dialog->isVisible());
    QCOMPARE(shownOn, QStringList{QStringLiteral("Zebra Garage")});
    // The new garage is sorted in between Alpha and the add entry.
    QCOMPARE(comboTexts(dialog->garageChoice()), (QStringList{"(none)", "Alpha", "Zebra Garage", "Add a new garage..."}));

    dialog->save();
    const std::optional<ServiceRecordDraft> draft = await(f.answer);
    QCOMPARE(draft->garage, std::optional<QString>(QStringLiteral("Zebra Garage")));
    // The draft's garageId must equal the stored row named "Zebra Garage", so the garage screen
    // really saved it.
    const std::vector<Garage> rows = f.allRows(f.db->garages());
    const auto zebra = std::find_if(rows.begin(), rows.end(), [](const Garage &g) { return g.name == QLatin1String("Zebra Garage"); });
    QVERIFY(zebra != rows.end());
    QCOMPARE(draft->garageId, std::optional<QString>(zebra->id));
    QVERIFY(f.allRows(f.db->serviceRecords()).empty()); // the dialog writes no record
}

void TestServiceRecordDialog::backingOutKeepsTheEarlierChoice()
{
    DialogFixture f;
    const QString alpha = f.addGarage(QStringLiteral("Alpha"));
    ServiceRecordDialog *dialog = f.open();
    QTRY_VERIFY(dialog->hasLoadedGarages());
    f.choose(1);
    // Alpha is picked and then the add entry. While the garage screen is open the combo still
    // shows Alpha, so picking the add entry does not replace the current choice.
    f.choose(f.addEntry());
    QVERIFY(f.top<GarageEditScreen>());
    QCOMPARE(dialog->garageChoice()->currentText(), QStringLiteral("Alpha"));
    // goBack pops the garage screen without saving. The dialog must come back visible, with Alpha
    // still chosen, and save Alpha.
    QVERIFY(f.stack->goBack());
    QTRY_VERIFY(!dialog->isAddingGarage());
    QTRY_VERIFY(dialog->isVisible());
    QCOMPARE(dialog->chosenGarageId(), std::optional<QString>(alpha));
    QCOMPARE(dialog->garageChoice()->currentText(), QStringLiteral("Alpha"));
    dialog->save();
    QCOMPARE(await(f.answer)->garage, std::optional<QString>(QStringLiteral("Alpha")));
}

void TestServiceRecordDialog::cancelGivesNothing()
{
    DialogFixture f;
    ServiceRecordDialog *dialog = f.open();
    QTest::keyClicks(dialog->notesEdit(), QStringLiteral("Oil change"));
    // Escape with typed notes asks before discarding rather than closing, and the dialog stays
    // visible until Discard is clicked.
    QTest::keyClick(dialog, Qt::Key_Escape);
    // The typing goes only once the owner says so.
    QDialog *ask = nullptr;
    // The confirm dialog is found by its object name. QTRY retries, since the dialog may appear
    // only after events run.
    QTRY_VERIFY((ask = test::openDialog("discardChangesDialog")));
    QVERIFY(dialog->isVisible());
    for (QPushButton *button : ask->findChildren<QPushButton *>())
        if (button->text() == QStringLiteral("Discard"))
            button->click();
    // After Discard the answer holds no draft.
    QVERIFY(!await(f.answer));
}

void TestServiceRecordDialog::aNewGarageOpensOneScreenAndLeavesNone()
{
    DialogFixture f;
    // The window must be active for key clicks to reach the combo and for the final focus check to
    // mean anything.
    f.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    f.addGarage(QStringLiteral("Alpha"));
    ServiceRecordDialog *dialog = f.open();
    QTRY_VERIFY(dialog->hasLoadedGarages());
    // The depth before opening is kept to show that exactly one screen is pushed and then removed.
    const int before = f.stack->depth();
    // By keys: the arrows walk the drop-down down to its last entry.
    QComboBox *garages = dialog->garageChoice();
    garages->setFocus();
    // Two Down presses from "(none)" pass Alpha and land on the add entry at index 2, which opens
    // the garage screen.
    QTest::keyClick(garages, Qt::Key_Down);
    QTest::keyClick(garages, Qt::Key_Down);
    QTRY_VERIFY(f.top<GarageEditScreen>());
    // The drop-down repeating the choice while the screen is open opens no second one.
    Q_EMIT garages->activated(f.addEntry());
    // Even with activated repeated, the stack is only one deeper.
    QCOMPARE(f.stack->depth(), before + 1);
    auto *screen = f.top<GarageEditScreen>();
    screen->nameEdit()->setText(QStringLiteral("Zebra Garage"));
    screen->submit();
    QTRY_VERIFY(!dialog->isAddingGarage());
    // After submit, the garage screen is removed and the depth returns to what it was before.
    QTRY_COMPARE(f.stack->depth(), before);
    QVERIFY(!f.top<GarageEditScreen>());
    QTRY_COMPARE(garages->currentText(), QStringLiteral("Zebra Garage"));
    // The keyboard is back on the drop-down, in the dialog shown again.
    QVERIFY(dialog->isVisible());
    // Focus is compared against the dialog's own focus widget, so it must sit on the drop-down it
    // left from.
    QTRY_COMPARE(dialog->focusWidget(), static_cast<QWidget *>(garages));
}

void TestServiceRecordDialog::notesStartEachSentenceWithACapital_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // Letters after ".", "!" and "?" become capitals, and the double space is kept as typed.
    QTest::newRow("sentences") << "oil changed. new filter!  wipers next? yes"
                               << "Oil changed. New filter!  Wipers next? Yes";
    // A line break alone starts no sentence, but one after a full stop does. A point between
    // digits ends no sentence, so "0.5 l" stays small. Letters already upper case stay.
    QTest::newRow("a new line starts no sentence") << "brakes done\nand pads" << "Brakes done\nand pads";
    QTest::newRow("a sentence on a new line") << "brakes done.\npads too" << "Brakes done.\nPads too";
    QTest::newRow("decimals") << "topped up 0.5 l of oil. next 12.5k" << "Topped up 0.5 l of oil. Next 12.5k";
    QTest::newRow("capitals stay") << "MOT passed. ABS light" << "MOT passed. ABS light";
}

void TestServiceRecordDialog::notesStartEachSentenceWithACapital()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    DialogFixture f;
    ServiceRecordDialog *dialog = f.open();
    // Each line break is sent as a Return key press, so the edit receives line breaks as keys
    // rather than as text.
    const QStringList lines = typed.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(dialog->notesEdit(), Qt::Key_Return);
        QTest::keyClicks(dialog->notesEdit(), lines.at(i));
    }
    // The capitals must show in the edit as it is typed, and the draft must keep exactly the shown
    // text.
    QCOMPARE(dialog->notesEdit()->toPlainText(), shown);
    dialog->save();
    QCOMPARE(await(f.answer)->notes, std::optional<QString>(shown));
}

QTEST_MAIN(TestServiceRecordDialog)
#include "tst_service_record_dialog.moc"
