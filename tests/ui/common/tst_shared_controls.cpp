#include "support/await.h"
#include "support/fixed_clock.h"
#include "support/open_dialog.h"
#include "ui/common/confirm_dialog.h"
#include "ui/common/date_field.h"
#include "ui/common/elided_label.h"
#include "ui/common/list_row.h"
#include "ui/common/setting_dropdown.h"
#include "ui/common/setting_switch_block.h"
#include "ui/common/toggle_switch.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QAccessible>

using namespace peld;
using peld::test::await;
using peld::test::openDialog;

class TestSharedControls : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void confirmAnswers_data();
    void confirmAnswers();
    void confirmAnswersNoWhenItsCallerGoes();
    void dateFieldShowsAndClears();
    void dateFieldPicksADay();
    void switchBlock();
    void switchBlockWithoutActionIsInert();
    void dropdown();
    void aLongRowTitleEndsInAnEllipsis();
};

void TestSharedControls::confirmAnswers_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("answer");
    QTest::newRow("delete") << "delete" << true;
    QTest::newRow("cancel") << "cancel" << false;
    QTest::newRow("escape") << "escape" << false;
    QTest::newRow("closed") << "close" << false;
    // The safe answer is the default: Enter keeps the record; Delete takes Tab first.
    QTest::newRow("enter") << "enter" << false;
    QTest::newRow("tab, enter") << "tab enter" << true;
    QTest::newRow("tab, space") << "tab space" << true;
}

void TestSharedControls::confirmAnswers()
{
    QFETCH(QString, how);
    QFETCH(bool, answer);
    QWidget parent;
    parent.show();
    QFuture<bool> future = confirmDialog(&parent, QStringLiteral("Delete this <i>garage</i>?"));
    QDialog *dialog = openDialog("confirmDialog");
    QVERIFY(dialog);
    // Titled for the window list and screen readers; no heading inside.
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Confirm deletion"));
    QCOMPARE(dialog->findChildren<QLabel *>().size(), 1);
    auto *text = dialog->findChild<QLabel *>();
    QCOMPARE(text->text(), QStringLiteral("Delete this <i>garage</i>?"));
    QCOMPARE(text->textFormat(), Qt::PlainText);
    auto buttons = dialog->findChildren<QPushButton *>();
    QCOMPARE(buttons.size(), 2);
    QCOMPARE(buttons.at(0)->text(), QStringLiteral("Cancel"));
    QCOMPARE(buttons.at(1)->text(), QStringLiteral("Delete"));
    QVERIFY(!future.isFinished());

    if (how == QLatin1String("delete"))
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("accept")), Qt::LeftButton);
    else if (how == QLatin1String("cancel"))
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("cancel")), Qt::LeftButton);
    else if (how == QLatin1String("escape"))
        QTest::keyClick(dialog, Qt::Key_Escape);
    else if (how.startsWith(QLatin1String("tab")) || how == QLatin1String("enter")) {
        QTRY_COMPARE(QApplication::focusWidget(), dialog->findChild<QPushButton *>(QStringLiteral("cancel")));
        if (how.startsWith(QLatin1String("tab")))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), how.endsWith(QLatin1String("space")) ? Qt::Key_Space : Qt::Key_Return);
    } else
        dialog->close();
    QCOMPARE(await(future), answer);
}

void TestSharedControls::confirmAnswersNoWhenItsCallerGoes()
{
    auto *parent = new QWidget;
    parent->show();
    QFuture<bool> future = confirmDialog(parent, QStringLiteral("Delete?"));
    QVERIFY(openDialog("confirmDialog"));
    delete parent;
    QCOMPARE(await(future), false);
}

void TestSharedControls::dateFieldShowsAndClears()
{
    const test::FixedClock clock;
    QList<std::optional<QDate>> calls;
    DateField field(QStringLiteral("MOT due"), std::nullopt, [&](std::optional<QDate> d) { calls.append(d); }, clock);
    QCOMPARE(field.label(), QStringLiteral("MOT due"));
    QCOMPARE(field.displayText(), QStringLiteral("Not set"));

    field.setValue(QDate(2026, 3, 5));
    QCOMPARE(field.displayText(), QStringLiteral("5 Mar 2026"));
    field.show();
    QTest::mouseClick(field.endButton(), Qt::LeftButton); // the cross
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.at(0), std::optional<QDate>());
    QCOMPARE(field.displayText(), QStringLiteral("5 Mar 2026")); // until the owner passes it back
    QVERIFY(!openDialog("datePicker"));
    field.setValue(calls.at(0));
    QCOMPARE(field.displayText(), QStringLiteral("Not set"));
}

