// What the application's filter lets through to the accessibility bus: each event in,
// passed on, dropped, or held (until the control's focus is told, the turn ends, or a
// drop-down's changes stop), recorded as Qt's own accessibility tests record them.
#include "ui/accessibility/accessible_event_filter.h"
#include "ui/accessibility/accessible_events.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMetaEnum>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace peld;

namespace {

// An event as a screen reader would take it: its type, the control's name, and what it
// carries ("@" a caret, "[" a selection, "=" a value, ":" a cell).
QString toldOf(const QAccessibleEvent *event)
{
    QString told = QString::fromLatin1(QMetaEnum::fromType<QAccessible::Event>().valueToKey(event->type()));
    told += u' ' + (event->object() ? event->object()->objectName() : QStringLiteral("?"));
    switch (event->type()) {
    case QAccessible::TextCaretMoved:
        told += QStringLiteral(" @%1").arg(static_cast<const QAccessibleTextCursorEvent *>(event)->cursorPosition());
        break;
    case QAccessible::TextSelectionChanged: {
        const auto *selection = static_cast<const QAccessibleTextSelectionEvent *>(event);
        told += QStringLiteral(" [%1,%2) @%3")
                    .arg(selection->selectionStart())
                    .arg(selection->selectionEnd())
                    .arg(selection->cursorPosition());
        break;
    }
    case QAccessible::ValueChanged:
        told += u'=' + static_cast<const QAccessibleValueChangeEvent *>(event)->value().toString();
        break;
    default:
        if (event->child() >= 0)
            told += QStringLiteral(":%1").arg(event->child());
        break;
    }
    return told;
}

// What reached Qt's handler through the application's filter.
QStringList toQt;
void recordForQt(QAccessibleEvent *event) { toQt.append(toldOf(event)); }

// A window of the controls the rules tell apart.
struct Scene {
    QWidget window;
    QLineEdit *field = new QLineEdit(QStringLiteral("Ford"));
    QLineEdit *secret = new QLineEdit(QStringLiteral("hunter22"));
    // Filled from a dialog, never typed in.
    QLineEdit *picked = new QLineEdit(QStringLiteral("Volvo"));
    QPushButton *other = new QPushButton(QStringLiteral("Other"));
    QTableWidget *table = new QTableWidget(3, 3);
    QComboBox *choice = new QComboBox;
    QComboBox *editable = new QComboBox;
    // A screen being built, never shown.
    QWidget building;
    QLineEdit *unshown = nullptr;

