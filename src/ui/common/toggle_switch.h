#pragma once

#include <QAbstractButton>

namespace peld {

// An on/off switch drawn in the theme's colours. It shows `isOn()` and only asks for a
// change (clicked); whoever owns it decides and calls setOn.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT

public:
    explicit ToggleSwitch(QWidget *parent = nullptr);

    bool isOn() const { return on_; }
    void setOn(bool on);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool on_ = false;
};

} // namespace peld
