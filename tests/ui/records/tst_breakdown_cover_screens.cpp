/*
 * Tests the breakdown cover edit and list screens against a RecordScreenFixture, which supplies
 * the database, repository, clock, preferences, clipboard and navigation stack. The helpers build
 * drafts, find service type chips by accessible name, and fill the provider, membership, phone and
 * renewal date while leaving the types unchosen, so each test varies only what it checks. Edit
 * tests drive the form through Save or submit(), settle the database, and then read field
 * messages, the notice, focus and stored rows. List tests first seed rows through the repository
 * and then open the list screen to read its cards.
 */
#include "ui/accessibility/error_line.h"
#include "support/open_dialog.h"
#include "support/record_screen_fixture.h"
#include "support/shown_notice.h"
#include "ui/accessibility/announce.h"
#include "ui/common/app_bar.h"
#include "ui/common/date_field.h"
#include "ui/common/due_shade.h"
#include "ui/common/status_colour.h"
#include "ui/common/theme.h"
#include "ui/records/breakdown_cover_edit_screen.h"
#include "ui/records/breakdown_cover_screen.h"
#include "ui/kit/card_list.h"
#include "ui/kit/floating_add_button.h"
#include "ui/kit/list_scaffold.h"
#include "ui/kit/record_card.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace peld;
using namespace peld::test;

namespace {

// Membership number and phone are fixed, so list tests differ only in provider, renewal and types,
// which default to the single "Home start".
BreakdownDraft coverDraft(const QString &provider, const QDateTime &renewal, const QString &types = QStringLiteral("Home start"))
{
    BreakdownDraft d;
    d.provider = provider;
    d.membershipNumber = QStringLiteral("M-1");
    d.serviceTypes = types;
    d.renewalDate = renewal;
    d.emergencyPhone = QStringLiteral("0800 887 766");
    return d;
}

// Matches on accessible name rather than button text and returns nullptr when no chip matches, so
// callers that click the result assume the type is shown.
QPushButton *chip(BreakdownCoverEditScreen *screen, const QString &type)
{
    for (QPushButton *button : screen->chips()) {
        if (button->accessibleName() == type)
            return button;
    }
    return nullptr;
}

// Names come back in chip order, not click order, which is what the reopen checks compare against.
QStringList chosen(BreakdownCoverEditScreen *screen)
{
    QStringList texts;
    for (QPushButton *button : screen->chips()) {
        if (button->isChecked())
            texts.append(button->accessibleName());
    }
    return texts;
}

// Padding spaces let saves show trimming, and the phone goes in as keystrokes so it passes through
// the edit's own input handling.
void fill(BreakdownCoverEditScreen *screen)
{
    screen->providerEdit()->setText(QStringLiteral(" Green Flag "));
    screen->memberEdit()->setText(QStringLiteral("GF123 "));
    QTest::keyClicks(screen->phoneEdit(), QStringLiteral(" 0800 (051) 0636 "));
    // Emitting changed directly stands in for a pick from the date field, here 1 Oct 2026.
    Q_EMIT screen->renewalField()->changed(QDate(2026, 10, 1));
}

} // namespace

// Each slot builds its own fixture, so no database or screen state carries from one test to the
// next.
class TestBreakdownCoverScreens : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void emptySaveShowsEveryMessage();
    void typesSavedInTableOrder();
    void aMissingDateTakesTheKeyboard();
    void deselectingTheOnlyTypeRefuses();
    void phone_data();
    void phone();
    void unknownTypesAreKept();
    void listOrderAndRenewalColour();
    void copyAndDelete();
};

