#include "ui/shell/navigation_rail.h"

#include "ui/common/theme.h"
#include "ui/shell/navigation_cell.h"
#include "ui/common/spacing.h"

#include <QPainter>
#include <QVBoxLayout>

namespace peld {

NavigationRail::NavigationRail(const QList<ShellDestination> &destinations, QWidget *parent)
    : ShellNavigation(Qt::Vertical, parent)
{
    setObjectName(QStringLiteral("navigationRail"));
    const Theme &theme = Theme::current();
    NavigationCell::Look look;
    look.indicator = QSize(56, 32);
    look.indicatorColour = theme.railIndicator;
    look.icon = theme.railIcon;
    look.iconSelected = theme.railIconSelected;
    look.label = theme.railLabel;
    look.labelSelected = theme.railLabelSelected;
    addCells(destinations, look);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(Spacing::padding::rail);
    column->setSpacing(Spacing::gap::items);
    for (NavigationCell *cell : cells()) {
        cell->setFixedHeight(56);
        column->addWidget(cell);
    }
    column->addStretch();
    setFixedWidth(railWidth);
}

void NavigationRail::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Theme::current().railBackground);
}

} // namespace peld
