#include "ui/common/placeholder_page.h"

#include "ui/common/app_bar.h"

#include <QVBoxLayout>

namespace peld {

PlaceholderPage::PlaceholderPage(const QString &title, QWidget *parent)
    : QWidget(parent), appBar_(new AppBar(title))
{
    setObjectName(QStringLiteral("placeholderPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(appBar_);
    layout->addStretch();
}

} // namespace peld
