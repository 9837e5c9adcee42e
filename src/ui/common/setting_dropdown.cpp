#include "ui/common/choice_box.h"
#include "ui/common/setting_dropdown.h"

#include "ui/common/spacing.h"
#include "ui/common/wheel_guard.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

namespace peld {

SettingDropdown::SettingDropdown(QVariant value, QList<Item> items, OnChanged onChanged, const QString &hint,
                                 QWidget *parent)
    : QWidget(parent), value_(std::move(value)), items_(std::move(items)), onChanged_(std::move(onChanged)),
      hint_(hint), combo_(new ChoiceBox)
{
    auto *layout = new QVBoxLayout(this);
    noMargins(layout);
    layout->addWidget(combo_);
    combo_->setPlaceholderText(hint_);
    combo_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    takeWheelOnlyWhenFocused(combo_);
    connect(combo_, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || index >= items_.size())
            return;
        const QVariant chosen = items_.at(index).value;
        if (onChanged_) {
            const OnChanged action = onChanged_;
            action(chosen);
        }
        // Back to what the owner says is chosen (it may have passed the new value in).
        combo_->setCurrentIndex(indexOf(value_));
    });
    refresh();
}

void SettingDropdown::setLabel(const QString &name, QLabel *label)
{
    QString plain = name;
    if (plain.endsWith(QLatin1String(" *")))
        plain.chop(2);
    combo_->setAccessibleName(plain);
    labelText_ = plain;
    if (label) {
        label->setBuddy(combo_);
        label->setAccessibleName(plain);
    }
}

bool SettingDropdown::hasLabel() const { return !combo_->accessibleName().isEmpty(); }

void SettingDropdown::setValue(const QVariant &value)
{
    value_ = value;
    combo_->setCurrentIndex(indexOf(value_));
}

void SettingDropdown::setItems(QList<Item> items)
{
    items_ = std::move(items);
    refresh();
}

QString SettingDropdown::shownText() const
{
    const int index = combo_->currentIndex();
    return index >= 0 ? combo_->itemText(index) : hint_;
}

void SettingDropdown::refresh()
{
    const QSignalBlocker blocker(combo_);
    combo_->clear();
    for (const Item &item : items_)
        combo_->addItem(item.label);
    combo_->setCurrentIndex(indexOf(value_));
}

int SettingDropdown::indexOf(const QVariant &value) const
{
    if (!value.isValid())
        return -1;
    for (int i = 0; i < items_.size(); ++i) {
        if (items_.at(i).value == value)
            return int(i);
    }
    return -1;
}

} // namespace peld
