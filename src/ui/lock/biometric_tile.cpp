#include "ui/lock/biometric_tile.h"

#include "core/bound_task.h"
#include "core/errors.h"
#include "frame/lock/auth_service.h"
#include "frame/lock/secret_text.h"
#include "platform/biometric_service.h"
#include "ui/common/dialog_answer.h"
#include "ui/common/dialog_focus_return.h"
#include "ui/common/notice_host.h"
#include "ui/common/password_field.h"
#include "ui/common/setting_switch_block.h"
#include "ui/common/spacing.h"
#include "ui/common/theme.h"

#include <QCoroFuture>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace peld {

namespace {

// Asks for the password; nothing when cancelled or closed.
QFuture<std::optional<QString>> askPassword(QWidget *parent)
{
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("biometricPasswordDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QObject::tr("Turn on biometric unlock"));
    auto *heading = new QLabel(dialog->windowTitle());
    setRole(heading, "heading");
    auto *text = new QLabel(QObject::tr(
        "Enter your PELD password to confirm. It is kept in the device's secure store so a fingerprint or Windows "
        "Hello check can unlock PELD. Anyone who can pass that check on this device can then open PELD."));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    auto *field = new QLineEdit;
    field->setEchoMode(QLineEdit::Password);
    clearSecretField(field);
    field->setPlaceholderText(QObject::tr("Password"));
    field->setAccessibleName(QObject::tr("Password"));
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(QObject::tr("Cancel"), QDialogButtonBox::RejectRole)->setAutoDefault(false);
    buttons->addButton(QObject::tr("Continue"), QDialogButtonBox::AcceptRole)->setAutoDefault(false);
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(heading);
    layout->addWidget(text);
    layout->addWidget(field);
    layout->addWidget(buttons);

    QObject::connect(field, &QLineEdit::returnPressed, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QFuture<std::optional<QString>> typed = dialogAnswer<std::optional<QString>>(
        dialog,
        [field](int result) {
            // A copy of its own for the check, which wipes it; the field's goes now.
            std::optional<QString> password =
                result == QDialog::Accepted ? std::optional<QString>(ownCopy(field->text())) : std::nullopt;
            clearSecretField(field);
            return password;
        },
        std::nullopt);
    returnFocusAfter(dialog);
    dialog->open();
    field->setFocus();
    return typed;
}

struct BiometricState {
    bool available = false; // a check answers on this device
    bool on = false;        // a password is kept for it
};

QCoro::Task<BiometricState> readBiometricState(AuthService &auth, BiometricService &biometric)
{
    BiometricState state;
    try {
        state.available = co_await biometric.available();
    } catch (...) {
    }
    state.on = presentThenWiped(co_await auth.biometricPassword());
    co_return state;
}

enum class EnableOutcome { wrongPassword, enabled, notChecked, failed };

// Checks the password, then the owner's biometric check, then keeps the password for it.
QCoro::Task<EnableOutcome> enableWithCheck(AuthService &auth, BiometricService &biometric, QString password,
                                           QString reason)
{
    const WipedOnExit wiped(password);
    try {
        if (!co_await auth.verify(password))
            co_return EnableOutcome::wrongPassword;
        if (!co_await biometric.authenticate(reason))
            co_return EnableOutcome::notChecked;
        co_await auth.enableBiometric(password);
        co_return EnableOutcome::enabled;
    } catch (const std::exception &e) {
        qWarning("Turning on biometric unlock failed: %s", qPrintable(errorText(e)));
        co_return EnableOutcome::failed;
    }
}

} // namespace

BiometricTile::BiometricTile(AuthService &auth, BiometricService &biometric, QWidget *parent)
    : QWidget(parent), auth_(auth), biometric_(biometric),
      block_(new SettingSwitchBlock(QStringLiteral("fingerprint"), tr("Unlock with fingerprint / Windows Hello"),
                                    QString(), false, {}))
{
    auto *divider = new QFrame;
    setRole(divider, "divider");
    auto *layout = new QVBoxLayout(this);
    packTight(layout);
    layout->addWidget(block_);
    layout->addWidget(divider);
    refresh();
    reload();
}

void BiometricTile::refresh()
{
    const bool canKeep = auth_.canKeepPassword();
    QString description;
    if (!canKeep)
        description = tr("Not offered on this device: without a protected secret store your password would be kept "
                         "in a plain file.");
    else if (!canCheck_)
        description = tr("Checking...");
    else if (*canCheck_)
        description = tr("Adds an unlock button to the login screen. Your password still works, and is kept in this "
                         "device's secure store.");
    else
        description = tr("Not available on this device (set up a fingerprint, face or Windows Hello first).");
    block_->setDescription(description);
    block_->setValue(on_);
    if (canKeep && canCheck_ == true && !busy_)
        block_->setOnChanged([this](bool on) { on ? turnOn() : turnOff(); });
    else
        block_->setOnChanged({});
}

void BiometricTile::reload()
{
    bindResult(this, readBiometricState(auth_, biometric_), [this](BiometricState state) {
        canCheck_ = state.available;
        on_ = state.on;
        refresh();
    });
}

void BiometricTile::turnOn()
{
    bindResult(this, askPassword(this), [this](std::optional<QString> typed) {
        if (!typed)
            return;
        busy_ = true;
        refresh();
        bindResult(this, enableWithCheck(auth_, biometric_, *typed, tr("Confirm to turn on biometric unlock for PELD")),
                   [this](EnableOutcome outcome) {
                       switch (outcome) {
                       case EnableOutcome::wrongPassword:
                           showNotice(this, tr("That password is not correct. Nothing was changed."),
                                      NoticeKind::failure);
                           break;
                       case EnableOutcome::enabled:
                           showNotice(this, tr("Biometric unlock is on."));
                           break;
                       case EnableOutcome::notChecked:
                           showNotice(this, tr("Biometric check was not completed. Nothing was changed."),
                                      NoticeKind::failure);
                           break;
                       case EnableOutcome::failed:
                           break;
                       }
                       busy_ = false;
                       refresh();
                       reload();
                   });
    });
}

void BiometricTile::turnOff()
{
    bindResult(this, auth_.disableBiometric(), [this] {
        showNotice(this, tr("Biometric unlock is off."));
        reload();
    });
}

} // namespace peld
