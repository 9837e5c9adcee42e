#include "ui/reports/report_grid.h"

#include "ui/common/theme.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>

namespace peld {

namespace {

QLabel *cell(const QString &text, bool header)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setMargin(8);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QFont font = label->font();
    font.setPixelSize(13);
    font.setBold(header);
    label->setFont(font);
    return label;
}

} // namespace

ReportGrid::ReportGrid(const ReportSection &section, QWidget *parent)
    : QWidget(parent), grid_(new QGridLayout(this)), rows_(int(section.rows.size()) + 1)
{
    grid_->setContentsMargins(0, 1, 0, 1);
    grid_->setHorizontalSpacing(0);
    grid_->setVerticalSpacing(1);
    const auto n = section.columns.size();
    const bool weighted = section.flex && section.flex->size() == n;
    for (int c = 0; c < n; ++c) {
        grid_->addWidget(cell(section.columns.at(c), true), 0, c);
        grid_->setColumnStretch(c, weighted ? std::max(1, section.flex->at(c)) : 1);
    }
    for (int r = 0; r < section.rows.size(); ++r)
        for (int c = 0; c < n; ++c)
            grid_->addWidget(cell(section.rows.at(r).value(c), false), r + 1, c);
}

void ReportGrid::paintEvent(QPaintEvent *)
{
    const Theme &theme = Theme::current();
    QPainter painter(this);
    // A row's band is its tallest cell.
    const auto rowBand = [this](int r) {
        QRect band;
        for (int c = 0; c < grid_->columnCount(); ++c)
            if (QLayoutItem *item = grid_->itemAtPosition(r, c))
                band = band.united(item->geometry());
        return band;
    };
    const QRect header = rowBand(0);
    // The card itself sits on a surface container: shade and rule over it so both show
    // in the light and the dark theme.
    QColor shade = theme.onSurface;
    shade.setAlpha(22);
    painter.fillRect(QRect(0, header.top(), width(), header.height()), shade);
    QColor rule = theme.outline;
    rule.setAlpha(140);
    painter.setPen(rule);
    painter.drawLine(0, 0, width(), 0);
    for (int r = 0; r < rows_; ++r) {
        const int y = rowBand(r).bottom() + 1;
        painter.drawLine(0, y, width(), y);
    }
}

} // namespace peld