    Scene()
    {
        auto *layout = new QVBoxLayout(&window);
        field->setObjectName(QStringLiteral("field"));
        secret->setObjectName(QStringLiteral("secret"));
        secret->setEchoMode(QLineEdit::Password);
        picked->setObjectName(QStringLiteral("picked"));
        picked->setReadOnly(true);
        other->setObjectName(QStringLiteral("other"));
        table->setObjectName(QStringLiteral("table"));
        choice->setObjectName(QStringLiteral("choice"));
        choice->addItems({QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Third")});
        editable->setObjectName(QStringLiteral("editable"));
        editable->setEditable(true);
        editable->lineEdit()->setObjectName(QStringLiteral("editableText"));
        for (QWidget *w : std::initializer_list<QWidget *>{field, secret, picked, other, table, choice, editable})
            layout->addWidget(w);
        window.show();
    }

    bool activate()
    {
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }

    // A control made for a screen being built.
    QWidget *startBuilding()
    {
        unshown = new QLineEdit(&building);
        unshown->setObjectName(QStringLiteral("unshown"));
        return unshown;
    }

    QWidget *named(const QString &name) const
    {
        return window.findChild<QWidget *>(name);
    }
};

// The event of `type` a control of that kind sends.
std::unique_ptr<QAccessibleEvent> eventOf(QAccessible::Event type, QObject *object, int child)
{
    std::unique_ptr<QAccessibleEvent> event;
    switch (type) {
    case QAccessible::TextCaretMoved:
        event = std::make_unique<QAccessibleTextCursorEvent>(object, 2);
        break;
    case QAccessible::TextSelectionChanged:
        event = std::make_unique<QAccessibleTextSelectionEvent>(object, 0, 4);
        static_cast<QAccessibleTextSelectionEvent *>(event.get())->setCursorPosition(4);
        break;
    case QAccessible::TextInserted:
        event = std::make_unique<QAccessibleTextInsertEvent>(object, 0, QStringLiteral("x"));
        break;
    case QAccessible::TextUpdated:
        event = std::make_unique<QAccessibleTextUpdateEvent>(object, 0, QStringLiteral("Ford"), QStringLiteral("x"));
        break;
    case QAccessible::ValueChanged:
        event = std::make_unique<QAccessibleValueChangeEvent>(object, QStringLiteral("Second"));
        break;
    case QAccessible::StateChanged: {
        QAccessible::State changed;
        changed.disabled = true;
        event = std::make_unique<QAccessibleStateChangeEvent>(object, changed);
        break;
    }
    default:
        event = std::make_unique<QAccessibleEvent>(object, type);
        break;
    }
    if (child >= 0)
        event->setChild(child);
    return event;
}

} // namespace

class TestAccessibleEvents : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eachRule_data();
    void eachRule();
    void theApplicationsFilterHandsOnToQtsHandler();
};

void TestAccessibleEvents::eachRule_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("child");
    // Where the keyboard is as the event comes: "on it", "elsewhere", or "coming to it" (its
    // focus-in being handled, its focus not told yet).
    QTest::addColumn<QString>("keyboard");
    // "passed", "dropped", "held for the focus" (told right after the control's focus),
    // "held for the turn" (told once the turn ends with no focus told), "held until quiet"
    // (the drop-down's last choice told once its changes have stopped).
    QTest::addColumn<QString>("outcome");
    // The control marked as taking the keyboard unheard.
    QTest::addColumn<bool>("untold");

    const QString on = QStringLiteral("on it");
    const QString away = QStringLiteral("elsewhere");
    const QString coming = QStringLiteral("coming to it");
    const QString passed = QStringLiteral("passed");
    const QString dropped = QStringLiteral("dropped");
    const auto row = [](const char *name, const char *target, QAccessible::Event type, const QString &keyboard,
                        const QString &outcome, int child = -1, bool untold = false) {
        QTest::newRow(name) << QString::fromLatin1(target) << int(type) << child << keyboard << outcome << untold;
    };

    row("a description change", "field", QAccessible::DescriptionChanged, on, dropped);
    row("a name change", "field", QAccessible::NameChanged, on, passed);
    row("a field's focus", "field", QAccessible::Focus, on, passed);

    row("a caret, the keyboard in the field", "field", QAccessible::TextCaretMoved, on, passed);
    row("a selection, the keyboard in the field", "field", QAccessible::TextSelectionChanged, on, passed);
    row("a caret, the keyboard elsewhere", "field", QAccessible::TextCaretMoved, away, dropped);
    row("a selection, the keyboard elsewhere", "field", QAccessible::TextSelectionChanged, away, dropped);
    row("text typed in, the keyboard elsewhere", "field", QAccessible::TextInserted, away, passed);
    row("a drop-down's own field's caret, the keyboard on the drop-down", "editableText",
        QAccessible::TextCaretMoved, on, passed);

    row("a caret as the field takes the keyboard", "field", QAccessible::TextCaretMoved, coming,
        QStringLiteral("held for the focus"));
    row("a selection as the field takes the keyboard", "field", QAccessible::TextSelectionChanged, coming,
        QStringLiteral("held for the focus"));
    row("a caret as the field takes the keyboard, its focus never told", "field", QAccessible::TextCaretMoved,
        coming, QStringLiteral("held for the turn"));
    row("text as the field takes the keyboard", "field", QAccessible::TextInserted, coming, passed);

