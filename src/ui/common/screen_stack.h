#pragma once

#include <QHash>
#include <QPointer>
#include <QStackedWidget>

#include <functional>

namespace peld {

// The window's stack of screens. The first screen stays until it is replaced with
// resetTo; pushed screens cover it and are deleted when they are popped. The owner's
// "back" (the app bar's back button, Escape) goes through goBack, which a screen can
// refuse while it must not be left (setBackAllowed), and which asks "Discard changes?"
// first while the screen says it holds changes (setLeaveCheck). Escape reaches the stack
// only when nothing inside the focused control took it, so an open drop-down list or a
// dialog closes first. When the focused control goes away, the focus moves into the
// screen on top, so the keyboard keeps working. A popped screen gives the keyboard back
// to the control that had it when the screen was pushed (the row that opened it), while
// that control is still there.
class ScreenStack : public QStackedWidget {
    Q_OBJECT

public:
    explicit ScreenStack(QWidget *parent = nullptr);

    // Shows `screen` on top; the stack takes ownership.
    void push(QWidget *screen);
    // Removes and deletes the top screen; the first screen is never popped.
    void pop();
    // Pops every screen above the first.
    void popToFirst();
    // Deletes every screen and makes `screen` the first.
    void resetTo(QWidget *screen);

    QWidget *top() const;
    int depth() const { return count(); }

    // The owner's back: pops the top screen unless it is the first or refuses; a screen
    // holding changes is popped only once the owner chose "Discard". True when the
    // screen was popped at once.
    bool goBack();
    static void setBackAllowed(QWidget *screen, bool allowed);
    // `hasChanges` tells whether leaving `screen` by back would drop what the owner typed.
    static void setLeaveCheck(QWidget *screen, std::function<bool()> hasChanges);

    // The stack holding `widget` (or one of its ancestors), if any.
    static ScreenStack *of(const QWidget *widget);

Q_SIGNALS:
    void popped(QWidget *screen);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void removeTop();
    void askToDiscard(QWidget *screen);
    void keepFocusInside();

    void focusAfterPop(QWidget *shown, const QPointer<QWidget> &opener);

    bool asking_ = false;
    // For each pushed screen, the control that had the focus when it came.
    QHash<QWidget *, QPointer<QWidget>> openers_;
};

} // namespace peld
