// What a screen reader hears of the announcements of a window: it reads each shown
// notification's name when it gets to it, which may be after later ones have shown. Each
// turn's texts must then still be there to read, in order, once each.

#include "ui/accessibility/announce.h"
#include "ui/accessibility/error_line.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWidget>

using namespace peld;

namespace {

// The notifications shown, in order, as they show (when the accessibility bridge tells a
// screen reader of them).
QList<QPointer<QObject>> shown;

class ShowRecorder final : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            QAccessibleInterface *face = QAccessible::queryAccessibleInterface(watched);
            if (face && face->role() == QAccessible::Notification)
                shown.append(watched);
        }
        return false;
    }
};

// Their names, read only now, as a screen reader behind the events would.
QStringList readLate()
{
    QStringList names;
    for (const QPointer<QObject> &object : std::as_const(shown)) {
        QAccessibleInterface *face = object ? QAccessible::queryAccessibleInterface(object) : nullptr;
        names.append(face ? face->text(QAccessible::Name) : QStringLiteral("<gone>"));
    }
    return names;
}

// A window with a button, a field and the field's error line under it.
struct ErrorScene {
    ErrorScene(const QString &buttonText, const QString &fieldName, const QString &fieldDescription = {})
        : button(new QPushButton(buttonText, &window)), field(new QLineEdit(&window)), line(new ErrorLine(field, &window))
    {
        field->move(0, 40);
        field->setAccessibleName(fieldName);
        if (!fieldDescription.isEmpty())
            field->setAccessibleDescription(fieldDescription);
        line->move(0, 80);
        window.resize(400, 300);
    }
    bool activate()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }

    QWidget window;
    QPushButton *button;
    QLineEdit *field;
    ErrorLine *line;
};

} // namespace

class TestAnnouncements : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void eachTurnIsHeardInOrder_data();
    void eachTurnIsHeardInOrder();
    void theNewestIsTheWindowsAnnouncer();
    void anErrorLineIsHeardOnceAndReadWithItsField_data();
    void anErrorLineIsHeardOnceAndReadWithItsField();
    void anErrorSaidAgainAtItsFieldIsNotReadWithIt();
    void aDialogsWordsAreSaidByTheWindowUnderIt();

private:
    ShowRecorder recorder_;
};

void TestAnnouncements::init()
{
    shown.clear();
    qApp->installEventFilter(&recorder_);
}

void TestAnnouncements::cleanup() { qApp->removeEventFilter(&recorder_); }

void TestAnnouncements::eachTurnIsHeardInOrder_data()
{
    // Each inner list is said in one turn of the event loop; a text starting with ">" is
    // said to follow the turn's utterance.
    QTest::addColumn<QList<QStringList>>("turns");
    QTest::addColumn<QStringList>("heard");
    QTest::newRow("one turn, one utterance")
        << QList<QStringList>{{"Required.", "Not saved - please check: Make"}}
        << QStringList{"Required. Not saved - please check: Make"};
    QTest::newRow("parts without a full stop")
        << QList<QStringList>{{"Petrol", "Engine capacity field shown below"}}
        << QStringList{"Petrol. Engine capacity field shown below"};
    QTest::newRow("the same text twice in a turn, once")
        << QList<QStringList>{{"Petrol", "Petrol"}} << QStringList{"Petrol"};
    QTest::newRow("a refused save, then the field a choice brings")
        << QList<QStringList>{{"Petrol"}, {"Not saved - please check: Make"}, {"Engine capacity field shown below"}}
        << QStringList{"Petrol", "Not saved - please check: Make", "Engine capacity field shown below"};
    QTest::newRow("the same outcome again later, again")
        << QList<QStringList>{{"Saved"}, {"Saved"}} << QStringList{"Saved", "Saved"};
    QTest::newRow("said to follow before the choice is said")
        << QList<QStringList>{{">Engine capacity field shown below", "Petrol"}}
        << QStringList{"Petrol", "Engine capacity field shown below"};
    QTest::newRow("said to follow after the choice is said")
        << QList<QStringList>{{"Petrol", ">Engine capacity field shown below"}}
        << QStringList{"Petrol", "Engine capacity field shown below"};
    QTest::newRow("said to follow, alone") << QList<QStringList>{{">Engine capacity field shown below"}}
                                           << QStringList{"Engine capacity field shown below"};
    QTest::newRow("two to follow, one utterance")
        << QList<QStringList>{{">First", "Petrol", ">Second"}} << QStringList{"Petrol", "First. Second"};
    QTest::newRow("said to follow, then a later turn")
        << QList<QStringList>{{">Engine capacity field shown below", "Petrol"}, {"Not saved - please check: Make"}}
        << QStringList{"Petrol", "Engine capacity field shown below", "Not saved - please check: Make"};
}

void TestAnnouncements::eachTurnIsHeardInOrder()
{
    QFETCH(QList<QStringList>, turns);
    QFETCH(QStringList, heard);
    QWidget window;
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (const QStringList &turn : std::as_const(turns)) {
        const qsizetype before = shown.size();
        bool now = false;
        bool after = false;
        for (const QString &text : turn) {
            if (text.startsWith(u'>')) {
                announceTextAfter(&window, text.mid(1));
                after = true;
            } else {
                announceText(&window, text);
                now = true;
            }
        }
        QTRY_COMPARE(shown.size(), before + int(now) + int(after));
    }
    QTest::qWait(50);
    QCOMPARE(readLate(), heard);
}

