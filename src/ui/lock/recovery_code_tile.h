#pragma once

#include "ui/accessibility/accessible_control.h"

#include <QWidget>

#include <optional>

class QLabel;

namespace peld {

class AuthService;

// The settings row that creates the recovery code, or replaces it after asking. The new
// code is shown once, in a dialog that closes only after the owner ticks that it is
// stored. Screen readers see a button whose press action does what Enter and a click do.
class RecoveryCodeTile : public QWidget, public AccessibleControl {
    Q_OBJECT

public:
    explicit RecoveryCodeTile(AuthService &auth, QWidget *parent = nullptr);

    QString subtitle() const;
    std::optional<bool> hasCode() const { return hasCode_; }

    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    void accessiblePress() override { create(); }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void reload();
    void create();
    void makeCode();
    void refresh();

    AuthService &auth_;
    std::optional<bool> hasCode_;
    bool working_ = false;
    QLabel *subtitle_;
};

} // namespace peld
