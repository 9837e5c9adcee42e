#pragma once

#include "ui/shell/navigation_cell.h"

#include <QList>
#include <QString>
#include <QWidget>

namespace peld {

// One of the shell's five destinations as its navigation shows it.
struct ShellDestination {
    QString label;
    QString iconName;
};

// The row or column of destination cells shared by the side rail and the bottom bar.
// Choosing a cell announces its index; which one shows as selected is set from outside.
// For the keyboard it is one stop in the tab order (the selected cell); the arrow keys
// along it (Up and Down in a column, Left and Right in a row), Home and End move between
// the cells, and Enter or Space chooses. Assistive technology sees a tab list named
// "Destinations".
class ShellNavigation : public QWidget, public AccessibleControl {
    Q_OBJECT

public:
    int selectedIndex() const { return selected_; }
    void setSelectedIndex(int index);
    const QList<NavigationCell *> &cells() const { return cells_; }

    QAccessible::Role accessibleRole() const override { return QAccessible::PageTabList; }
    bool acceptsAccessiblePress() const override { return false; }

Q_SIGNALS:
    void selected(int index);

protected:
    ShellNavigation(Qt::Orientation orientation, QWidget *parent);
    // One cell per destination, all with `look`.
    void addCells(const QList<ShellDestination> &destinations, const NavigationCell::Look &look);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Qt::Orientation orientation_;
    QList<NavigationCell *> cells_;
    int selected_ = 0;
};

} // namespace peld