void TestBreakdownCoverScreens::emptySaveShowsEveryMessage()
{
    RecordScreenFixture f;
    // Passing std::nullopt as the record opens the screen in add mode, as the "Add" title
    // confirms.
    auto *screen = f.open(new BreakdownCoverEditScreen(f.services(), std::nullopt));
    QCOMPARE(screen->appBar()->title(), QStringLiteral("Add breakdown cover"));
    // QTRY_VERIFY polls, because focus can reach the first field after the screen is shown.
    QTRY_VERIFY(screen->providerEdit()->hasFocus());
    QTest::mouseClick(screen->saveButton(), Qt::LeftButton);
    // Waits for any database work, so the empty-table check below cannot pass early.
    settle(*f.db);
    const QList<FormField *> fields = screen->form().fields();
    // form().fields() holds the text fields only: index 2 is the emergency number, as the phone
    // test also reads, while types and date report through their own accessors.
    QCOMPARE(fields.at(0)->message(), QStringLiteral("Required"));
    QCOMPARE(fields.at(1)->message(), QStringLiteral("Required"));
    QCOMPARE(fields.at(2)->message(), QStringLiteral("Required"));
    QCOMPARE(screen->typesProblemShown(), QStringLiteral("Choose at least one"));
    QCOMPARE(screen->dateProblemShown(), QStringLiteral("Required"));
    // The notice names them, in the form's order.
    QCOMPARE(noticeText(screen), QStringLiteral("Not saved - please check: Service provider, Membership number, "
                                                "Service type, Renewal date, Breakdown emergency contact number"));
    QVERIFY(f.allRows(f.db->breakdownCovers()).empty());
    // The keyboard stays on the first problem up the form.
    QVERIFY(screen->providerEdit()->hasFocus());
    // No announcement is made here because focus went to the provider field; compare the single
    // announcement when the date is the only problem.
    QCOMPARE(announcementsOf(screen->findChild<QLabel *>("renewalProblem")), 0);
    // Each line is tied to its field: heard with it as the keyboard gets there.
    const auto *renewalProblem = static_cast<ErrorLine *>(screen->findChild<QLabel *>("renewalProblem"));
    // The error line keeps a pointer to the widget it belongs to, which is what lets it be heard
    // together with that field.
    QCOMPARE(renewalProblem->field(), static_cast<QWidget *>(screen->renewalField()));
    QWidget *firstChip = screen->findChild<QPushButton *>(QStringLiteral("serviceTypeChip"));
    // The types problem is carried in the chips' accessible description rather than in a separate
    // focusable line.
    QVERIFY(firstChip->accessibleDescription().contains(QStringLiteral("Choose at least one")));

    // Choosing the date hides its line until the next Save.
    Q_EMIT screen->renewalField()->changed(QDate(2026, 10, 1));
    QCOMPARE(screen->dateProblemShown(), QString());
}

// Service types are saved in the chips' order, not the order of clicks, and survive a reopen.
void TestBreakdownCoverScreens::typesSavedInTableOrder()
{
    RecordScreenFixture f;
    auto *screen = f.open(new BreakdownCoverEditScreen(f.services(), std::nullopt));
    // Six chips appear when the record has no types outside the table.
    QCOMPARE(screen->chips().size(), 6);
    fill(screen);
    // "Other" is clicked before "Roadside breakdown", yet the saved string lists Roadside first.
    chip(screen, QStringLiteral("Other"))->click();
    chip(screen, QStringLiteral("Roadside breakdown"))->click();
    screen->submit();
    // QTRY waits for the edit screen to pop back to home once the save completes.
    QTRY_COMPARE(f.stack->top(), f.home);
    const BreakdownCover saved = f.allRows(f.db->breakdownCovers()).front();
    QCOMPARE(saved.serviceTypes, QStringLiteral("Roadside breakdown, Other"));
    // Provider, membership and phone come back trimmed of the padding that fill typed.
    QCOMPARE(saved.provider, QStringLiteral("Green Flag"));
    QCOMPARE(saved.membershipNumber, QStringLiteral("GF123"));
    QCOMPARE(saved.emergencyPhone, QStringLiteral("0800 (051) 0636"));
    QCOMPARE(saved.renewalDate, day(2026, 10, 1));

    // Passing the saved record gives edit mode and restores the checked chips and the date.
    auto *reopened = f.open(new BreakdownCoverEditScreen(f.services(), saved));
    QCOMPARE(reopened->appBar()->title(), QStringLiteral("Edit breakdown cover"));
    QCOMPARE(chosen(reopened), (QStringList{"Roadside breakdown", "Other"}));
    QCOMPARE(reopened->renewalField()->value(), std::optional<QDate>(QDate(2026, 10, 1)));
}

void TestBreakdownCoverScreens::aMissingDateTakesTheKeyboard()
{
    RecordScreenFixture f;
    auto *screen = f.open(new BreakdownCoverEditScreen(f.services(), std::nullopt));
    fill(screen);
    chip(screen, QStringLiteral("Home start"))->click();
    // Clears the date that fill set, so the date is the only problem left.
    Q_EMIT screen->renewalField()->changed(std::nullopt);
    // Waits for the opening focus to land first, so the check after submit shows a real move.
    QTRY_VERIFY(screen->providerEdit()->hasFocus());
    screen->submit();
    settle(*f.db);
    QVERIFY(f.allRows(f.db->breakdownCovers()).empty());
    // With the date as the sole problem, the keyboard goes to it and its line is announced exactly
    // once.
    QVERIFY(screen->renewalField()->hasFocus());
    QCOMPARE(announcementsOf(screen->findChild<QLabel *>("renewalProblem")), 1);
}

