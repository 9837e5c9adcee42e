#pragma once

#include <QStackedWidget>

namespace peld {

// The window's stack of screens. The first screen stays until it is replaced with
// resetTo; pushed screens cover it and are deleted when they are popped. The owner's
// "back" (the app bar's back button, Escape) goes through goBack, which a screen can
// refuse while it must not be left (setBackAllowed).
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

    // The owner's back: pops the top screen unless it is the first or refuses.
    bool goBack();
    static void setBackAllowed(QWidget *screen, bool allowed);

    // The stack holding `widget` (or one of its ancestors), if any.
    static ScreenStack *of(const QWidget *widget);

Q_SIGNALS:
    void popped(QWidget *screen);

private:
    void removeTop();
};

} // namespace peld
