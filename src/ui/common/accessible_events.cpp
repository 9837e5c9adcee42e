#include "ui/common/accessible_events.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace peld {

namespace {

bool hidesText(const QObject *object)
{
    const auto *field = qobject_cast<const QLineEdit *>(object);
    return field && field->echoMode() != QLineEdit::Normal;
}

bool carriesText(QAccessible::Event type)
{
    switch (type) {
    case QAccessible::TextInserted:
    case QAccessible::TextRemoved:
    case QAccessible::TextUpdated:
    case QAccessible::TextCaretMoved:
    case QAccessible::TextSelectionChanged:
    case QAccessible::TextAttributeChanged:
    case QAccessible::TextColumnChanged:
    case QAccessible::ValueChanged:
        return true;
    default:
        return false;
    }
}

// A control still being built, never shown: no screen reader has asked for it yet.
bool neverShown(const QObject *object)
{
    return object && object->isWidgetType() && !static_cast<const QWidget *>(object)->testAttribute(Qt::WA_WState_Polished);
}

// The control whose focus-in is being handled: a text field moves its caret and selects
// its text before Qt tells the bridge of the focus, and a screen reader that hears of the
// caret first takes the field as already focused and leaves the focus unspoken. Those
// moves wait until the focus has been told.
QPointer<QObject> gainingFocus;

struct HeldTextMove {
    QAccessible::Event type;
    int cursor = 0;
    int start = 0;
    int end = 0;
};
QList<HeldTextMove> heldMoves;

// Controls whose focus is kept from screen readers, once per mark.
QList<QPointer<QObject>> untoldFocus;
// The control screen readers were told of last as taking the keyboard.
QPointer<QObject> lastToldFocus;

void release();
void passOn(QAccessibleEvent *event);
void toTheBridge(QAccessibleEvent *event);
bool dropped(const QAccessibleEvent *event);

class FocusWatch final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
            // Qt tells the bridge of the focus right after this event.
            if (!untoldFocus.contains(watched))
                lastToldFocus = watched;
            release();
            gainingFocus = watched;
            // The focus event follows in the same turn; should none come, let them go then.
            QTimer::singleShot(0, this, [] { release(); });
        }
        return false;
    }
};

bool heldForTheFocus(const QAccessibleEvent *event)
{
    if (!gainingFocus || event->object() != gainingFocus)
        return false;
    if (event->type() == QAccessible::TextCaretMoved) {
        heldMoves.append({event->type(), static_cast<const QAccessibleTextCursorEvent *>(event)->cursorPosition()});
        return true;
    }
    if (event->type() == QAccessible::TextSelectionChanged) {
        const auto *selection = static_cast<const QAccessibleTextSelectionEvent *>(event);
        heldMoves.append({event->type(), selection->cursorPosition(), selection->selectionStart(),
                          selection->selectionEnd()});
        return true;
    }
    return false;
}

bool movesToACell(QAccessible::Event type)
{
    switch (type) {
    case QAccessible::Focus:
    case QAccessible::Selection:
    case QAccessible::SelectionAdd:
    case QAccessible::SelectionRemove:
    case QAccessible::SelectionWithin:
        return true;
    default:
        return false;
    }
}

// A table or list that does not have the keyboard, told of a cell: the view follows
// something else (the calendar follows the date being typed).
bool cellOfAViewWithoutTheKeyboard(const QAccessibleEvent *event)
{
    if (!movesToACell(event->type()) || event->child() < 0)
        return false;
    const auto *view = qobject_cast<const QAbstractItemView *>(event->object());
    return view && !view->hasFocus();
}

// A caret or selection moved in a field the keyboard is not in: the program filling it, or
// a window that is still opening placing the caret in the field it will focus. A screen
// reader told of the caret first takes the field as focused and leaves its focus unspoken.
bool moveInAFieldWithoutTheKeyboard(const QAccessibleEvent *event)
{
    if (event->type() != QAccessible::TextCaretMoved && event->type() != QAccessible::TextSelectionChanged)
        return false;
    const QObject *object = event->object();
    if (!object || !object->isWidgetType())
        return false;
    const auto *widget = static_cast<const QWidget *>(object);
    const QWidget *focus = QApplication::focusWidget();
    // A drop-down's own field counts as the drop-down's.
    return !focus || (focus != widget && !widget->isAncestorOf(focus) && !focus->isAncestorOf(widget));
}

