#include "ui/common/spacing.h"

#include <QLayout>
#include <QWidget>

namespace peld {

void noMargins(QLayout *layout) { layout->setContentsMargins(QMargins()); }

void noMargins(QWidget *widget) { widget->setContentsMargins(QMargins()); }

void packTight(QLayout *layout)
{
    noMargins(layout);
    layout->setSpacing(Spacing::none);
}

void setMargins(QLayout *layout, int all) { layout->setContentsMargins(all, all, all, all); }

void setMargins(QWidget *widget, int all) { widget->setContentsMargins(all, all, all, all); }

void setMargins(QLayout *layout, int horizontal, int vertical)
{
    layout->setContentsMargins(horizontal, vertical, horizontal, vertical);
}

void setMargins(QWidget *widget, int horizontal, int vertical)
{
    widget->setContentsMargins(horizontal, vertical, horizontal, vertical);
}

} // namespace peld
