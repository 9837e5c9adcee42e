#include "ui/lock/forgot_password_screen.h"

#include "core/bound_task.h"
#include "core/delay.h"
#include "core/errors.h"
#include "frame/lock/new_password.h"
#include "sync/erase_service.h"
#include "ui/accessibility/announce.h"
#include "ui/common/keyboard_focus.h"
#include "ui/common/app_bar.h"
#include "ui/common/centred_column.h"
#include "ui/accessibility/error_line.h"
#include "ui/common/icons.h"
#include "ui/accessibility/accessible_events.h"
#include "ui/common/password_field.h"
#include "ui/common/progress_ring.h"
#include "ui/common/screen_stack.h"
#include "ui/common/spacing.h"
#include "ui/common/text_blocks.h"
#include "ui/common/theme.h"

#include <QAction>
#include <QCoroFuture>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace peld {

bool ForgotPasswordScreen::eraseConfirmed(const QString &text) { return EraseService::isConfirmed(text); }

ForgotPasswordScreen::ForgotPasswordScreen(AuthService &auth, EraseAllAction onErase, Delay &delay, QWidget *parent)
    : QWidget(parent), auth_(auth), onErase_(std::move(onErase)), delay_(delay), loading_(new ProgressRing(32)),
      noCode_(paragraph(tr("No recovery code was created on this device, so this option is not available. You can "
                           "still erase this device and start again (below)."))),
      code_(new QLineEdit), codeError_(new ErrorLine(code_)), check_(new QPushButton(tr("Check code"))),
      newPassword_(new QLineEdit), confirm_(new QLineEdit), reveal_(new QAction(this)),
      passwordError_(new ErrorLine(newPassword_)),
      setPassword_(new QPushButton(tr("Set new password and open PELD"))), eraseHeader_(new QToolButton),
      eraseWord_(new QLineEdit), eraseError_(new ErrorLine(eraseWord_)),
      erase_(new QPushButton(tr("Erase this device")))
{
    setObjectName(QStringLiteral("forgotPasswordScreen"));
    buildCodeForm();
    buildPasswordForm();
    auto *card = new QFrame;
    buildEraseCard(card);
    auto *divider = new QFrame;
    setRole(divider, "divider");

    auto *heading = paragraph(tr("Use your recovery code"), "heading");
    const CentredColumn body = makeCentredColumn();
    for (QWidget *part : {static_cast<QWidget *>(heading), static_cast<QWidget *>(loading_), static_cast<QWidget *>(noCode_),
                          codeForm_, passwordForm_, static_cast<QWidget *>(divider), static_cast<QWidget *>(card)})
        body.column->addWidget(part);
    body.column->setAlignment(loading_, Qt::AlignHCenter);
    body.column->addStretch();

    QVBoxLayout *layout = underAppBar(this, new AppBar(tr("Forgot password")));
    layout->addWidget(body.scrollArea, 1);
    followTheme(this, [this] {
        eraseHeader_->setIcon(materialIcon(QStringLiteral("delete_forever"), Theme::current().error));
        refresh();
    });
    init();
}

