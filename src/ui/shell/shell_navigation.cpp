#include "ui/shell/shell_navigation.h"

#include <QKeyEvent>

namespace peld {

ShellNavigation::ShellNavigation(Qt::Orientation orientation, QWidget *parent)
    : QWidget(parent), orientation_(orientation)
{
    exposeAccessibleControl();
    setAccessibleName(tr("Destinations"));
}

void ShellNavigation::addCells(const QList<ShellDestination> &destinations, const NavigationCell::Look &look)
{
    for (const ShellDestination &destination : destinations) {
        auto *cell = new NavigationCell(destination.iconName, destination.label, look, this);
        cell->setObjectName(QStringLiteral("destination") + destination.label);
        const int index = int(cells_.size());
        connect(cell, &NavigationCell::clicked, this, [this, index] { Q_EMIT selected(index); });
        cell->installEventFilter(this);
        cells_.append(cell);
    }
    setSelectedIndex(selected_);
}

void ShellNavigation::setSelectedIndex(int index)
{
    selected_ = index;
    for (int i = 0; i < cells_.size(); ++i) {
        cells_[i]->setSelected(i == index);
        // Tab stops at the selected cell only; the arrows reach the others.
        cells_[i]->setFocusPolicy(i == index ? Qt::TabFocus : Qt::NoFocus);
    }
}

bool ShellNavigation::eventFilter(QObject *watched, QEvent *event)
{
    const int at = int(cells_.indexOf(static_cast<NavigationCell *>(watched)));
    if (at < 0 || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->modifiers() != Qt::NoModifier && key->modifiers() != Qt::KeypadModifier)
        return QWidget::eventFilter(watched, event);
    const bool column = orientation_ == Qt::Vertical;
    const bool reversed = !column && layoutDirection() == Qt::RightToLeft;
    int to = -1;
    const int last = int(cells_.size()) - 1;
    switch (key->key()) {
    case Qt::Key_Up:
        to = column ? (at > 0 ? at - 1 : last) : -1;
        break;
    case Qt::Key_Down:
        to = column ? (at < last ? at + 1 : 0) : -1;
        break;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        if (column)
            break;
        const bool forward = (key->key() == Qt::Key_Right) != reversed;
        to = forward ? (at < last ? at + 1 : 0) : (at > 0 ? at - 1 : last);
        break;
    }
    case Qt::Key_Home:
        to = 0;
        break;
    case Qt::Key_End:
        to = last;
        break;
    default:
        break;
    }
    const bool arrow = key->key() == Qt::Key_Up || key->key() == Qt::Key_Down || key->key() == Qt::Key_Left ||
                       key->key() == Qt::Key_Right;
    if (to >= 0)
        cells_[to]->setFocus(Qt::TabFocusReason);
    // The arrows across the navigation stay in it rather than wandering off to the screen.
    return to >= 0 || arrow || QWidget::eventFilter(watched, event);
}

} // namespace peld
