#include "ui/accessibility/accessible_event_filter.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <utility>

namespace peld {

namespace {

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

bool movesTheCaret(QAccessible::Event type)
{
    return type == QAccessible::TextCaretMoved || type == QAccessible::TextSelectionChanged;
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

// Qt 6.4's AT-SPI bridge hands a description change on with the object in place of the new
// text, and Orca 43, speaking it, fails. What a changed description says is announced
// (announce.h) where it matters, and read with the control as it takes the focus. Can go
// once the bridge sends the text.
bool changesTheDescription(const QAccessibleEvent *event) { return event->type() == QAccessible::DescriptionChanged; }

// Qt 6.4 tells a field that hides its text (echo mode Password, NoEcho, PasswordEchoOnEdit)
// like any other: its insertions carry the characters typed, and its selection the text, which
// Orca 43 speaks as they come and reads back when all of it is selected. Can go once Qt keeps
// a hidden text off the bus.
bool textOfAHiddenField(const QAccessibleEvent *event)
{
    const auto *field = qobject_cast<const QLineEdit *>(event->object());
    return carriesText(event->type()) && field && field->echoMode() != QLineEdit::Normal;
}

// A screen builds hundreds of controls in one turn, and Qt 6.4 tells the name, state and
// text set on each as it is made, before it is polished (in the next turn, or as it shows).
// Orca 43 takes each event in turn, and behind such a flood it drops what comes next: the focus
// moving into the new screen. No screen reader has asked for a control not yet polished.
// Can go if Qt stops telling changes of controls still being built.
bool changeOfAControlNeverShown(const QAccessibleEvent *event)
{
    const QAccessible::Event type = event->type();
    const QObject *object = event->object();
    return (type == QAccessible::NameChanged || type == QAccessible::StateChanged || carriesText(type)) && object &&
           object->isWidgetType() && !static_cast<const QWidget *>(object)->testAttribute(Qt::WA_WState_Polished);
}

// Qt 6.4's tables and lists tell the focus and selection of their current cell whenever it
// changes, with the keyboard in the view or not, and Orca 43 moves to a cell it is told has
// the focus and reads it: the calendar under a typed date, following each key, would be read
// cell by cell over what is typed. With the keyboard in the view they are told. Can go once
// Qt tells only the cells of the view with the keyboard.
bool cellOfAViewWithoutTheKeyboard(const QAccessibleEvent *event)
{
    if (!movesToACell(event->type()) || event->child() < 0)
        return false;
    const auto *view = qobject_cast<const QAbstractItemView *>(event->object());
    return view && !view->hasFocus();
}

// Qt 6.4 tells a field's caret and selection moves with the keyboard in it or not: the
// program filling it, or a window still opening placing the caret in the field it will focus.
// Orca 43 takes a field whose caret moves for the focused one, and when the focus then comes to it
// leaves the focus unspoken. Can go once Orca waits for the focus itself.
bool moveInAFieldWithoutTheKeyboard(const QAccessibleEvent *event)
{
    if (!movesTheCaret(event->type()))
        return false;
    const QObject *object = event->object();
    if (!object || !object->isWidgetType())
        return false;
    const auto *widget = static_cast<const QWidget *>(object);
    const QWidget *focus = QApplication::focusWidget();
    // A drop-down's own field counts as the drop-down's.
    return !focus || (focus != widget && !widget->isAncestorOf(focus) && !focus->isAncestorOf(widget));
}

// Qt 6.4 tells the text a program sets in a read-only field (what was picked in a dialog,
// set as the keyboard comes back from it) as an insertion, and Orca 43 speaks it as the echo
// of typing after reading the field with its new text as the keyboard came back: the pick
// is heard twice. A field the owner cannot type in has no typing to echo, and whatever is
// set in it is read with the field as the keyboard comes to it. Can go once Orca echoes
// only what is typed.
bool textSetInAReadOnlyField(const QAccessibleEvent *event)
{
    const QAccessible::Event type = event->type();
    if (type != QAccessible::TextInserted && type != QAccessible::TextRemoved && type != QAccessible::TextUpdated)
        return false;
    const auto *field = qobject_cast<const QLineEdit *>(event->object());
    return field && field->isReadOnly();
}

} // namespace

AccessibleEventFilter::AccessibleEventFilter(Sink sink, QObject *parent) : QObject(parent), sink_(std::move(sink))
{
    choicesTimer_.setSingleShot(true);
    choicesTimer_.setInterval(300);
    connect(&choicesTimer_, &QTimer::timeout, this, &AccessibleEventFilter::tellHeldChoices);
}

void AccessibleEventFilter::take(QAccessibleEvent *event)
{
    if (dropped(event) || heldForTheFocus(event) || heldAsChoice(event))
        return;
    sink_(event);
    if (event->type() == QAccessible::Focus && event->object() == gainingFocus_)
        release();
}

bool AccessibleEventFilter::dropped(const QAccessibleEvent *event) const
{
    // A control the keyboard only waits on while another control's work runs: Qt 6.4 hands
    // the keyboard on as a focused control is disabled, and Orca 43 would say the move and
    // then the way back (keyboard_focus.h, keepFocusThroughWork). Can go once a busy control keeps
    // the keyboard.
    const QObject *object = event->object();
    if (event->type() == QAccessible::Focus && object && object->isWidgetType() &&
        isFocusUntold(static_cast<const QWidget *>(object)))
        return true;
    return changesTheDescription(event) || cellOfAViewWithoutTheKeyboard(event) ||
           moveInAFieldWithoutTheKeyboard(event) || changeOfAControlNeverShown(event) || textOfAHiddenField(event) ||
           textSetInAReadOnlyField(event);
}

// A field taking the keyboard moves its caret and selects its text in its focus-in, before
// Qt 6.4 tells of the focus itself; Orca 43, hearing of the caret first, takes the field as
// focused already and leaves the focus unspoken. Those moves are told after the focus. Can
// go once Qt tells the focus first, or Orca waits for it.
bool AccessibleEventFilter::heldForTheFocus(const QAccessibleEvent *event)
{
    if (!gainingFocus_ || event->object() != gainingFocus_)
        return false;
    if (event->type() == QAccessible::TextCaretMoved) {
        heldMoves_.append({event->type(), static_cast<const QAccessibleTextCursorEvent *>(event)->cursorPosition()});
        return true;
    }
    if (event->type() == QAccessible::TextSelectionChanged) {
        const auto *selection = static_cast<const QAccessibleTextSelectionEvent *>(event);
        heldMoves_.append({event->type(), selection->cursorPosition(), selection->selectionStart(),
                           selection->selectionEnd()});
        return true;
    }
    return false;
}

// Qt 6.4's file dialog moves its folder drop-down with each key typed into the file name,
// and the drop-down tells each choice; Orca 43 speaks them all, and behind the flood drops what
// comes next (the outcome said once the dialog has closed). A drop-down without the keyboard
// tells only its last choice, once its changes have stopped for a moment. Can go once the
// dialog stops following each key, or Orca keeps up.
bool AccessibleEventFilter::heldAsChoice(const QAccessibleEvent *event)
{
    auto *box = qobject_cast<QComboBox *>(event->object());
    if (event->type() != QAccessible::ValueChanged || !box || box->hasFocus())
        return false;
    if (!choicesHeld_.contains(box))
        choicesHeld_.append(box);
    choicesTimer_.start();
    return true;
}

void AccessibleEventFilter::tellHeldChoices()
{
    for (const QPointer<QComboBox> &box : std::exchange(choicesHeld_, {})) {
        if (!box)
            continue;
        QAccessibleValueChangeEvent event(box, box->currentText());
        if (!dropped(&event))
            sink_(&event);
    }
}

// The text moves held for a control that has taken the focus, told after it.
void AccessibleEventFilter::release()
{
    QPointer<QObject> object = gainingFocus_;
    const QList<HeldTextMove> moves = std::exchange(heldMoves_, {});
    gainingFocus_ = nullptr;
    for (const HeldTextMove &move : moves) {
        if (!object)
            return;
        if (move.type == QAccessible::TextCaretMoved) {
            QAccessibleTextCursorEvent event(object, move.cursor);
            take(&event);
        } else {
            QAccessibleTextSelectionEvent event(object, move.start, move.end);
            event.setCursorPosition(move.cursor);
            take(&event);
        }
    }
}

bool AccessibleEventFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
        // Qt tells the bridge of the focus right after this event.
        if (!untoldFocus_.contains(watched))
            lastToldFocus_ = watched;
        release();
        gainingFocus_ = watched;
        // The focus event follows in the same turn; should none come, the moves go then.
        QTimer::singleShot(0, this, [this] { release(); });
    }
    return false;
}

void AccessibleEventFilter::setFocusUntold(QWidget *widget, bool untold)
{
    untoldFocus_.removeAll(nullptr);
    if (!widget)
        return;
    if (untold)
        untoldFocus_.append(widget);
    else
        untoldFocus_.removeOne(widget);
}

bool AccessibleEventFilter::isFocusUntold(const QWidget *widget) const
{
    return widget && std::any_of(untoldFocus_.cbegin(), untoldFocus_.cend(),
                                 [widget](const QPointer<QObject> &w) { return w.data() == widget; });
}

} // namespace peld
