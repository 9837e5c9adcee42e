/*
 * Tests the garage edit and list screens against a RecordScreenFixture holding the database,
 * repository, navigation stack, clipboard and a record of opened URLs. Edit tests cover the
 * required name, email checking, trimming optional fields to absent, the id handed back through
 * Navigator::pushForResult, a save that fails, and a rename reaching linked service records. List
 * tests cover card lines with their copy and open buttons, keyboard add and delete with
 * confirmation, where focus and the announcer go after each delete, and the empty page. The answer
 * and confirmText helpers act on whichever confirmDialog is open.
 */
#include "support/open_dialog.h"
#include "support/record_screen_fixture.h"
#include "support/shown_notice.h"
#include "ui/common/app_bar.h"
#include "ui/kit/card_list.h"
#include "ui/kit/floating_add_button.h"
#include "ui/records/garage_edit_screen.h"
#include "ui/records/garage_screen.h"
#include "ui/kit/list_scaffold.h"
#include "ui/kit/navigator.h"
#include "ui/kit/record_card.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace peld;
using namespace peld::test;

namespace {

// Sets only the name; every other field keeps the draft's default.
GarageDraft garageNamed(const QString &name)
{
    GarageDraft d;
    d.name = name;
    return d;
}

// Waits for the confirm dialog, then clicks the button whose object name is given, such as
// "accept" or "cancel".
void answer(const char *button)
{
    QDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = openDialog("confirmDialog")));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton);
}

// Does not wait and returns an empty string when no dialog is open, which suits its use inside
// QTRY_COMPARE, where it is retried.
QString confirmText()
{
    QDialog *dialog = openDialog("confirmDialog");
    return dialog ? dialog->findChild<QLabel *>()->text() : QString();
}

} // namespace

class TestGarageScreens : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void emptyAddSaysRequiredAndNothingElse();
    void emailIsChecked_data();
    void emailIsChecked();
    void savedFieldsAreTrimmedOrAbsent();
    void theSavedIdComesBackOrNothing();
    void aFailedSaveKeepsTheForm();
    void renameReachesLinkedServiceRecords();
    void listShowsCardsAndCopies();
    void listKeysAddAndDelete();
    void aDeletedGarageIsSaidAndTheKeyboardLandsBesideIt();
    void aBlankListSaysHowToStart();
};

void TestGarageScreens::emptyAddSaysRequiredAndNothingElse()
{
    RecordScreenFixture f;
    auto *screen = f.open(new GarageEditScreen(f.services(), std::nullopt));
    QCOMPARE(screen->appBar()->title(), QStringLiteral("Add garage"));
    // In add mode the save button repeats the title.
    QCOMPARE(screen->saveButton()->text(), QStringLiteral("Add garage"));
    QTRY_VERIFY(screen->nameEdit()->hasFocus());
    QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
    settle(*f.db);
    QCOMPARE(screen->form().fields().at(0)->message(), QStringLiteral("Required"));
    QCOMPARE(screen->form().fields().at(0)->label()->text(), QStringLiteral("Garage / workshop name *"));
    // A missing name alone shows no notice, only the field message.
    QCOMPARE(noticeText(screen), QString());
    QVERIFY(f.allRows(f.db->garages()).empty());
    QCOMPARE(f.stack->top(), screen);

    // Spaces only are blank too; Enter in a field saves like the button.
    QTest::keyClicks(screen->nameEdit(), QStringLiteral("   "));
    QTest::keyClick(screen->nameEdit(), Qt::Key_Return);
    settle(*f.db);
    QCOMPARE(screen->form().fields().at(0)->message(), QStringLiteral("Required"));
    QVERIFY(f.allRows(f.db->garages()).empty());
}

