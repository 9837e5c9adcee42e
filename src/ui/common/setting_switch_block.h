#pragma once

#include "ui/common/setting_block.h"

#include <functional>

class QLabel;

namespace peld {

class ToggleSwitch;

// A settings row with an on/off switch followed by the word "On" or "Off". Moving the
// switch or pressing anywhere on the switch and its word calls `onChanged` with the
// opposite of `value`; the row shows `value` until its owner passes a new one in. Without
// `onChanged` the row is drawn disabled and reacts to nothing.
class SettingSwitchBlock : public SettingBlock {
    Q_OBJECT

public:
    using OnChanged = std::function<void(bool)>;

    SettingSwitchBlock(const QString &iconName, const QString &title, const QString &description, bool value,
                       OnChanged onChanged, QWidget *parent = nullptr);

    bool value() const { return value_; }
    void setValue(bool value);
    // An empty action disables the row.
    void setOnChanged(OnChanged onChanged);

    ToggleSwitch *toggle() const { return switch_; }
    QLabel *word() const { return word_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void request();
    void refresh();

    bool value_;
    OnChanged onChanged_;
    ToggleSwitch *switch_;
    QLabel *word_;
};

} // namespace peld
