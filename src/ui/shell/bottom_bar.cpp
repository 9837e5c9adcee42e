#include "ui/shell/bottom_bar.h"

#include "ui/common/theme.h"
#include "ui/shell/navigation_cell.h"
#include "ui/common/spacing.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>

namespace peld {

namespace {
// The strip sits above the content with a soft shadow along its top edge.
constexpr int shadowHeight = 3;
} // namespace

BottomBar::BottomBar(const QList<ShellDestination> &destinations, QWidget *parent)
    : ShellNavigation(Qt::Horizontal, parent)
{
    setObjectName(QStringLiteral("bottomBar"));
    NavigationCell::Look look;
    look.indicator = QSize(56, 28);
    look.iconSize = 22;
    look.gap = 2;
    look.indicatorColour = QColor::fromRgba(0xFFFFC107);
    look.icon = Qt::white;
    look.iconSelected = QColor::fromRgba(0xFF212121);
    look.label = look.labelSelected = Qt::white;
    addCells(destinations, look);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, shadowHeight, 0, 0);
    row->setSpacing(Spacing::gap::none);
    for (NavigationCell *cell : cells()) {
        cell->setMinimumWidth(0);
        cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
        row->addWidget(cell, 1);
    }
    setFixedHeight(contentHeight + shadowHeight);
}

void BottomBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QLinearGradient shadow(0, 0, 0, shadowHeight);
    shadow.setColorAt(0, QColor(0, 0, 0, 0));
    shadow.setColorAt(1, QColor(0, 0, 0, 60));
    p.fillRect(QRect(0, 0, width(), shadowHeight), shadow);
    // Read at paint time, so a change of display mode recolours the bar at once.
    p.fillRect(QRect(0, shadowHeight, width(), height() - shadowHeight), Theme::current().navBackground);
}

} // namespace peld