void TestGarageScreens::emailIsChecked_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    // A QString column cannot hold an absent value, so "-" marks that nothing was stored.
    QTest::addColumn<QString>("stored"); // "-" for absent
    QTest::newRow("blank") << "" << "" << "-";
    QTest::newRow("spaces") << "   " << "" << "-";
    QTest::newRow("good, trimmed") << " ann@example.co.uk " << "" << "ann@example.co.uk";
    // An address needs exactly one @, a dot after it and no spaces; blank or spaces-only input
    // passes and stores nothing.
    QTest::newRow("no dot after the at") << "ann@example" << "Enter an email address" << "";
    QTest::newRow("no at") << "ann.example.com" << "Enter an email address" << "";
    QTest::newRow("two ats") << "ann@x@y.com" << "Enter an email address" << "";
    QTest::newRow("space inside") << "ann @x.com" << "Enter an email address" << "";
}

void TestGarageScreens::emailIsChecked()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, stored);
    RecordScreenFixture f;
    // QPointer turns null if the screen is destroyed once it pops after a successful save.
    QPointer<GarageEditScreen> screen = f.open(new GarageEditScreen(f.services(), std::nullopt));
    screen->nameEdit()->setText(QStringLiteral("Main Street Motors"));
    screen->emailEdit()->setText(typed);
    screen->submit();
    settle(*f.db);
    // Read after settle, so a save that succeeded is already in the table.
    const std::vector<Garage> rows = f.allRows(f.db->garages());
    if (!message.isEmpty()) {
        QCOMPARE(screen->form().fields().at(2)->message(), message);
        QVERIFY(rows.empty());
        return;
    }
    QTRY_COMPARE(f.stack->top(), f.home);
    QCOMPARE(rows.size(), std::size_t(1));
    // value_or("-") maps an absent email onto the data table's marker.
    QCOMPARE(rows.front().email.value_or(QStringLiteral("-")), stored);
}

void TestGarageScreens::savedFieldsAreTrimmedOrAbsent()
{
    RecordScreenFixture f;
    auto *screen = f.open(new GarageEditScreen(f.services(), std::nullopt));
    screen->nameEdit()->setText(QStringLiteral("  Main Street Motors "));
    // Unlike the breakdown phone, this phone keeps its letters and is only trimmed.
    screen->phoneEdit()->setText(QStringLiteral(" call Bob on 0123 "));
    // Whitespace across several lines still counts as blank and is stored as absent.
    screen->addressEdit()->setPlainText(QStringLiteral("  \n "));
    screen->websiteEdit()->setText(QStringLiteral(" "));
    // Inner line breaks are kept and only the outer spaces are trimmed.
    screen->notesEdit()->setPlainText(QStringLiteral(" Opens at 8\nClosed Sundays "));
    screen->submit();
    settle(*f.db);
    const std::vector<Garage> rows = f.allRows(f.db->garages());
    QCOMPARE(rows.size(), std::size_t(1));
    QCOMPARE(rows.front().name, QStringLiteral("Main Street Motors"));
    QCOMPARE(rows.front().phone, std::optional<QString>(QStringLiteral("call Bob on 0123")));
    QCOMPARE(rows.front().address, std::optional<QString>());
    QCOMPARE(rows.front().website, std::optional<QString>());
    QCOMPARE(rows.front().email, std::optional<QString>());
    QCOMPARE(rows.front().notes, std::optional<QString>(QStringLiteral("Opens at 8\nClosed Sundays")));
}

