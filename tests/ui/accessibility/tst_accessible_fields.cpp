/*
 * Checks what a screen reader gets from a line edit through Qt's accessibility interfaces, once
 * exposeAccessibleWidgets has run. It covers role, value, line and run-by-run reading, read-only
 * and editable state, password masking, caret, selection, label, character boxes and placeholder.
 * Each test shows a real widget and waits for it to be exposed. It then queries the widget's
 * QAccessibleInterface and compares the answers with the widget's own state, both ways where the
 * interface can write.
 */
#include "ui/accessibility/accessible_widgets.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace peld;

namespace {

// The text a screen reader that joins the attribute runs (to find the text's language)
// reads between `start` and `end`, as Orca does it: from run to run, each at least one
// character on.
QString joinedRuns(QAccessibleTextInterface *text, int start, int end)
{
    // reach holds the furthest run end seen; starting it at start means that, where no run reaches
    // past start, the text returned is empty.
    int reach = start;
    for (int offset = start; offset < end;) {
        int runStart = -1;
        int runEnd = -1;
        text->attributes(offset, &runStart, &runEnd);
        reach = std::max(reach, runEnd);
        // The offset + 1 floor keeps the loop moving when a run ends at or before offset (for
        // example, runEnd left at -1), so it ends after at most end - start steps.
        offset = std::max(runEnd, offset + 1);
    }
    // Clamped to end, so a run reaching past the range adds nothing; for "logbook" with one run
    // 0..7 this returns text(0, 7).
    return text->text(start, std::min(reach, end));
}

} // namespace

class TestAccessibleFields : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the first test, so every test queries its interfaces after
    // exposeAccessibleWidgets.
    void initTestCase() { exposeAccessibleWidgets(); }
    void aFieldIsReadWhole_data();
    void aFieldIsReadWhole();
    void aHiddenFieldHandsOutNoText();
    void aFieldTellsItsCaretSelectionAndLabel();
};

void TestAccessibleFields::aFieldIsReadWhole_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("typed") << QStringLiteral("logbook") << false;
    QTest::newRow("read only, as a picked make") << QStringLiteral("Ford") << true;
    QTest::newRow("one character") << QStringLiteral("A") << false;
    // An Arabic row checks that a right-to-left text is also read whole.
    QTest::newRow("right to left") << QStringLiteral("مرسيدس") << false;
}

void TestAccessibleFields::aFieldIsReadWhole()
{
    QFETCH(QString, text);
    QFETCH(bool, readOnly);
    QLineEdit field(text);
    field.setReadOnly(readOnly);
    field.show();
    QVERIFY(QTest::qWaitForWindowExposed(&field));
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(&field);
    QAccessibleTextInterface *shown = face->textInterface();
    QVERIFY(shown);
    QCOMPARE(face->role(), QAccessible::EditableText);
    QCOMPARE(face->text(QAccessible::Value), text);
    QCOMPARE(shown->characterCount(), int(text.size()));
    // The line the caret is on, at the end of the text, as read when the field is entered.
    int start = -1;
    int end = -1;
    // Offset size - 1 is the last character, 6 for "logbook"; start and end come back as the
    // line's bounds, which joinedRuns must then read in full.
    const QString line = shown->textAtOffset(int(text.size()) - 1, QAccessible::LineBoundary, &start, &end);
    QCOMPARE(line, text);
    QCOMPARE(joinedRuns(shown, start, end), text);
    QCOMPARE(face->state().readOnly, readOnly);
    QVERIFY(face->state().editable);
    QCOMPARE(face->editableTextInterface() != nullptr, true);
    // Edits through the bus reach the field unless it is read only.
    face->editableTextInterface()->insertText(0, QStringLiteral("x"));
    // insertText at 0 prepends, so "logbook" becomes "xlogbook", while a read-only field keeps its
    // text.
    QCOMPARE(field.text(), readOnly ? text : QStringLiteral("x") + text);
}

