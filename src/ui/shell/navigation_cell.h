#pragma once

#include "ui/accessibility/accessible_control.h"

#include <QAbstractButton>
#include <QColor>

namespace peld {

// One destination of the shell's navigation: an indicator pill holding the icon, with the
// label on one line below it (cut, never wrapped, when too long). For assistive
// technology the cell is one tab of the navigation's tab list, carrying the label and
// whether it is the destination shown (selected and checked); its press and toggle
// actions choose it, as a click, Enter or Space does.
class NavigationCell : public QAbstractButton, public AccessibleControl {
    Q_OBJECT

public:
    struct Look {
        QSize indicator;
        int iconSize = 24;
        int gap = 4;
        int labelPixelSize = 12;
        QColor indicatorColour, icon, iconSelected, label, labelSelected;
    };

    NavigationCell(const QString &iconName, const QString &label, Look look, QWidget *parent = nullptr);

    QString label() const { return text(); }
    void setSelected(bool selected);
    bool isSelected() const { return isChecked(); }
    const Look &look() const { return look_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QAccessible::Role accessibleRole() const override { return QAccessible::PageTab; }
    void addAccessibleState(QAccessible::State &state) const override;
    void accessiblePress() override { click(); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // The cells out of the tab order still show the keyboard's ring.
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override {}

private:
    QFont labelFont() const;

    QString iconName_;
    Look look_;
};

} // namespace peld
