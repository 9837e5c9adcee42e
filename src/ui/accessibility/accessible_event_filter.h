#pragma once

#include <QAccessible>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

class QComboBox;

namespace peld {

// What stands between the application's controls and the accessibility bus: each event
// Qt would tell is handed to take(), and what the rules let through goes to the sink, in
// the order a screen reader should hear it. The rules are those of filterAccessibleEvents
// (accessible_events.h), each with the Qt and Orca versions whose behaviour it works around
// (Qt 6.4, Orca 43: Debian 12's), so that as either is upgraded each rule can be tried
// without it.
//
// Installed as an event filter (on the application), it sees each control take the
// keyboard, which two of the rules follow.
class AccessibleEventFilter final : public QObject {
public:
    using Sink = std::function<void(QAccessibleEvent *)>;

    explicit AccessibleEventFilter(Sink sink, QObject *parent = nullptr);

    void take(QAccessibleEvent *event);

    // A drop-down without the keyboard tells its last choice once its changes have stopped
    // for this long.
    void setChoicesQuietAfter(int ms) { choicesTimer_.setInterval(ms); }

    void setFocusUntold(QWidget *widget, bool untold);
    bool isFocusUntold(const QWidget *widget) const;
    bool focusLastToldIs(const QWidget *widget) const { return widget && lastToldFocus_.data() == widget; }

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct HeldTextMove {
        QAccessible::Event type;
        int cursor = 0;
        int start = 0;
        int end = 0;
    };

    bool dropped(const QAccessibleEvent *event) const;
    bool heldForTheFocus(const QAccessibleEvent *event);
    bool heldAsChoice(const QAccessibleEvent *event);
    void release();
    void tellHeldChoices();

    Sink sink_;
    // The control whose focus-in is being handled, and the caret and selection moves it
    // made before its focus was told.
    QPointer<QObject> gainingFocus_;
    QList<HeldTextMove> heldMoves_;
    // Controls whose focus is kept from screen readers, once per mark.
    QList<QPointer<QObject>> untoldFocus_;
    // The control screen readers were told of last as taking the keyboard.
    QPointer<QObject> lastToldFocus_;
    // Drop-downs without the keyboard whose last choice is still to be told.
    QList<QPointer<QComboBox>> choicesHeld_;
    QTimer choicesTimer_;
};

} // namespace peld
