#include "ui/shell/shell_navigation.h"

namespace peld {

void ShellNavigation::addCells(const QList<ShellDestination> &destinations, const NavigationCell::Look &look)
{
    for (const ShellDestination &destination : destinations) {
        auto *cell = new NavigationCell(destination.iconName, destination.label, look, this);
        cell->setObjectName(QStringLiteral("destination") + destination.label);
        const int index = int(cells_.size());
        connect(cell, &NavigationCell::clicked, this, [this, index] { Q_EMIT selected(index); });
        cells_.append(cell);
    }
    setSelectedIndex(selected_);
}

void ShellNavigation::setSelectedIndex(int index)
{
    selected_ = index;
    for (int i = 0; i < cells_.size(); ++i)
        cells_[i]->setSelected(i == index);
}

} // namespace peld
