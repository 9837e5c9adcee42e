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
    const QRect header = grid_->cellRect(0, 0);
    painter.fillRect(QRect(0, header.top(), width(), header.height()), theme.surfaceContainerHighest);
    painter.setPen(theme.surfaceContainerHighest.darker(theme.dark ? 70 : 115));
    painter.drawLine(0, 0, width(), 0);
    for (int r = 0; r < rows_; ++r) {
        const int y = grid_->cellRect(r, 0).bottom() + 1;
        painter.drawLine(0, y, width(), y);
    }
}

} // namespace peld
