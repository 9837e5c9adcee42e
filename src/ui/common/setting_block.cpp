#include "ui/common/setting_block.h"

#include "ui/common/icons.h"
#include "ui/common/setting_dropdown.h"
#include "ui/common/spacing.h"
#include "ui/common/theme.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace peld {

SettingBlock::SettingBlock(const QString &iconName, const QString &title, const QString &description,
                           QWidget *child, bool enabled, QWidget *parent)
    : QWidget(parent), iconName_(iconName), enabled_(enabled), icon_(new QLabel), title_(new QLabel(title)),
      description_(new QLabel(description)), column_(new QVBoxLayout)
{
    for (QLabel *label : {title_, description_}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
    }
    icon_->setFixedSize(24, 24);
    icon_->setAlignment(Qt::AlignTop);

    noMargins(column_);
    column_->setSpacing(Spacing::gap::tight);
    column_->addWidget(title_);
    column_->addWidget(description_);
    column_->addSpacing(Spacing::gap::lines);

    auto *layout = new QHBoxLayout(this);
    setMargins(layout, Spacing::l, Spacing::m);
    layout->setSpacing(Spacing::gap::section);
    layout->addWidget(icon_, 0, Qt::AlignTop);
    layout->addLayout(column_, 1);

    setChild(child);
    followTheme(this, [this] { refreshLook(); });
}

void SettingBlock::setIconName(const QString &iconName)
{
    if (iconName_ == iconName)
        return;
    iconName_ = iconName;
    refreshLook();
}

void SettingBlock::labelChild()
{
    // A drop-down under the title is named by it; one that has a name of its own keeps it.
    auto *dropdown = qobject_cast<SettingDropdown *>(child_);
    if (!dropdown || (dropdown->hasLabel() && !labelsChild_))
        return;
    dropdown->setLabel(title_->text(), title_);
    labelsChild_ = true;
    if (dropdown->comboBox()->accessibleDescription().isEmpty())
        setDescribedControl(dropdown->comboBox());
}

void SettingBlock::setDescribedControl(QWidget *control)
{
    described_ = control;
    describeControl();
}

void SettingBlock::describeControl()
{
    if (described_)
        described_->setAccessibleDescription(description_->text());
}

QString SettingBlock::title() const { return title_->text(); }

void SettingBlock::setDescription(const QString &description)
{
    description_->setText(description);
    describeControl();
}

QString SettingBlock::description() const { return description_->text(); }

void SettingBlock::setChild(QWidget *child)
{
    if (child_ == child)
        return;
    if (child_)
        child_->deleteLater();
    child_ = child;
    described_ = nullptr;
    labelsChild_ = false;
    if (child_)
        column_->addWidget(child_, 0, Qt::AlignLeft);
    labelChild();
}

void SettingBlock::setBlockEnabled(bool enabled)
{
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    refreshLook();
}

void SettingBlock::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        refreshLook();
}

void SettingBlock::refreshLook()
{
    const Theme &theme = Theme::current();
    icon_->setPixmap(materialPixmap(iconName_, enabled_ ? theme.primary : theme.disabled, 24,
                                    devicePixelRatioF()));
    setRole(title_, enabled_ ? "title" : "disabledTitle");
    setRole(description_, enabled_ ? "secondary" : "disabled");
}

} // namespace peld
