#pragma once

#include <QAccessible>

namespace peld {

// A hand-drawn control as assistive technology sees it. A widget class that derives from
// this (besides QWidget) and calls exposeAccessibleControl() in its constructor is shown
// to screen readers with this role and state, and its press action (also its toggle
// action when it is checkable) runs accessiblePress(), as a press on it does.
class AccessibleControl {
public:
    virtual ~AccessibleControl() = default;

    virtual QAccessible::Role accessibleRole() const = 0;
    // Adds what the control knows (checked, selected...) to the widget's own state.
    virtual void addAccessibleState(QAccessible::State &state) const { Q_UNUSED(state); }
    // Whether it answers the press action at all.
    virtual bool acceptsAccessiblePress() const { return true; }
    virtual void accessiblePress() {}
    // Whether it is read whole by its name and description, with no children of its own to
    // screen readers (the labels it is drawn with).
    virtual bool accessibleLeaf() const { return false; }
};

// Registers, once, what turns such widgets into their accessible form.
void exposeAccessibleControl();

} // namespace peld
