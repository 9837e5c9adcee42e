#include "ui/common/setting_switch_block.h"

#include "ui/common/spacing.h"
#include "ui/common/toggle_switch.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace peld {

SettingSwitchBlock::SettingSwitchBlock(const QString &iconName, const QString &title, const QString &description,
                                       bool value, OnChanged onChanged, QWidget *parent)
    : SettingBlock(iconName, title, description, nullptr, bool(onChanged), parent), value_(value),
      onChanged_(std::move(onChanged)), switch_(new ToggleSwitch), word_(new QLabel)
{
    auto *control = new QWidget;
    control->setObjectName(QStringLiteral("switchArea"));
    auto *layout = new QHBoxLayout(control);
    noMargins(layout);
    layout->addWidget(switch_);
    layout->addWidget(word_);
    word_->setTextFormat(Qt::PlainText);
    control->installEventFilter(this);
    word_->installEventFilter(this);
    connect(switch_, &ToggleSwitch::clicked, this, &SettingSwitchBlock::request);
    setChild(control);
    setDescribedControl(switch_);
    refresh();
}

void SettingSwitchBlock::setValue(bool value)
{
    value_ = value;
    refresh();
}

void SettingSwitchBlock::setOnChanged(OnChanged onChanged)
{
    onChanged_ = std::move(onChanged);
    refresh();
}

void SettingSwitchBlock::request()
{
    if (onChanged_) {
        // Copied: the action may replace it.
        const OnChanged action = onChanged_;
        action(!value_);
    }
}

void SettingSwitchBlock::refresh()
{
    switch_->setOn(value_);
    switch_->setEnabled(bool(onChanged_));
    switch_->setAccessibleName(title());
    word_->setText(value_ ? tr("On") : tr("Off"));
    word_->setEnabled(bool(onChanged_));
    setBlockEnabled(bool(onChanged_));
}

bool SettingSwitchBlock::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease && (watched == word_ || watched == child())) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            request();
            return true;
        }
    }
    return SettingBlock::eventFilter(watched, event);
}

} // namespace peld