void TestBreakdownCoverScreens::deselectingTheOnlyTypeRefuses()
{
    RecordScreenFixture f;
    auto *screen = f.open(new BreakdownCoverEditScreen(f.services(), std::nullopt));
    fill(screen);
    chip(screen, QStringLiteral("Home start"))->click();
    // A second click unchecks the chip, leaving no types chosen.
    chip(screen, QStringLiteral("Home start"))->click();
    screen->submit();
    settle(*f.db);
    QCOMPARE(screen->typesProblemShown(), QStringLiteral("Choose at least one"));
    QVERIFY(f.allRows(f.db->breakdownCovers()).empty());
    chip(screen, QStringLiteral("European cover"))->click();
    // Checking any chip clears the types message straight away, without waiting for another save.
    QCOMPARE(screen->typesProblemShown(), QString());
}

void TestBreakdownCoverScreens::phone_data()
{
    // Columns: what is typed into the phone field, the expected message on field 2 (empty means
    // accepted), and the stored value after a save.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("stored");
    // Four digits are rejected while five pass; letters are dropped, the rest is trimmed, and
    // letters alone count as blank.
    QTest::newRow("four digits") << "12 34" << "Enter a phone number" << "";
    QTest::newRow("five digits in brackets") << " (01) 234 " << "" << "(01) 234";
    QTest::newRow("letters dropped") << "call 0800 123" << "" << "0800 123";
    QTest::newRow("only letters") << "help" << "Required" << "";
}

void TestBreakdownCoverScreens::phone()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, stored);
    RecordScreenFixture f;
    auto *screen = f.open(new BreakdownCoverEditScreen(f.services(), std::nullopt));
    fill(screen);
    chip(screen, QStringLiteral("Home start"))->click();
    // Cleared first, because fill has already typed a valid number.
    screen->phoneEdit()->clear();
    QTest::keyClicks(screen->phoneEdit(), typed);
    screen->submit();
    settle(*f.db);
    // An expected message means the save was refused: check the message and the empty table, then
    // stop.
    if (!message.isEmpty()) {
        QCOMPARE(screen->form().fields().at(2)->message(), message);
        QVERIFY(f.allRows(f.db->breakdownCovers()).empty());
        return;
    }
    QTRY_COMPARE(f.stack->top(), f.home);
    QCOMPARE(f.allRows(f.db->breakdownCovers()).front().emergencyPhone, stored);
}

void TestBreakdownCoverScreens::unknownTypesAreKept()
{
    RecordScreenFixture f;
    // The stored types include one outside the table, an empty item and a duplicate.
    await(f.repo.saveBreakdownCover(coverDraft("RAC", day(2026, 6, 1), "Roadside, , Home start, Roadside"),
                                    std::nullopt));
    const BreakdownCover stored = f.allRows(f.db->breakdownCovers()).front();
    auto *screen = f.open(new BreakdownCoverEditScreen(f.services(), stored));
    // Seven chips: the six table types plus one for the kept "Roadside"; the blank item and the
    // duplicate add none.
    QCOMPARE(screen->chips().size(), 7);
    QCOMPARE(chosen(screen), (QStringList{"Home start", "Roadside"}));
    // The kept chip carries a tooltip, while table chips are not checked for one.
    QVERIFY(!chip(screen, QStringLiteral("Roadside"))->toolTip().isEmpty());
    chip(screen, QStringLiteral("European cover"))->click();
    screen->submit();
    QTRY_COMPARE(f.stack->top(), f.home);
    // Table types come first in table order, then kept types, with the blank item and the
    // duplicate gone.
    QCOMPARE(f.allRows(f.db->breakdownCovers()).front().serviceTypes,
             QStringLiteral("Home start, European cover, Roadside"));

    // Deselected, a kept type goes.
    auto *again = f.open(new BreakdownCoverEditScreen(f.services(), f.allRows(f.db->breakdownCovers()).front()));
    // Unchecking the kept chip drops it on save, and its chip is no longer needed.
    chip(again, QStringLiteral("Roadside"))->click();
    again->submit();
    QTRY_COMPARE(f.stack->top(), f.home);
    QCOMPARE(f.allRows(f.db->breakdownCovers()).front().serviceTypes, QStringLiteral("Home start, European cover"));
}

