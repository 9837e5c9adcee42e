#pragma once

#include "frame/lock/auth_service.h"
#include "ui/accessibility/error_line.h"
#include "ui/services/shell_services.h"

#include <QCoroTask>
#include <QFuture>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace peld {

class Delay;

class ProgressRing;

// The way out of a forgotten password: the recovery code and a new password (nothing is
// lost), or erasing everything on this device. It closes itself with `finished`
// (recovered or erased); going back closes it without a result. While it works it cannot
// be left.
class ForgotPasswordScreen : public QWidget {
    Q_OBJECT

public:
    // `onErase` is called with no cloud deletion: only this device is erased.
    ForgotPasswordScreen(AuthService &auth, EraseAllAction onErase, Delay &delay, QWidget *parent = nullptr);
    ~ForgotPasswordScreen() override;

    // The text that lets the erase go ahead: "ERASE", whatever the case and the spaces
    // around it.
    static bool eraseConfirmed(const QString &text);

    QLineEdit *codeField() const { return code_; }
    QPushButton *checkButton() const { return check_; }
    ErrorLine *codeError() const { return codeError_; }
    QLabel *noCodeText() const { return noCode_; }
    QLineEdit *newPasswordField() const { return newPassword_; }
    QLineEdit *confirmField() const { return confirm_; }
    QAction *revealAction() const { return reveal_; }
    QPushButton *setPasswordButton() const { return setPassword_; }
    ErrorLine *passwordError() const { return passwordError_; }
    QToolButton *eraseHeader() const { return eraseHeader_; }
    QLineEdit *eraseField() const { return eraseWord_; }
    QPushButton *eraseButton() const { return erase_; }
    ErrorLine *eraseError() const { return eraseError_; }
    std::optional<bool> hasCode() const { return hasCode_; }
    bool isBusy() const { return busy_; }

Q_SIGNALS:
    void finished(peld::ForgotResult result);

private:
    // The recovery code and "Check code".
    void buildCodeForm();
    // The new password, once the code is accepted.
    void buildPasswordForm();
    // The erase section, collapsed at first, in its danger card.
    void buildEraseCard(QFrame *card);
    void init();
    void checkCode();
    void setNewPassword();
    void erase();
    void close(ForgotResult result);
    void setBusy(bool busy);
    void refresh();

    AuthService &auth_;
    EraseAllAction onErase_;
    Delay &delay_;

    std::optional<bool> hasCode_;
    bool codeAccepted_ = false;
    bool busy_ = false;
    bool hidden_ = true;
    int failures_ = 0;

    ProgressRing *loading_;
    QLabel *noCode_;
    QLabel *codeIntro_ = nullptr;
    QLabel *passwordIntro_ = nullptr;
    QWidget *codeForm_;
    QLineEdit *code_;
    ErrorLine *codeError_;
    QPushButton *check_;
    QWidget *passwordForm_;
    QLineEdit *newPassword_;
    QLineEdit *confirm_;
    QAction *reveal_;
    ErrorLine *passwordError_;
    QPushButton *setPassword_;
    QToolButton *eraseHeader_;
    QWidget *eraseBody_;
    QLineEdit *eraseWord_;
    ErrorLine *eraseError_;
    QPushButton *erase_;
};

} // namespace peld
