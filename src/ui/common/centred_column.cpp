#include "ui/common/centred_column.h"

#include "ui/common/scroll_page.h"
#include "ui/common/spacing.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace peld {

CentredColumn makeCentredColumn(int maxWidth, int margin)
{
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
    return {scrollPage(outer, {.scrollsSideways = true}), content, column};
}

} // namespace peld