void TestGarageScreens::theSavedIdComesBackOrNothing()
{
    RecordScreenFixture f;
    auto *adding = new GarageEditScreen(f.services(), std::nullopt);
    // The future resolves when the pushed screen leaves the stack, carrying the saved id or
    // nothing.
    QFuture<std::optional<QString>> added = Navigator::pushForResult(f.home, adding);
    adding->nameEdit()->setText(QStringLiteral("Quick Fit"));
    QTest::mouseClick(adding->saveButton(), Qt::LeftButton);
    // In add mode the future resolves to the new row's id.
    const std::optional<QString> id = await(added);
    QVERIFY(id);
    QCOMPARE(f.row(f.db->garages(), *id).name, QStringLiteral("Quick Fit"));
    QCOMPARE(f.stack->top(), f.home);

    // Editing: the same id; leaving by back, once the changes are discarded: nothing, and
    // nothing changes.
    auto *editing = new GarageEditScreen(f.services(), f.row(f.db->garages(), *id));
    QCOMPARE(editing->appBar()->title(), QStringLiteral("Edit garage"));
    QCOMPARE(editing->saveButton()->text(), QStringLiteral("Save changes"));
    QFuture<std::optional<QString>> left = Navigator::pushForResult(f.home, editing);
    editing->nameEdit()->setText(QStringLiteral("Renamed"));
    // Escape with unsaved changes asks about discarding; accepting leaves with no id and writes
    // nothing.
    QTest::keyClick(editing, Qt::Key_Escape);
    QDialog *discard = nullptr;
    QTRY_VERIFY((discard = openDialog("discardChangesDialog")));
    discard->findChild<QPushButton *>(QStringLiteral("accept"))->click();
    QCOMPARE(await(left), std::optional<QString>());
    QCOMPARE(f.row(f.db->garages(), *id).name, QStringLiteral("Quick Fit"));

    auto *again = new GarageEditScreen(f.services(), f.row(f.db->garages(), *id));
    QFuture<std::optional<QString>> saved = Navigator::pushForResult(f.home, again);
    again->nameEdit()->setText(QStringLiteral("Quick Fit Ltd"));
    again->submit();
    // Saving an edit returns the id of the existing row rather than a new one.
    QCOMPARE(await(saved), id);
    QCOMPARE(f.row(f.db->garages(), *id).name, QStringLiteral("Quick Fit Ltd"));
}

void TestGarageScreens::aFailedSaveKeepsTheForm()
{
    RecordScreenFixture f;
    const QString id = await(f.repo.saveGarage(garageNamed(QStringLiteral("Gone Soon")), std::nullopt));
    auto *screen = f.open(new GarageEditScreen(f.services(), f.row(f.db->garages(), id)));
    // Deleting the row underneath the open form makes the following save fail.
    await(f.repo.deleteGarage(id)); // on another screen, meanwhile
    screen->nameEdit()->setText(QStringLiteral("Still typed"));
    screen->submit();
    // Only the prefix is checked, because the error text after it is not fixed.
    QTRY_VERIFY(noticeText(screen).startsWith(QStringLiteral("Could not save: ")));
    QCOMPARE(f.stack->top(), screen);
    // After a failure the form stays usable: still on top, the button enabled, not saving, and the
    // typing kept.
    QVERIFY(screen->saveButton()->isEnabled());
    QVERIFY(!screen->isSaving());
    QCOMPARE(screen->nameEdit()->text(), QStringLiteral("Still typed"));
}

void TestGarageScreens::renameReachesLinkedServiceRecords()
{
    RecordScreenFixture f;
    const QString vehicle = await(f.repo.saveVehicle(vehicleDraft(QStringLiteral("Ford"), QStringLiteral("Fiesta")), {}));
    const QString garage = await(f.repo.saveGarage(garageNamed(QStringLiteral("Old Name")), std::nullopt));
    ServiceRecordDraft service;
    service.date = day(2026, 1, 5);
    // A service record holds both a copy of the garage name and the id link to it.
    service.garage = QStringLiteral("Old Name");
    service.garageId = garage;
    await(f.repo.addServiceRecord(vehicle, service));

    auto *screen = f.open(new GarageEditScreen(f.services(), f.row(f.db->garages(), garage)));
    QCOMPARE(screen->nameEdit()->text(), QStringLiteral("Old Name"));
    screen->nameEdit()->setText(QStringLiteral("New Name"));
    screen->submit();
    QTRY_COMPARE(f.stack->top(), f.home);
    // Renaming the garage rewrites the name copied into its linked service records.
    QCOMPARE(f.allRows(f.db->serviceRecords()).front().garage, std::optional<QString>(QStringLiteral("New Name")));

    // Deleting the garage leaves the records with their name and link.
    auto *list = f.open(new GarageScreen(f.services()));
    list->deleteRecord(0);
    // The confirm text warns that linked records keep the name.
    QTRY_COMPARE(confirmText(),
                 QStringLiteral("Delete New Name? Service records that used it keep the garage name."));
    answer("accept");
    settle(*f.db);
    QCOMPARE(list->scaffold()->page(), ListScaffold::Page::empty);
    const ServiceRecord kept = f.allRows(f.db->serviceRecords()).front();
    QCOMPARE(kept.garage, std::optional<QString>(QStringLiteral("New Name")));
    // Deleting the garage leaves both the name and the id on the record.
    QCOMPARE(kept.garageId, std::optional<QString>(garage));
}

