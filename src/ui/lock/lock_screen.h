#pragma once

#include "ui/services/shell_services.h"

#include <QFuture>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace peld {

class ErrorLine;

class AppBar;
class AuthService;
class BiometricService;
class Delay;
class ProgressRing;
struct LockState;

// What the application shows while locked: the first-run form that creates the app
// password when none is stored, otherwise the unlock form (password, biometric unlock,
// "Forgot password?"). Both forms can open the sample mode; the footer asks for a manual
// update check. The screen must live in a ScreenStack (the forgotten-password screen is
// pushed onto it).
class LockScreen : public QWidget {
    Q_OBJECT

public:
    // `onErase` erases everything on the device; it is handed on to the forgotten-password
    // screen.
    LockScreen(AuthService &auth, BiometricService &biometric, EraseAllAction onErase, Delay &delay,
               QWidget *parent = nullptr);
    ~LockScreen() override;

    // Offers "Try with sample data" while an action is given; an empty one hides it.
    void setTrySample(std::function<void()> onTrySample);
    // Whether records exist: the first-run form then says that the new password will
    // protect them.
    void setRecordsCheck(std::function<QFuture<bool>()> holdsRecords);

    // The parts of the form are named "password", "confirm", "reveal" (the eye in the
    // password field), "remember", "error", "submit", "biometricUnlock", "forgotPassword",
    // "trySample" and "footer"; while the secret store cannot be read, "loadError" says
    // what went wrong, with "retry" and, for a damaged store file, "loadErase" (the way out
    // through erasing the device); "recordsNote" is the first-run line about records
    // already there.
    QString title() const;
    // Nothing while loading, false for the first-run form, true for the unlock form.
    std::optional<bool> isSetUp() const { return isSetUp_; }
    bool isBusy() const { return busy_; }

Q_SIGNALS:
    // The password was created, accepted or recovered, or the biometric check passed.
    void unlocked();
    // The owner asked for a manual update check (the footer).
    void checkForUpdateRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The loading page: a ring, or what went wrong with a way to try again (and out).
    void buildLoading();
    // The password and its confirmation.
    void addPasswordFields(QVBoxLayout *c);
    // "Remember password" with its line, and the error line.
    void addRememberAndError(QVBoxLayout *c);
    // Submit, biometric unlock, "Forgot password?" and "Try with sample data".
    void addButtons(QVBoxLayout *c);
    // The version line that checks for an update.
    void buildFooter();
    void init();
    void showState(const LockState &state);
    void submit();
    void biometricUnlock();
    void openForgot();
    void showLoadError(const std::exception &error);
    void afterErase();
    // Shows the error under the fields, as the error of `field` (the password by default).
    void fail(const QString &message, QLineEdit *field = nullptr);
    void showError(const QString &message, QLineEdit *field);
    void setBusy(bool busy);
    void setRevealed(bool revealed);
    void succeed();
    void refresh();

    AuthService &auth_;
    BiometricService &biometric_;
    EraseAllAction onErase_;
    Delay &delay_;
    std::function<void()> onTrySample_;
    std::function<QFuture<bool>()> holdsRecords_;

    std::optional<bool> isSetUp_;
    bool started_ = false;
    bool busy_ = false;
    bool hidden_ = true;
    bool revealBlocked_ = false; // the field holds the remembered password
    bool biometricOffered_ = false;
    bool done_ = false;
    bool submitHadFocus_ = false;
    int failures_ = 0;

    AppBar *appBar_;
    QStackedWidget *body_;
    QWidget *loading_;
    QLabel *loadError_;
    QPushButton *retry_;
    QPushButton *loadErase_;
    QLabel *recordsNote_;
    QWidget *form_;
    QLabel *intro_;
    QLineEdit *password_;
    QLineEdit *confirm_;
    QAction *reveal_;
    QCheckBox *remember_;
    QLabel *rememberLine_;
    ErrorLine *error_;
    QPushButton *submit_;
    ProgressRing *submitRing_;
    QPushButton *biometricButton_;
    QPushButton *forgot_;
    QPushButton *sample_;
    QPushButton *footer_;
};

} // namespace peld