    row("a read-only field's text set, the keyboard elsewhere", "picked", QAccessible::TextInserted, away, dropped);
    row("a read-only field's text set, the keyboard in it", "picked", QAccessible::TextInserted, on, dropped);
    row("a read-only field's text replaced, the keyboard elsewhere", "picked", QAccessible::TextUpdated, away,
        dropped);

    row("a hidden field's text", "secret", QAccessible::TextInserted, on, dropped);
    row("a hidden field's caret", "secret", QAccessible::TextCaretMoved, on, dropped);
    row("a hidden field's selection", "secret", QAccessible::TextSelectionChanged, on, dropped);
    row("a hidden field's focus", "secret", QAccessible::Focus, on, passed);
    row("a hidden field's name", "secret", QAccessible::NameChanged, on, passed);

    row("a cell's focus, the keyboard in the table", "table", QAccessible::Focus, on, passed, 4);
    row("a cell's selection, the keyboard in the table", "table", QAccessible::SelectionAdd, on, passed, 4);
    row("a cell's focus, the keyboard elsewhere", "table", QAccessible::Focus, away, dropped, 4);
    row("a cell's selection, the keyboard elsewhere", "table", QAccessible::SelectionAdd, away, dropped, 4);
    row("a cell's selection moved, the keyboard elsewhere", "table", QAccessible::Selection, away, dropped, 4);
    row("a cell's name, the keyboard elsewhere", "table", QAccessible::NameChanged, away, passed, 4);
    row("the table's own focus", "table", QAccessible::Focus, away, passed);

    row("a control being built: its name", "unshown", QAccessible::NameChanged, away, dropped);
    row("a control being built: its state", "unshown", QAccessible::StateChanged, away, dropped);
    row("a control being built: its text", "unshown", QAccessible::TextInserted, away, dropped);
    row("a control being built: its focus", "unshown", QAccessible::Focus, away, passed);
    row("a shown control's state", "field", QAccessible::StateChanged, away, passed);

    row("a choice, the keyboard on the drop-down", "choice", QAccessible::ValueChanged, on, passed);
    row("a choice, the keyboard elsewhere", "choice", QAccessible::ValueChanged, away,
        QStringLiteral("held until quiet"));

    row("the focus of a control marked unheard", "other", QAccessible::Focus, on, dropped, -1, true);
    row("the name of a control marked unheard", "other", QAccessible::NameChanged, on, passed, -1, true);
}

