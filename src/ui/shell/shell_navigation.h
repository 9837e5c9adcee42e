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
class ShellNavigation : public QWidget {
    Q_OBJECT

public:
    int selectedIndex() const { return selected_; }
    void setSelectedIndex(int index);
    const QList<NavigationCell *> &cells() const { return cells_; }

Q_SIGNALS:
    void selected(int index);

protected:
    explicit ShellNavigation(QWidget *parent) : QWidget(parent) {}
    // One cell per destination, all with `look`.
    void addCells(const QList<ShellDestination> &destinations, const NavigationCell::Look &look);

private:
    QList<NavigationCell *> cells_;
    int selected_ = 0;
};

} // namespace peld
