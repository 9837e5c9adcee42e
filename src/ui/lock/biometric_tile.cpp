#include "ui/lock/biometric_tile.h"

#include "core/errors.h"
#include "frame/lock/auth_service.h"
#include "platform/biometric_service.h"
#include "ui/common/notice.h"
#include "ui/common/setting_switch_block.h"
#include "ui/common/theme.h"

#include <QCoroFuture>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace peld {

namespace {

// Asks for the password; nothing when cancelled or closed.
QFuture<std::optional<QString>> askPassword(QWidget *parent)
{
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    auto answered = std::make_shared<bool>(false);
    auto answer = [promise, answered](std::optional<QString> value) {
        if (std::exchange(*answered, true))
            return;
        promise->addResult(value);
        promise->finish();
    };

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
    QObject::connect(dialog, &QDialog::finished, dialog, [answer, field](int result) {
        answer(result == QDialog::Accepted ? std::optional<QString>(field->text()) : std::nullopt);
        field->clear();
    });
    QObject::connect(dialog, &QObject::destroyed, [answer] { answer(std::nullopt); });
    dialog->open();
    field->setFocus();
    return promise->future();
}

} // namespace

BiometricTile::BiometricTile(QWidget *parent)
    : BiometricTile(*AuthService::instance(), BiometricService::instance(), parent)
{
}

BiometricTile::BiometricTile(AuthService &auth, BiometricService &biometric, QWidget *parent)
    : QWidget(parent), auth_(auth), biometric_(biometric),
      block_(new SettingSwitchBlock(QStringLiteral("fingerprint"), tr("Unlock with fingerprint / Windows Hello"),
                                    QString(), false, {}))
{
    auto *divider = new QFrame;
    setRole(divider, "divider");
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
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

QCoro::Task<void> BiometricTile::reload()
{
    QPointer<BiometricTile> self(this);
    AuthService &auth = auth_;
    bool available = false;
    try {
        available = co_await biometric_.available();
    } catch (...) {
    }
    const std::optional<QString> stored = co_await auth.biometricPassword();
    if (!self)
        co_return;
    canCheck_ = available;
    on_ = stored.has_value();
    refresh();
}

QCoro::Task<void> BiometricTile::turnOn()
{
    QPointer<BiometricTile> self(this);
    AuthService &auth = auth_;
    BiometricService &biometric = biometric_;
    const std::optional<QString> typed = co_await askPassword(this);
    if (!typed || !self)
        co_return;
    busy_ = true;
    refresh();
    try {
        if (!co_await auth.verify(*typed)) {
            if (self)
                showNotice(this, tr("That password is not correct. Nothing was changed."));
        } else if (co_await biometric.authenticate(tr("Confirm to turn on biometric unlock for PELD"))) {
            co_await auth.enableBiometric(*typed);
            if (self)
                showNotice(this, tr("Biometric unlock is on."));
        } else if (self) {
            showNotice(this, tr("Biometric check was not completed. Nothing was changed."));
        }
    } catch (const std::exception &e) {
        qWarning("Turning on biometric unlock failed: %s", qPrintable(errorText(e)));
    }
    if (!self)
        co_return;
    busy_ = false;
    refresh();
    reload();
}

QCoro::Task<void> BiometricTile::turnOff()
{
    QPointer<BiometricTile> self(this);
    co_await auth_.disableBiometric();
    if (!self)
        co_return;
    showNotice(this, tr("Biometric unlock is off."));
    reload();
}

} // namespace peld