// A drop-down without the keyboard whose choice follows something else (a file dialog's
// folder follows each key typed into the file name) tells only its last choice, once its
// changes have stopped for a moment: one change a key floods a screen reader, which then
// drops what comes next (the outcome said once the dialog has closed).
QList<QPointer<QComboBox>> choicesHeld;
QTimer *choicesTimer = nullptr;

bool heldAsChoice(const QAccessibleEvent *event)
{
    auto *box = qobject_cast<QComboBox *>(event->object());
    if (event->type() != QAccessible::ValueChanged || !box || box->hasFocus() || !choicesTimer)
        return false;
    if (!choicesHeld.contains(box))
        choicesHeld.append(box);
    choicesTimer->start();
    return true;
}

void tellHeldChoices()
{
    for (const QPointer<QComboBox> &box : std::exchange(choicesHeld, {})) {
        if (!box)
            continue;
        QAccessibleValueChangeEvent event(box, box->currentText());
        if (!dropped(&event))
            toTheBridge(&event);
    }
}

bool dropped(const QAccessibleEvent *event)
{
    const QAccessible::Event type = event->type();
    if (type == QAccessible::DescriptionChanged)
        return true;
    if (type == QAccessible::Focus && event->object() && event->object()->isWidgetType() &&
        isFocusUntold(static_cast<const QWidget *>(event->object())))
        return true;
    if (cellOfAViewWithoutTheKeyboard(event) || moveInAFieldWithoutTheKeyboard(event))
        return true;
    // A screen builds hundreds of controls at once; their names and states said at birth
    // flood a screen reader, which then drops what comes next (the focus).
    if ((type == QAccessible::NameChanged || type == QAccessible::StateChanged || carriesText(type)) &&
        neverShown(event->object()))
        return true;
    return carriesText(type) && hidesText(event->object());
}

void toTheBridge(QAccessibleEvent *event)
{
    // With no handler installed, the platform's bridge takes the event.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&passOn);
}

// The text moves held for a control that has taken the focus, told after it.
void release()
{
    QPointer<QObject> object = gainingFocus;
    const QList<HeldTextMove> moves = std::exchange(heldMoves, {});
    gainingFocus = nullptr;
    for (const HeldTextMove &move : moves) {
        if (!object)
            return;
        if (move.type == QAccessible::TextCaretMoved) {
            QAccessibleTextCursorEvent event(object, move.cursor);
            passOn(&event);
        } else {
            QAccessibleTextSelectionEvent event(object, move.start, move.end);
            event.setCursorPosition(move.cursor);
            passOn(&event);
        }
    }
}

void passOn(QAccessibleEvent *event)
{
    if (dropped(event) || heldForTheFocus(event) || heldAsChoice(event))
        return;
    toTheBridge(event);
    if (event->type() == QAccessible::Focus && event->object() == gainingFocus)
        release();
}

} // namespace

void filterAccessibleEvents()
{
    static const bool installed = [] {
        QAccessible::installUpdateHandler(&passOn);
        qApp->installEventFilter(new FocusWatch(qApp));
        choicesTimer = new QTimer(qApp);
        choicesTimer->setSingleShot(true);
        choicesTimer->setInterval(300);
        QObject::connect(choicesTimer, &QTimer::timeout, qApp, &tellHeldChoices);
        return true;
    }();
    Q_UNUSED(installed);
}

void setFocusUntold(QWidget *widget, bool untold)
{
    untoldFocus.removeAll(nullptr);
    if (!widget)
        return;
    if (untold)
        untoldFocus.append(widget);
    else
        untoldFocus.removeOne(widget);
}

bool isFocusUntold(const QWidget *widget)
{
    return widget && std::any_of(untoldFocus.cbegin(), untoldFocus.cend(),
                                 [widget](const QPointer<QObject> &w) { return w.data() == widget; });
}

bool focusLastToldIs(const QWidget *widget) { return widget && lastToldFocus.data() == widget; }

} // namespace peld
