#pragma once

#include <QWidget>

#include <optional>

class QLabel;

namespace peld {

class AuthService;

// The settings row that creates the recovery code, or replaces it after asking. The new
// code is shown once, in a dialog that closes only after the owner ticks that it is
// stored.
class RecoveryCodeTile : public QWidget {
    Q_OBJECT

public:
    explicit RecoveryCodeTile(AuthService &auth, QWidget *parent = nullptr);

    QString subtitle() const;
    std::optional<bool> hasCode() const { return hasCode_; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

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