void TestAnnouncements::theNewestIsTheWindowsAnnouncer()
{
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    announceText(&window, QStringLiteral("First"));
    QTRY_COMPARE(shown.size(), 1);
    announceText(&window, QStringLiteral("Second"));
    QTRY_COMPARE(shown.size(), 2);
    const QList<QWidget *> named = window.findChildren<QWidget *>(QStringLiteral("announcer"));
    QCOMPARE(named.size(), 1);
    QVERIFY(named.constFirst()->isVisible());
    QCOMPARE(named.constFirst()->accessibleName(), QStringLiteral("Second"));
}

void TestAnnouncements::anErrorLineIsHeardOnceAndReadWithItsField_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("heard");      // utterances
    QTest::addColumn<bool>("atField");   // the keyboard went to the field
    QTest::newRow("said") << "say" << 1 << false;
    QTest::newRow("described as typed") << "describe" << 0 << false;
    QTest::newRow("said at the field") << "at field" << 1 << true;
}

void TestAnnouncements::anErrorLineIsHeardOnceAndReadWithItsField()
{
    QFETCH(QString, how);
    QFETCH(int, heard);
    QFETCH(bool, atField);
    ErrorScene scene(QStringLiteral("Check"), QStringLiteral("Code"), QStringLiteral("Twenty characters"));
    QVERIFY(scene.activate());
    QWidget &window = scene.window;
    QPushButton *button = scene.button;
    QLineEdit *field = scene.field;
    ErrorLine *line = scene.line;
    field->setText(QStringLiteral("ABCD"));
    QVERIFY(line->isHidden()); // nothing to say yet
    button->setFocus();
    const QString error = QStringLiteral("That is not the code.");
    const qsizetype before = shown.size();
    if (how == QLatin1String("say"))
        line->say(error);
    else if (how == QLatin1String("describe"))
        line->describe(error);
    else
        line->sayAtField(error);
    QVERIFY(line->isVisible());
    QCOMPARE(line->text(), error);
    QCOMPARE(line->accessibleDescription(), QStringLiteral("Code: problem"));
    QTest::qWait(50);
    QCOMPARE(shown.size(), before + heard);
    if (heard)
        QCOMPARE(readLate().constLast(), error);
    QCOMPARE(field->hasFocus(), atField);
    if (atField) {
        QCOMPARE(field->selectedText(), QStringLiteral("ABCD"));
        // Not read with the field as well as said, while the keyboard is there.
        QCOMPARE(field->accessibleDescription(), QStringLiteral("Twenty characters"));
        button->setFocus();
    }
    // Landing on the field later, the error comes with it, after its own description.
    QCOMPARE(field->accessibleDescription(), QStringLiteral("Twenty characters. ") + error);
    // A second try is heard again; an error put away leaves the field as it was.
    if (heard) {
        const qsizetype second = shown.size();
        line->say(error);
        QTRY_COMPARE(shown.size(), second + 1);
    }
    line->clearError();
    QVERIFY(line->isHidden());
    QCOMPARE(field->accessibleDescription(), QStringLiteral("Twenty characters"));
    // Moved to another field, the error goes with it.
    auto *other = new QLineEdit(&window);
    line->say(error);
    line->setField(other);
    QCOMPARE(field->accessibleDescription(), QStringLiteral("Twenty characters"));
    QCOMPARE(other->accessibleDescription(), error);
}

namespace {
// The field's description at the moment it takes the keyboard: what a screen reader reads
// with it as it lands.
class DescriptionAtFocus : public QObject {
public:
    QStringList seen;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn)
            seen.append(static_cast<QWidget *>(watched)->accessibleDescription());
        return false;
    }
};
} // namespace

void TestAnnouncements::anErrorSaidAgainAtItsFieldIsNotReadWithIt()
{
    ErrorScene scene(QStringLiteral("Save"), QStringLiteral("Email"));
    QVERIFY(scene.activate());
    QPushButton *button = scene.button;
    QLineEdit *field = scene.field;
    ErrorLine *line = scene.line;
    DescriptionAtFocus atFocus;
    field->installEventFilter(&atFocus);
    const QString error = QStringLiteral("Enter an email address");
    // The first refused save, then the keyboard moved on: the field is read with its error.
    button->setFocus();
    line->sayAtField(error);
    button->setFocus();
    QCOMPARE(field->accessibleDescription(), error);
    // The next refused save moves the keyboard there again: heard once, by the announcement.
    const qsizetype before = shown.size();
    line->sayAtField(error);
    QVERIFY(field->hasFocus());
    QCOMPARE(atFocus.seen, (QStringList{QString(), QString()}));
    QTRY_COMPARE(shown.size(), before + 1);
    button->setFocus();
    QCOMPARE(field->accessibleDescription(), error);
}

void TestAnnouncements::aDialogsWordsAreSaidByTheWindowUnderIt()
{
    QWidget window;
    window.resize(400, 300);
    window.show();
    auto *dialog = new QDialog(&window);
    dialog->setWindowTitle(QStringLiteral("Your recovery code"));
    auto *copy = new QPushButton(QStringLiteral("Copy"), dialog);
    dialog->show();
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    copy->setFocus();
    // A screen reader says what shows inside a dialog after the dialog's name and texts;
    // shown by the window under it, it is heard alone, at once, while the dialog is open.
    const qsizetype before = shown.size();
    announceText(copy, QStringLiteral("Copied."));
    QTRY_COMPARE(shown.size(), before + 1);
    auto *said = qobject_cast<QWidget *>(shown.constLast().data());
    QVERIFY(said);
    QCOMPARE(said->window(), &window);
    QCOMPARE(said->accessibleName(), QStringLiteral("Copied."));
    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->findChild<QWidget *>(QStringLiteral("announcer")));
    delete dialog;
}

QTEST_MAIN(TestAnnouncements)
#include "tst_announcements.moc"