void TestAccessibleEvents::eachRule()
{
    QFETCH(QString, target);
    QFETCH(int, type);
    QFETCH(int, child);
    QFETCH(QString, keyboard);
    QFETCH(QString, outcome);
    QFETCH(bool, untold);

    QStringList told;
    AccessibleEventFilter filter([&told](QAccessibleEvent *event) { told.append(toldOf(event)); });
    filter.setChoicesQuietAfter(50);
    qApp->installEventFilter(&filter);
    Scene scene;
    QVERIFY(scene.activate());
    // A control being built is made in the turn its events come (Qt polishes a new control
    // in the next).
    const bool building = target == QLatin1String("unshown");
    QVERIFY(!building || keyboard == QLatin1String("elsewhere"));
    QWidget *control = building ? nullptr : scene.named(target);
    QVERIFY(building || control);
    // A drop-down's own field takes the keyboard through the drop-down.
    QWidget *holder = control == scene.editable->lineEdit() ? scene.editable : control;
    // The keyboard is put first, and what Qt tells of that is over before the event comes.
    (keyboard == QLatin1String("elsewhere") ? scene.other : holder)->setFocus(Qt::TabFocusReason);
    filter.setFocusUntold(control, untold);
    if (keyboard == QLatin1String("coming to it")) {
        holder->clearFocus();
        QCoreApplication::processEvents();
        told.clear();
        control->setFocus(Qt::TabFocusReason);
    } else {
        QCoreApplication::processEvents();
        told.clear();
    }
    if (building)
        control = scene.startBuilding();

    const auto event = eventOf(QAccessible::Event(type), control, child);
    const QString said = toldOf(event.get());
    filter.take(event.get());
    if (outcome == QLatin1String("passed")) {
        QCOMPARE(told, QStringList{said});
    } else if (outcome == QLatin1String("dropped")) {
        QCOMPARE(told, QStringList{});
        // Not only late: nothing of it comes afterwards either.
        QTest::qWait(100);
        QCOMPARE(told, QStringList{});
    } else if (outcome == QLatin1String("held for the focus")) {
        QCOMPARE(told, QStringList{});
        QAccessibleEvent focus(control, QAccessible::Focus);
        filter.take(&focus);
        QCOMPARE(told, (QStringList{toldOf(&focus), said}));
    } else if (outcome == QLatin1String("held for the turn")) {
        QCOMPARE(told, QStringList{});
        QTRY_COMPARE(told, QStringList{said});
    } else if (outcome == QLatin1String("held until quiet")) {
        QCOMPARE(told, QStringList{});
        // The drop-down follows something else through its choices: only where it ends is told.
        auto *box = static_cast<QComboBox *>(control);
        box->setCurrentIndex(2);
        QAccessibleValueChangeEvent again(box, box->currentText());
        filter.take(&again);
        QCOMPARE(told, QStringList{});
        QTRY_COMPARE(told, QStringList{QStringLiteral("ValueChanged choice=Third")});
        QTest::qWait(100);
        QCOMPARE(told, QStringList{QStringLiteral("ValueChanged choice=Third")});
    } else {
        QFAIL("unknown outcome");
    }
    qApp->removeEventFilter(&filter);
}

void TestAccessibleEvents::theApplicationsFilterHandsOnToQtsHandler()
{
    // Qt's handler here is a recorder, as in Qt's own tests; the application's filter goes
    // in before it. Offscreen Qt tells nothing (no screen reader is there to be active for),
    // so the events are handed to the handler Qt would call.
    QAccessible::installUpdateHandler(&recordForQt);
    filterAccessibleEvents();
    const QAccessible::UpdateHandler installed = QAccessible::installUpdateHandler(nullptr);
    QAccessible::installUpdateHandler(installed);
    QVERIFY(installed && installed != &recordForQt);
    Scene scene;
    QVERIFY(scene.activate());
    scene.field->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();

    const auto hand = [installed](QAccessible::Event type, QWidget *control) {
        installed(eventOf(type, control, -1).get());
    };
    hand(QAccessible::NameChanged, scene.field);
    hand(QAccessible::DescriptionChanged, scene.field);
    hand(QAccessible::TextInserted, scene.secret);
    QCOMPARE(toQt, QStringList{QStringLiteral("NameChanged field")});

    // A control marked unheard through the application's marks.
    toQt.clear();
    setFocusUntold(scene.other, true);
    QVERIFY(isFocusUntold(scene.other));
    scene.other->setFocus(Qt::TabFocusReason);
    hand(QAccessible::Focus, scene.other);
    QVERIFY(!focusLastToldIs(scene.other));
    setFocusUntold(scene.other, false);
    QVERIFY(!isFocusUntold(scene.other));
    scene.field->setFocus(Qt::TabFocusReason);
    QVERIFY(focusLastToldIs(scene.field));
    // The field's caret moved as it took the keyboard, told after its focus.
    hand(QAccessible::TextCaretMoved, scene.field);
    QCOMPARE(toQt, QStringList{});
    hand(QAccessible::Focus, scene.field);
    QCOMPARE(toQt, (QStringList{QStringLiteral("Focus field"), QStringLiteral("TextCaretMoved field @2")}));
    QAccessible::installUpdateHandler(nullptr);
}

QTEST_MAIN(TestAccessibleEvents)
#include "tst_accessible_events.moc"