void TestAccessibleFields::aHiddenFieldHandsOutNoText()
{
    QLineEdit field(QStringLiteral("Quokka lantern"));
    field.setEchoMode(QLineEdit::Password);
    field.show();
    QVERIFY(QTest::qWaitForWindowExposed(&field));
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(&field);
    QAccessibleTextInterface *shown = face->textInterface();
    QVERIFY(face->state().passwordEdit);
    // The value is one '*' per character, 14 for "Quokka lantern", while each text call below
    // returns empty.
    QCOMPARE(face->text(QAccessible::Value), QString(14, QLatin1Char('*')));
    QCOMPARE(shown->text(0, shown->characterCount()), QString());
    int start = 0;
    int end = 0;
    QCOMPARE(shown->textAtOffset(0, QAccessible::LineBoundary, &start, &end), QString());
    // start is set to -1, so no line bounds are given for the hidden text.
    QCOMPARE(start, -1);
    QCOMPARE(shown->textAfterOffset(0, QAccessible::WordBoundary, &start, &end), QString());
    QCOMPARE(shown->textBeforeOffset(14, QAccessible::WordBoundary, &start, &end), QString());
    QCOMPARE(joinedRuns(shown, 0, shown->characterCount()), QString());
}

void TestAccessibleFields::aFieldTellsItsCaretSelectionAndLabel()
{
    QWidget form;
    auto *label = new QLabel(QStringLiteral("Model"));
    auto *field = new QLineEdit(QStringLiteral("Walkabout"));
    field->setPlaceholderText(QStringLiteral("e.g. Fiesta"));
    label->setBuddy(field);
    auto *column = new QVBoxLayout(&form);
    column->addWidget(label);
    column->addWidget(field);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(field);
    QAccessibleTextInterface *shown = face->textInterface();
    // The name comes from the buddy label, since none is set on the field.
    QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Model"));
    QCOMPARE(face->relations(QAccessible::Label).size(), 1);

    field->setSelection(1, 3);
    int start = -1;
    int end = -1;
    QCOMPARE(shown->selectionCount(), 1);
    shown->selection(0, &start, &end);
    // The widget's setSelection takes a start and a length, so (1, 3) is offsets 1 to 4, with the
    // caret at its end.
    QCOMPARE(std::pair(start, end), std::pair(1, 4));
    QCOMPARE(shown->cursorPosition(), 4);
    // Here the arguments are selection index 0, start 0 and end 4, selecting "Walk".
    shown->setSelection(0, 0, 4);
    QCOMPARE(field->selectedText(), QStringLiteral("Walk"));
    shown->removeSelection(0);
    QCOMPARE(shown->selectionCount(), 0);
    shown->setCursorPosition(2);
    QCOMPARE(field->cursorPosition(), 2);
    // -2 stands for the caret.
    QCOMPARE(shown->textAtOffset(-2, QAccessible::WordBoundary, &start, &end), QStringLiteral("Walkabout"));
    // A character's box lies inside the field, later characters further along.
    const QRect first = shown->characterRect(0);
    const QRect fifth = shown->characterRect(4);
    // Built in global coordinates because characterRect answers in screen coordinates.
    const QRect inside(field->mapToGlobal(QPoint(0, 0)), field->size());
    QVERIFY2(inside.contains(first) && inside.contains(fifth), qPrintable(QStringLiteral("%1,%2 in %3,%4")
                                                                            .arg(first.x())
                                                                            .arg(fifth.x())
                                                                            .arg(inside.x())
                                                                            .arg(inside.right())));
    QVERIFY(fifth.x() > first.x());
    // The centre of the fifth character's box maps back to offset 4.
    QCOMPARE(shown->offsetAtPoint(fifth.center()), 4);

    field->clear();
    // With the text cleared, the placeholder is given as the description and the count drops to 0.
    QCOMPARE(face->text(QAccessible::Description), QStringLiteral("e.g. Fiesta"));
    QCOMPARE(shown->characterCount(), 0);
}

QTEST_MAIN(TestAccessibleFields)
#include "tst_accessible_fields.moc"
