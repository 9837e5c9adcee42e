#include "ui/common/centred_column.h"

#include "ui/common/keyboard_focus.h"

#include "ui/common/spacing.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace peld {

CentredColumn makeCentredColumn(int maxWidth, int margin)
{
    auto *area = new QScrollArea;
    tabStopOnlyWhenBare(area);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto *outer = new QWidget;
    auto *row = new QHBoxLayout(outer);
    row->setContentsMargins(margin, margin, margin, margin);
    auto *content = new QWidget;
    content->setMaximumWidth(maxWidth);
    auto *column = new QVBoxLayout(content);
    noMargins(column);
    column->setSpacing(Spacing::gap::items);
    row->addStretch();
    row->addWidget(content, 100);
    row->addStretch();
    area->setWidget(outer);
    return {area, content, column};
}

} // namespace peld