void TestGarageScreens::listShowsCardsAndCopies()
{
    RecordScreenFixture f;
    GarageDraft full = garageNamed(QStringLiteral("beta Motors"));
    full.phone = QStringLiteral("01234 567890");
    full.email = QStringLiteral("desk@beta.example");
    full.address = QStringLiteral("1 High Street");
    // A website value that is not a web address gets a copy button but no open button.
    full.website = QStringLiteral("javascript:alert(1)");
    full.notes = QStringLiteral("Ask for Sam");
    await(f.repo.saveGarage(full, std::nullopt));
    await(f.repo.saveGarage(garageNamed(QStringLiteral("Alpha")), std::nullopt));
    auto *screen = f.open(new GarageScreen(f.services()));
    QCOMPARE(screen->appBar()->title(), QStringLiteral("Garages"));
    QCOMPARE(screen->addButton()->toolTip(), QStringLiteral("Add garage"));
    QCOMPARE(screen->scaffold()->page(), ListScaffold::Page::body);
    QCOMPARE(screen->cards()->count(), 2);

    // Cards are ordered by name, so Alpha comes first even though it was saved second.
    RecordCard *alpha = screen->card(0);
    QCOMPARE(alpha->title(), QStringLiteral("Alpha"));
    QVERIFY(alpha->lines().isEmpty());
    RecordCard *beta = screen->card(1);
    QCOMPARE(beta->lines(), (QStringList{"01234 567890", "desk@beta.example", "1 High Street", "javascript:alert(1)",
                                         "Ask for Sam"}));
    // Phone, email and website get copy buttons; the address and notes do not.
    QVERIFY(beta->copyButton(0) && beta->copyButton(1) && !beta->copyButton(2) && beta->copyButton(3));
    QVERIFY(!beta->copyButton(4));
    QVERIFY(!beta->openButton(3)); // not a web address we open

    QTest::mouseClick(beta->copyButton(0), Qt::LeftButton);
    QCOMPARE(f.clipboard.texts, QStringList{"01234 567890"});
    QTRY_COMPARE(noticeText(screen), QStringLiteral("Copied 01234 567890"));

    QVERIFY(beta->openButton(1));
    QTest::mouseClick(beta->openButton(1), Qt::LeftButton);
    // Opening the email hands a mailto URL to the fixture, which records it instead of launching
    // anything.
    QCOMPARE(f.opened, QList<QUrl>{QUrl(QStringLiteral("mailto:desk@beta.example"))});

    // A click on a card opens it for editing.
    QTest::mouseClick(alpha, Qt::LeftButton);
    auto *edit = f.top<GarageEditScreen>();
    QVERIFY(edit);
    QCOMPARE(edit->nameEdit()->text(), QStringLiteral("Alpha"));
    // Every screen starts in its first field, an edit screen too.
    QTRY_VERIFY(edit->nameEdit()->hasFocus());
}

void TestGarageScreens::listKeysAddAndDelete()
{
    RecordScreenFixture f;
    await(f.repo.saveGarage(garageNamed(QStringLiteral("Keep")), std::nullopt));
    auto *screen = f.open(new GarageScreen(f.services()));
    // The standard New shortcut opens the add screen.
    QTest::keySequence(screen, QKeySequence::New);
    QTRY_VERIFY(f.top<GarageEditScreen>());
    QCOMPARE(f.top<GarageEditScreen>()->appBar()->title(), QStringLiteral("Add garage"));
    // With nothing typed, going back needs no discard dialog.
    f.stack->goBack();
    QTRY_COMPARE(f.stack->top(), screen);

    screen->card(0)->setFocus();
    // Delete on the focused card asks for confirmation first.
    QTest::keyClick(screen->card(0), Qt::Key_Delete);
    answer("cancel");
    settle(*f.db);
    // Cancelling leaves deletedAt unset.
    QCOMPARE(f.allRows(f.db->garages()).front().deletedAt, std::optional<QDateTime>());
    QTest::keyClick(screen->card(0), Qt::Key_Delete);
    answer("accept");
    settle(*f.db);
    // Accepting stamps deletedAt but keeps the row in the table, while the list hides it.
    QVERIFY(f.allRows(f.db->garages()).front().deletedAt);
    QCOMPARE(screen->scaffold()->page(), ListScaffold::Page::empty);
}

