#pragma once

#include "ui/accessibility/accessible_control.h"

#include <QAbstractButton>

namespace peld {

// An on/off switch drawn in the theme's colours. It shows `isOn()` and only asks for a
// change (clicked); whoever owns it decides and calls setOn. Screen readers see a
// checkable control, checked while on, whose press and toggle actions ask for a change.
class ToggleSwitch : public QAbstractButton, public AccessibleControl {
    Q_OBJECT

public:
    explicit ToggleSwitch(QWidget *parent = nullptr);

    bool isOn() const { return on_; }
    void setOn(bool on);

    QSize sizeHint() const override;

    QAccessible::Role accessibleRole() const override { return QAccessible::CheckBox; }
    void addAccessibleState(QAccessible::State &state) const override;
    void accessiblePress() override { click(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool on_ = false;
};

} // namespace peld
