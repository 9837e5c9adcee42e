#include "ui/common/scroll_page.h"

#include "ui/common/keyboard_focus.h"

#include <QScrollArea>

namespace peld {

QScrollArea *scrollPage(QWidget *content, ScrollPageStyle style)
{
    auto *area = new QScrollArea;
    tabStopOnlyWhenBare(area);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    if (!style.scrollsSideways)
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (content)
        area->setWidget(content);
    if (style.onDialogBackground) {
        area->viewport()->setAutoFillBackground(false);
        if (content)
            content->setAutoFillBackground(false);
    }
    return area;
}

} // namespace peld
