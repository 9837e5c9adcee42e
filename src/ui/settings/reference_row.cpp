#include "ui/settings/reference_row.h"

#include "ui/accessibility/error_line.h"
#include "ui/common/record_text.h"
#include "ui/common/icons.h"
#include "ui/common/spacing.h"
#include "ui/common/text_blocks.h"
#include "ui/common/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace peld {

ReferenceRow::ReferenceRow(const QString &iconName, const QString &title, const QString &subtitle, bool removable,
                           QWidget *parent)
    : QWidget(parent), title_(paragraph(title))
{
    setObjectName(QStringLiteral("referenceRow"));
    const Theme &theme = Theme::current();
    auto *icon = new QLabel;
    icon->setPixmap(materialPixmap(iconName, theme.onSurfaceVariant, 24, devicePixelRatioF()));
    icon->setFixedSize(24, 24);

    auto *texts = new QVBoxLayout;
    noMargins(texts);
    texts->setSpacing(Spacing::gap::tight);
    texts->addWidget(title_);
    if (!subtitle.isEmpty()) {
        subtitle_ = paragraph(subtitle, "secondary");
        texts->addWidget(subtitle_);
    }

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(Spacing::padding::rowWithButton);
    layout->setSpacing(Spacing::gap::section);
    layout->addWidget(icon, 0, Qt::AlignVCenter);
    layout->addLayout(texts, 1);
    if (removable) {
        remove_ = new QToolButton;
        remove_->setObjectName(QStringLiteral("remove"));
        remove_->setIcon(materialIcon(QStringLiteral("delete"), theme.onSurfaceVariant));
        remove_->setIconSize(QSize(24, 24));
        remove_->setAutoRaise(true);
        remove_->setToolTip(tr("Remove"));
        remove_->setAccessibleName(tr("Remove %1").arg(isolated(title)));
        connect(remove_, &QToolButton::clicked, this, &ReferenceRow::removeClicked);
        layout->addWidget(remove_, 0, Qt::AlignVCenter);
    }
}

QString ReferenceRow::title() const { return title_->text(); }

QString ReferenceRow::subtitle() const { return subtitle_ ? subtitle_->text() : QString(); }

void showFieldMessage(ErrorLine *line, const std::optional<QString> &message)
{
    line->say(message.value_or(QString()));
}

} // namespace peld