void TestBreakdownCoverScreens::listOrderAndRenewalColour()
{
    RecordScreenFixture f;
    // Fixing both the UTC clock and local today makes the day counts below exact.
    f.clock.set(QDateTime(QDate(2026, 3, 14), QTime(12, 0), Qt::UTC));
    f.clock.setLocalToday(QDate(2026, 3, 14));
    // Saved out of order; the list shows them by renewal date, earliest first.
    await(f.repo.saveBreakdownCover(coverDraft("Later", day(2026, 9, 1)), std::nullopt));
    await(f.repo.saveBreakdownCover(coverDraft("Soon", day(2026, 3, 24)), std::nullopt));
    await(f.repo.saveBreakdownCover(coverDraft("Lapsed", day(2026, 3, 13)), std::nullopt));
    auto *screen = f.open(new BreakdownCoverScreen(f.services(), {}));
    QCOMPARE(screen->appBar()->title(), QStringLiteral("Breakdown"));
    QCOMPARE(screen->addButton()->toolTip(), QStringLiteral("Add breakdown cover"));
    QCOMPARE(screen->cards()->count(), 3);
    // Worked counts from 14 Mar: 13 Mar is 1 day before; 24 Mar is 10 days after; 1 Sep is
    // 17+30+31+30+31+31+1 = 171 days after.
    const QStringList expected{"Renewal: 13 Mar 2026 (overdue by 1 day)", "Renewal: 24 Mar 2026 (due in 10 days)",
                               "Renewal: 1 Sep 2026 (due in 171 days)"};
    // In the due shades every screen uses.
    const QList<std::optional<QColor>> tones{dueShade(DueColour::red, Theme::current()),
                                             dueShade(DueColour::orange, Theme::current()), std::nullopt};
    for (int row = 0; row < 3; ++row) {
        RecordCard *card = screen->card(row);
        QCOMPARE(card->lines().at(2), expected.at(row));
        auto *renewal = card->findChild<QLabel *>(QStringLiteral("renewal"));
        QVERIFY(renewal);
        const QString colour = tones.at(row) ? tones.at(row)->name() : QString();
        // The renewal line is bold exactly when it is coloured.
        QCOMPARE(renewal->styleSheet().contains(QStringLiteral("font-weight: 600")), tones.at(row).has_value());
        if (tones.at(row))
            QVERIFY(renewal->styleSheet().contains(colour));
    }
    // The owner's shorter lead time leaves the 10-day renewal uncoloured.
    f.preferences.leadTimes.set(ReminderType::insurance, 7);
    auto *shorter = f.open(new BreakdownCoverScreen(f.services(), {}));
    // card(1) is still the renewal due in 10 days, now with no style at all.
    QCOMPARE(shorter->card(1)->findChild<QLabel *>(QStringLiteral("renewal"))->styleSheet(), QString());
}

void TestBreakdownCoverScreens::copyAndDelete()
{
    RecordScreenFixture f;
    await(f.repo.saveBreakdownCover(coverDraft("AA", day(2026, 9, 1), "Roadside breakdown, Home start"),
                                    std::nullopt));
    auto *screen = f.open(new BreakdownCoverScreen(f.services(), {}));
    RecordCard *card = screen->card(0);
    // Card lines hold types, membership, renewal and emergency number in that order.
    QCOMPARE(card->lines().at(0), QStringLiteral("Roadside breakdown, Home start"));
    QCOMPARE(card->lines().at(1), QStringLiteral("Membership number: M-1"));
    QCOMPARE(card->lines().at(3), QStringLiteral("Emergency number: 0800 887 766"));
    // Heard as a summary: provider, what it covers, the renewal.
    QString heard = card->accessibleName();
    // Two marker characters wrap parts of the name; removing them makes the comparison rest on the
    // visible text.
    heard.remove(QChar(0x2068)).remove(QChar(0x2069));
    QCOMPARE(heard, QStringLiteral("AA, Roadside breakdown, Home start, ") + card->lines().at(2));
    // Copy buttons are indexed by card line, so 3 is the emergency number.
    QCOMPARE(card->copyButton(3)->toolTip(), QStringLiteral("Copy number"));
    QTest::mouseClick(card->copyButton(3), Qt::LeftButton);
    // The fixture clipboard records each copied text in order.
    QCOMPARE(f.clipboard.texts, QStringList{"0800 887 766"});
    QTRY_COMPARE(noticeText(screen), QStringLiteral("Copied 0800 887 766"));

    // Deleting goes through a confirmation dialog and nothing is removed until it is accepted.
    screen->deleteRecord(0);
    QDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = openDialog("confirmDialog")));
    QCOMPARE(dialog->findChild<QLabel *>()->text(), QStringLiteral("Delete AA membership M-1?"));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("accept")), Qt::LeftButton);
    settle(*f.db);
    // With the only record gone, the scaffold changes to its empty page.
    QCOMPARE(screen->scaffold()->page(), ListScaffold::Page::empty);
    QCOMPARE(screen->scaffold()->emptyLabel()->text(),
             QStringLiteral("No breakdown cover recorded yet. Add AA, RAC, Green Flag etc. with the + button."));
}

QTEST_MAIN(TestBreakdownCoverScreens)
#include "tst_breakdown_cover_screens.moc"
