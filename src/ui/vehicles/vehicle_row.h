#pragma once

#include "store/vehicle.h"
#include "ui/accessibility/accessible_control.h"

#include <QFrame>

class QCheckBox;
class QLabel;

namespace peld {

class VehicleAvatar;

// One vehicle in the list: avatar, make and model, the registration line, and the
// "Owned" tick, which writes at once.
class VehicleRow final : public QFrame, public AccessibleControl {
    Q_OBJECT

public:
    VehicleRow(const Vehicle &vehicle, VehicleAvatar *avatar, QWidget *parent = nullptr);

    const QString &vehicleId() const { return id_; }
    QLabel *title() const { return title_; }
    QLabel *subtitle() const { return subtitle_; }
    QCheckBox *ownedBox() const { return owned_; }
    VehicleAvatar *avatar() const { return avatar_; }
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    // The thin line above the row, from the texts' start (every row but the first).
    void setDivided(bool divided);

    // "AB12 CDE • 2019", "No reg. • 2019 • Not owned".
    static QString subtitleOf(const Vehicle &vehicle);
    // Its end after the registration, which stays whole when the line is cut: " • 2019 • Not owned".
    static QString subtitleEndOf(const Vehicle &vehicle);

    // A button to screen readers: its press action opens the vehicle, as Enter does.
    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    void accessiblePress() override { Q_EMIT activated(); }
    // The row whose details show beside the list is the selected one.
    void addAccessibleState(QAccessible::State &state) const override
    {
        state.selectable = true;
        state.selected = selected_;
    }

Q_SIGNALS:
    void activated();
    void ownedChanged(bool owned);
    void deleteRequested();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void stepWithinTheList(bool down);
    void restyle();

    QString id_;
    VehicleAvatar *avatar_;
    QLabel *title_;
    QLabel *subtitle_;
    QCheckBox *owned_;
    bool selected_ = false;
    bool divided_ = false;
};

} // namespace peld