void ForgotPasswordScreen::buildCodeForm()
{
    code_->setObjectName(QStringLiteral("recoveryCode"));
    code_->setPlaceholderText(QStringLiteral("XXXX-XXXX-XXXX-XXXX-XXXX"));
    code_->setAccessibleName(tr("Recovery code"));
    code_->setInputMethodHints(Qt::ImhPreferUppercase | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    clearSecretField(code_);
    connect(code_, &QLineEdit::returnPressed, this, [this] { checkCode(); });
    setVariant(check_, "filled");
    connect(check_, &QPushButton::clicked, this, [this] { checkCode(); });
    codeError_->setObjectName(QStringLiteral("codeError"));
    codeIntro_ = paragraph(tr("Enter the recovery code you saved. You can then choose a new password and nothing "
                              "is lost."));
    codeForm_ = stackedColumn({codeIntro_,
                               paragraph(tr("Recovery code"), "secondary"), code_, codeError_, check_},
                              Spacing::gap::items);
}

void ForgotPasswordScreen::buildPasswordForm()
{
    for (QLineEdit *field : {newPassword_, confirm_}) {
        field->setEchoMode(QLineEdit::Password);
        field->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
        clearSecretField(field);
    }
    newPassword_->setPlaceholderText(tr("New password"));
    newPassword_->setAccessibleName(tr("New password"));
    confirm_->setPlaceholderText(tr("Confirm new password"));
    confirm_->setAccessibleName(tr("Confirm new password"));
    newPassword_->addAction(reveal_, QLineEdit::TrailingPosition);
    connect(reveal_, &QAction::triggered, this, [this] {
        hidden_ = !hidden_;
        refresh();
    });
    connect(confirm_, &QLineEdit::returnPressed, this, [this] { setNewPassword(); });
    // "Passwords do not match." is no longer known once either of them changes.
    passwordError_->withdrawWhenEdited(confirm_, {newPassword_, confirm_});
    setVariant(setPassword_, "filled");
    connect(setPassword_, &QPushButton::clicked, this, [this] { setNewPassword(); });
    passwordError_->setObjectName(QStringLiteral("passwordError"));
    passwordIntro_ = paragraph(tr("Code accepted. Choose a new password."));
    passwordForm_ = stackedColumn({passwordIntro_, newPassword_, confirm_,
                                   passwordError_, setPassword_},
                                  Spacing::gap::items);
    placeRevealButton(newPassword_, reveal_, setPassword_);
    filterAccessibleEvents();
}

void ForgotPasswordScreen::buildEraseCard(QFrame *card)
{
    eraseHeader_->setObjectName(QStringLiteral("eraseHeader"));
    eraseHeader_->setText(tr("No code? Erase this device and start again"));
    eraseHeader_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    eraseHeader_->setCheckable(true);
    eraseHeader_->setAutoRaise(true);
    eraseHeader_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    eraseWord_->setObjectName(QStringLiteral("eraseWord"));
    eraseWord_->setPlaceholderText(tr("Type ERASE to confirm"));
    eraseWord_->setAccessibleName(tr("Type ERASE to confirm"));
    eraseWord_->setInputMethodHints(Qt::ImhPreferUppercase | Qt::ImhNoPredictiveText);
    connect(eraseWord_, &QLineEdit::textChanged, this, &ForgotPasswordScreen::refresh);
    // Only the red button erases: Enter in the typed confirmation does nothing.
    setVariant(erase_, "danger");
    connect(erase_, &QPushButton::clicked, this, [this] { erase(); });
    keepFocusThroughWork(erase_);
    eraseError_->setObjectName(QStringLiteral("eraseError"));
    eraseBody_ = stackedColumn(
        {paragraph(tr("This permanently deletes everything PELD holds on THIS device: vehicles, service and fuel "
                      "records, photos, documents, settings, your cloud sign-ins and the password. You then choose "
                      "a new password.")),
         paragraph(tr("Your data is only recoverable if you had already synced it to OneDrive or Google Drive: after "
                      "erasing, sign in to the same account under Settings > Sync and sync to bring it back. Nothing "
                      "in the cloud is deleted. If you never synced, the data on this device is gone for good.")),
         eraseWord_, eraseError_, erase_}, 12);
    eraseBody_->hide();
    connect(eraseHeader_, &QToolButton::toggled, eraseBody_, &QWidget::setVisible);
    setRole(card, "dangerCard");
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->addWidget(eraseHeader_);
    cardLayout->addWidget(eraseBody_);
}

ForgotPasswordScreen::~ForgotPasswordScreen()
{
    for (QLineEdit *field : {code_, newPassword_, confirm_})
        clearSecretField(field);
    eraseWord_->clear();
}

void ForgotPasswordScreen::refresh()
{
    loading_->setVisible(!hasCode_);
    noCode_->setVisible(hasCode_ == false);
    codeForm_->setVisible(hasCode_ == true && !codeAccepted_);
    passwordForm_->setVisible(hasCode_ == true && codeAccepted_);
    check_->setEnabled(!busy_);
    setPassword_->setEnabled(!busy_);
    erase_->setEnabled(!busy_ && eraseConfirmed(eraseWord_->text()));
    for (QLineEdit *field : {newPassword_, confirm_})
        field->setEchoMode(hidden_ ? QLineEdit::Password : QLineEdit::Normal);
    reveal_->setIcon(materialIcon(hidden_ ? QStringLiteral("visibility") : QStringLiteral("visibility_off"),
                                  Theme::current().onSurfaceVariant));
    reveal_->setToolTip(hidden_ ? tr("Show password") : tr("Hide password"));
    reveal_->setText(reveal_->toolTip()); // the name of its button for screen readers
    ScreenStack::setBackAllowed(this, !busy_);
}

void ForgotPasswordScreen::setBusy(bool busy)
{
    busy_ = busy;
    refresh();
}

void ForgotPasswordScreen::close(ForgotResult result)
{
    if (ScreenStack *stack = ScreenStack::of(this); stack && stack->top() == this)
        stack->pop();
    Q_EMIT finished(result);
}

void ForgotPasswordScreen::init()
{
    bindResult(
        this, auth_.hasRecoveryCode(),
        [this](bool has) {
            hasCode_ = has;
            refresh();
            // What the screen offers is said as it appears, after the field it starts on.
            if (has)
                code_->setFocus();
            announceText(this, (has ? codeIntro_ : noCode_)->text());
        },
        [](const std::exception &) {
            // The ring stays; the erase section still works.
        });
}

void ForgotPasswordScreen::checkCode()
{
    if (busy_ || hasCode_ != true || codeAccepted_)
        return;
    codeError_->clearError();
    // Pressed by its button, the keyboard goes to the code at once: the button is disabled
    // while the code is checked, and whatever comes next (the erase) must not hold it then.
    if (check_->hasFocus())
        code_->setFocus(Qt::OtherFocusReason);
    setBusy(true);
    bindResult(
        this, auth_.verifyRecoveryCode(code_->text()),
        [this](bool accepted) {
            if (accepted) {
                failures_ = 0;
                codeAccepted_ = true;
                // The code has done its work: the new password needs it no longer.
                clearSecretField(code_);
                setBusy(false);
                // The step that appeared is said after the field the keyboard is on.
                newPassword_->setFocus();
                announceText(this, passwordIntro_->text());
                return;
            }
            failures_ += 1;
            bindResult(this, delay_.wait(qMin(failures_, 5) * 1000), [this] {
                // The keyboard goes to the code to put it right, never on to the erase.
                codeError_->sayAtField(tr("That is not the recovery code."));
                setBusy(false);
            });
        },
        [this](const std::exception &e) {
            codeError_->sayAtField(tr("Something went wrong: %1").arg(errorText(e)));
            setBusy(false);
        });
}

void ForgotPasswordScreen::setNewPassword()
{
    if (busy_ || !codeAccepted_)
        return;
    const QString password = newPassword_->text();
    if (const NewPassword::Problem problem = NewPassword::check(password, confirm_->text());
        problem != NewPassword::Problem::none) {
        passwordError_->setField(problem == NewPassword::Problem::mismatch ? confirm_ : newPassword_);
        passwordError_->sayAtField(NewPassword::sentence(problem));
        return;
    }
    passwordError_->clearError();
    if (setPassword_->hasFocus())
        confirm_->setFocus(Qt::OtherFocusReason);
    setBusy(true);
    bindResult(
        this, auth_.setUp(password),
        [this] {
            clearSecretField(newPassword_);
            clearSecretField(confirm_);
            close(ForgotResult::recovered);
        },
        [this](const std::exception &e) {
            passwordError_->setField(newPassword_);
            passwordError_->sayAtField(tr("Something went wrong: %1").arg(errorText(e)));
            setBusy(false);
        });
}

void ForgotPasswordScreen::erase()
{
    if (busy_ || !eraseConfirmed(eraseWord_->text()) || !onErase_)
        return;
    eraseError_->clearError();
    setBusy(true);
    bindResult(
        this, onErase_(false), [this] { close(ForgotResult::erased); },
        [this](const std::exception &e) {
            // The keyboard stays on the erase button, which takes it back as it is enabled.
            eraseError_->say(tr("Could not erase everything: %1").arg(errorText(e)));
            setBusy(false);
        });
}

} // namespace peld