void TestSharedControls::dateFieldPicksADay()
{
    test::FixedClock clock(QDateTime(QDate(2026, 3, 14), QTime(23, 30), Qt::UTC));
    clock.setLocalToday(QDate(2026, 3, 15));
    QList<std::optional<QDate>> calls;
    DateField field(QStringLiteral("Date"), std::nullopt, [&](std::optional<QDate> d) { calls.append(d); }, clock);
    field.resize(300, 60);
    field.show();
    QVERIFY(QTest::qWaitForWindowExposed(&field));

    QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(40, 30)); // anywhere on the field
    QDialog *picker = openDialog("datePicker");
    QVERIFY(picker);
    auto *calendar = picker->findChild<QCalendarWidget *>();
    QCOMPARE(calendar->minimumDate(), QDate(1950, 1, 1));
    QCOMPARE(calendar->maximumDate(), QDate(2056, 1, 1));
    QCOMPARE(calendar->selectedDate(), QDate(2026, 3, 15));
    calendar->setSelectedDate(QDate(2027, 2, 28));
    picker->accept();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.at(0), std::optional<QDate>(QDate(2027, 2, 28)));

    // Cancelling changes nothing; with a date set the picker starts there.
    field.setValue(QDate(2020, 6, 1));
    QTest::keyClick(&field, Qt::Key_Space);
    picker = openDialog("datePicker");
    QVERIFY(picker);
    QCOMPARE(picker->findChild<QCalendarWidget *>()->selectedDate(), QDate(2020, 6, 1));
    picker->reject();
    QCOMPARE(calls.size(), 1);
}

void TestSharedControls::switchBlock()
{
    QList<bool> calls;
    SettingSwitchBlock block(QStringLiteral("fingerprint"), QStringLiteral("Title"), QStringLiteral("Says why"), false,
                             [&](bool v) { calls.append(v); });
    block.show();
    QVERIFY(QTest::qWaitForWindowExposed(&block));
    QVERIFY(block.isBlockEnabled());
    QCOMPARE(block.word()->text(), QStringLiteral("Off"));

    QTest::mouseClick(block.word(), Qt::LeftButton); // the word turns it on too
    QCOMPARE(calls, QList<bool>{true});
    QVERIFY(!block.toggle()->isOn()); // the owner decides
    block.setValue(true);
    QCOMPARE(block.word()->text(), QStringLiteral("On"));
    QTest::mouseClick(block.toggle(), Qt::LeftButton);
    QCOMPARE(calls, (QList<bool>{true, false}));
    block.toggle()->setFocus();
    QTest::keyClick(block.toggle(), Qt::Key_Space);
    QCOMPARE(calls, (QList<bool>{true, false, false}));
}

void TestSharedControls::switchBlockWithoutActionIsInert()
{
    SettingSwitchBlock block(QStringLiteral("fingerprint"), QStringLiteral("Title"), QStringLiteral("Says why"), false,
                             {});
    block.show();
    QVERIFY(QTest::qWaitForWindowExposed(&block));
    QVERIFY(!block.isBlockEnabled());
    QVERIFY(!block.toggle()->isEnabled());
    QCOMPARE(block.titleLabel()->property("role").toString(), QStringLiteral("disabledTitle"));
    QCOMPARE(block.descriptionLabel()->property("role").toString(), QStringLiteral("disabled"));

    bool called = false;
    QTest::mouseClick(block.word(), Qt::LeftButton);
    QTest::mouseClick(block.toggle(), Qt::LeftButton);
    QVERIFY(!block.toggle()->isOn());
    block.setOnChanged([&](bool) { called = true; });
    QVERIFY(block.isBlockEnabled());
    QTest::mouseClick(block.word(), Qt::LeftButton);
    QVERIFY(called);
}

void TestSharedControls::dropdown()
{
    QList<QVariant> calls;
    SettingDropdown dropdown(QVariant(), {{1, QStringLiteral("One")}, {2, QStringLiteral("Two")}},
                             [&](const QVariant &v) { calls.append(v); }, QStringLiteral("Select an option"));
    dropdown.show();
    QCOMPARE(dropdown.shownText(), QStringLiteral("Select an option"));
    QCOMPARE(dropdown.comboBox()->currentIndex(), -1);

    QComboBox *combo = dropdown.comboBox();
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down); // choose the next entry from the keyboard
    QCOMPARE(calls, QList<QVariant>{QVariant(1)});
    QCOMPARE(dropdown.shownText(), QStringLiteral("Select an option")); // until passed back
    dropdown.setValue(2);
    QCOMPARE(dropdown.shownText(), QStringLiteral("Two"));
}

void TestSharedControls::aLongRowTitleEndsInAnEllipsis()
{
    // A title of one long word, as a document's can be, in a narrow window.
    const QString title = QStringLiteral("Service_invoice_2024_main_dealer_Birmingham_reference_0123456789.pdf");
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *row = new ListRow(QStringLiteral("description"), title,
                            QStringLiteral("Invoice • 3 Mar 2026 • 1.2 MB, kept with the other papers of the car"));
    layout->addWidget(row);
    window.resize(320, 200);
    window.show();
    QTRY_COMPARE(window.width(), 320);
    QVERIFY(window.minimumSizeHint().width() <= 320);
    auto *shown = qobject_cast<ElidedLabel *>(row->titleLabel());
    QVERIFY(shown);
    QTRY_VERIFY(shown->isElided());
    QVERIFY(shown->shownText().endsWith(QChar(0x2026)));
    QCOMPARE(row->title(), title);
    QCOMPARE(shown->toolTip(), title);
    QCOMPARE(QAccessible::queryAccessibleInterface(shown)->text(QAccessible::Name), title);
    // The line under the title wraps and shows every word.
    QVERIFY(row->subtitleLabel()->wordWrap());
    QVERIFY(row->subtitleLabel()->height() > row->subtitleLabel()->fontMetrics().height());
}

QTEST_MAIN(TestSharedControls)
#include "tst_shared_controls.moc"