void TestGarageScreens::aDeletedGarageIsSaidAndTheKeyboardLandsBesideIt()
{
    RecordScreenFixture f;
    for (const char *name : {"Alpha Motors", "Beta Tyres", "Gamma Garage"})
        await(f.repo.saveGarage(garageNamed(QString::fromLatin1(name)), std::nullopt));
    // The window has to be active, or the focus checks below cannot hold.
    f.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    auto *screen = f.open(new GarageScreen(f.services()));
    // Reads what the announcer widget currently says through its accessible name, or an empty
    // string when it is missing.
    const auto said = [&f] {
        QWidget *announcer = f.window.findChild<QWidget *>(QStringLiteral("announcer"));
        return announcer ? announcer->accessibleName() : QString();
    };
    // Title of the card that holds focus, or an empty string when focus is elsewhere.
    const auto focusedName = [] {
        auto *card = qobject_cast<RecordCard *>(QApplication::focusWidget());
        return card ? card->title() : QString();
    };
    // The middle one: the keyboard goes to the one after it, and the deletion is said.
    screen->card(1)->setFocus();
    QTest::keyClick(screen->card(1), Qt::Key_Delete);
    answer("accept");
    settle(*f.db);
    QTRY_COMPARE(screen->cards()->count(), 2);
    QTRY_COMPARE(focusedName(), QStringLiteral("Gamma Garage"));
    QTRY_VERIFY2(said().contains(QStringLiteral("Beta Tyres")) && said().endsWith(QStringLiteral(" deleted.")),
                 qPrintable(said()));
    // The last one: to the one before it.
    QTest::keyClick(screen->card(1), Qt::Key_Delete);
    answer("accept");
    settle(*f.db);
    QTRY_COMPARE(focusedName(), QStringLiteral("Alpha Motors"));
    QTRY_VERIFY2(said().contains(QStringLiteral("Gamma Garage")), qPrintable(said()));
    // None left: to the add button.
    QTest::keyClick(screen->card(0), Qt::Key_Delete);
    answer("accept");
    settle(*f.db);
    QTRY_VERIFY(screen->addButton()->hasFocus());
    QTRY_VERIFY2(said().contains(QStringLiteral("Alpha Motors")), qPrintable(said()));
}

void TestGarageScreens::aBlankListSaysHowToStart()
{
    RecordScreenFixture f;
    auto *screen = new GarageScreen(f.services());
    // Pushed directly rather than through f.open, so the loading page can be seen before the data
    // arrives.
    f.stack->push(screen);
    QCOMPARE(screen->scaffold()->page(), ListScaffold::Page::loading);
    settle(*f.db);
    QCOMPARE(screen->scaffold()->page(), ListScaffold::Page::empty);
    QCOMPARE(screen->scaffold()->emptyLabel()->text(),
             QStringLiteral("No garages recorded yet. Add the garages and workshops you use with the + button. You "
                            "can then pick them when adding a service record."));
    // Shown whole: wrapped in the page's width, as tall as its lines.
    QLabel *empty = screen->scaffold()->emptyLabel();
    // Runs pending layout requests so the label has its real size before it is measured.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QTRY_VERIFY(empty->isVisible());
    // A height of at least heightForWidth means the wrapped text is not cut off.
    QTRY_VERIFY2(empty->height() >= empty->heightForWidth(empty->width()),
                 qPrintable(QStringLiteral("%1 high at %2 wide, needs %3")
                                .arg(empty->height())
                                .arg(empty->width())
                                .arg(empty->heightForWidth(empty->width()))));
    // Checks that the label wraps across the page's width rather than in a narrow column.
    QVERIFY(empty->width() > 300);
}

QTEST_MAIN(TestGarageScreens)
#include "tst_garage_screens.moc"
