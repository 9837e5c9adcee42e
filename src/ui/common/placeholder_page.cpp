#include "ui/common/placeholder_page.h"

#include "ui/common/app_bar.h"
#include "ui/common/spacing.h"

#include <QVBoxLayout>

namespace peld {

PlaceholderPage::PlaceholderPage(const QString &title, QWidget *parent)
    : QWidget(parent), appBar_(new AppBar(title))
{
    setObjectName(QStringLiteral("placeholderPage"));
    auto *layout = new QVBoxLayout(this);
    flush(layout);
    layout->addWidget(appBar_);
    layout->addStretch();
}

} // namespace peld
