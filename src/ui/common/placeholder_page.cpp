#include "ui/common/placeholder_page.h"

#include "ui/common/app_bar.h"

#include <QVBoxLayout>

namespace peld {

PlaceholderPage::PlaceholderPage(const QString &title, QWidget *parent)
    : QWidget(parent), appBar_(new AppBar(title))
{
    setObjectName(QStringLiteral("placeholderPage"));
    QVBoxLayout *layout = underAppBar(this, appBar_);
    layout->addStretch();
}

} // namespace peld
