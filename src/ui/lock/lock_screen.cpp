#include "ui/lock/lock_screen.h"

#include "core/app_version.h"
#include "core/bound_task.h"
#include "core/delay.h"
#include "core/errors.h"
#include "frame/lock/auth_service.h"
#include "frame/lock/new_password.h"
#include "frame/lock/secret_text.h"
#include "platform/biometric_service.h"
#include "platform/secret_store.h"
#include "ui/common/keyboard_focus.h"
#include "ui/accessibility/error_line.h"
#include "ui/common/app_bar.h"
#include "ui/common/centred_column.h"
#include "ui/common/icons.h"
#include "ui/common/progress_ring.h"
#include "ui/common/screen_stack.h"
#include "ui/common/notice.h"
#include "ui/accessibility/accessible_events.h"
#include "ui/common/password_field.h"
#include "ui/common/spacing.h"
#include "ui/common/text_blocks.h"
#include "ui/common/theme.h"
#include "ui/lock/forgot_password_screen.h"

#include <QAction>
#include <QCheckBox>
#include <QCoroFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace peld {

// What the lock screen shows first.
struct LockState {
    bool setUp = false;
    std::optional<QString> remembered; // the kept password, when the owner asked for it
    bool recordsLeft = false;          // records without a password: the first-run form says so
};

namespace {

QWidget *banner()
{
    auto *label = new QLabel;
    label->setAlignment(Qt::AlignCenter);
    label->setAccessibleName(QStringLiteral("PELD - Peldarium"));
    const QPixmap picture(QStringLiteral(":/images/peld_banner.png"));
    if (!picture.isNull())
        label->setPixmap(picture.scaledToWidth(432, Qt::SmoothTransformation));
    else
        followTheme(label, [label] {
            label->setPixmap(
                materialPixmap(QStringLiteral("lock"), Theme::current().primary, 56, label->devicePixelRatioF()));
        });
    return label;
}

QCoro::Task<LockState> readLockState(AuthService &auth, std::function<QFuture<bool>()> holdsRecords)
{
    LockState state;
    state.setUp = co_await auth.isSetUp();
    if (state.setUp)
        state.remembered = co_await auth.rememberedPassword();
    if (!state.setUp && holdsRecords) {
        try {
            state.recordsLeft = co_await holdsRecords();
        } catch (...) {
            // Only the note depends on it.
        }
    }
    co_return state;
}

// Whether biometric unlock can be offered: a stored password and a check that answers.
QCoro::Task<bool> biometricReady(AuthService &auth, BiometricService &biometric)
{
    if (!presentThenWiped(co_await auth.biometricPassword()))
        co_return false;
    try {
        co_return co_await biometric.available();
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<bool> biometricPassed(BiometricService &biometric, QString reason)
{
    try {
        co_return co_await biometric.authenticate(reason);
    } catch (...) {
        co_return false;
    }
}

// Unlocks with the password kept for biometric unlock; when it no longer matches, the
// kept copy is removed and the answer is false.
QCoro::Task<bool> unlockWithStoredPassword(AuthService &auth)
{
    std::optional<QString> stored = co_await auth.biometricPassword();
    QString password = stored.value_or(QString());
    stored.reset();
    const WipedOnExit wiped(password);
    if (!password.isEmpty() && co_await auth.verify(password))
        co_return true;
    co_await auth.disableBiometric();
    co_return false;
}

// Creates the password on the first run, or checks it; then keeps or forgets the copy for
// "remember password". False when the password is wrong.
QCoro::Task<bool> acceptPassword(AuthService &auth, bool firstRun, QString password, bool remember)
{
    if (firstRun)
        co_await auth.setUp(password);
    else if (!co_await auth.verify(password))
        co_return false;
    try {
        if (remember && auth.canKeepPassword())
            co_await auth.rememberPassword(password);
        else
            co_await auth.forgetPassword();
    } catch (...) {
        // Keeping the copy is a convenience; the unlock goes ahead.
    }
    co_return true;
}

} // namespace

LockScreen::LockScreen(AuthService &auth, BiometricService &biometric, EraseAllAction onErase, Delay &delay,
                       QWidget *parent)
    : QWidget(parent), auth_(auth), biometric_(biometric), onErase_(std::move(onErase)), delay_(delay),
      appBar_(new AppBar(tr("PELD"))), body_(new QStackedWidget), loading_(new QWidget),
      loadError_(paragraph(QString())), retry_(new QPushButton(tr("Try again"))),
      loadErase_(new QPushButton(tr("Erase this device and start again"))),
      recordsNote_(paragraph(tr("This computer already holds PELD records but no password for them was found; the "
                                "password you create now will protect them."))),
      form_(nullptr),
      intro_(paragraph(tr("Choose a password to protect this app. Keep it somewhere safe. Once you are in, create a "
                          "recovery code in Settings so a forgotten password does not mean losing your data."))),
      password_(new QLineEdit), confirm_(new QLineEdit), reveal_(new QAction(this)),
      remember_(new QCheckBox(tr("Remember password"))), rememberLine_(paragraph(QString())),
      error_(new ErrorLine), submit_(new QPushButton), submitRing_(new ProgressRing(18)),
      biometricButton_(new QPushButton(tr("Unlock with fingerprint / Windows Hello"))),
      forgot_(new QPushButton(tr("Forgot password?"))), sample_(new QPushButton(tr("Try with sample data"))),
      footer_(new QPushButton(tr("PELD version %1\nClick to check for update").arg(appVersion())))
{
    setObjectName(QStringLiteral("lockScreen"));
    filterAccessibleEvents();

    buildLoading();
    const CentredColumn column = makeCentredColumn();
    form_ = column.scrollArea;
    QVBoxLayout *c = column.column;
    c->addWidget(banner());
    c->addWidget(intro_);
    recordsNote_->setObjectName(QStringLiteral("recordsNote"));
    recordsNote_->hide();
    c->addWidget(recordsNote_);

    addPasswordFields(c);
    addRememberAndError(c);
    addButtons(c);
    c->addStretch();
    // Tab goes field to field, then to the button that acts on them; the eye follows it.
    placeRevealButton(password_, reveal_, submit_);

    body_->addWidget(loading_);
    body_->addWidget(form_);

    buildFooter();
    QVBoxLayout *layout = underAppBar(this, appBar_);
    layout->addWidget(body_, 1);
    layout->addWidget(footer_, 0, Qt::AlignHCenter);
    followTheme(this, [this] {
        biometricButton_->setIcon(materialIcon(QStringLiteral("fingerprint"), Theme::current().onSecondaryContainer));
        sample_->setIcon(materialIcon(QStringLiteral("explore"), Theme::current().primary));
        refresh();
    });
}

void LockScreen::buildLoading()
{
    // Loading: a ring in the middle, or what went wrong with a way to try again (and out).
    auto *loadingLayout = new QVBoxLayout(loading_);
    setMargins(loadingLayout, Spacing::xl);
    loadingLayout->addStretch();
    loadingLayout->addWidget(new ProgressRing(40), 0, Qt::AlignCenter);
    auto *errorColumn = new QWidget;
    errorColumn->setMaximumWidth(480);
    errorColumn->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *errorLayout = new QVBoxLayout(errorColumn);
    noMargins(errorLayout);
    errorLayout->setSpacing(Spacing::gap::items);
    errorLayout->addWidget(loadError_);
    errorLayout->addWidget(retry_, 0, Qt::AlignHCenter);
    errorLayout->addWidget(loadErase_, 0, Qt::AlignHCenter);
    // Centred, as wide as the text needs up to the column's width, so no line is cut off.
    auto *errorRow = new QHBoxLayout;
    errorRow->addStretch();
    errorRow->addWidget(errorColumn, 1);
    errorRow->addStretch();
    loadingLayout->addLayout(errorRow);
    loadingLayout->addStretch();
    setRole(loadError_, "error");
    loadError_->setObjectName(QStringLiteral("loadError"));
    loadError_->setAlignment(Qt::AlignCenter);
    loadError_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    loadError_->hide();
    retry_->hide();
    loadErase_->hide();
    setVariant(retry_, "filled");
    retry_->setObjectName(QStringLiteral("retry"));
    setVariant(loadErase_, "text");
    loadErase_->setObjectName(QStringLiteral("loadErase"));
    connect(retry_, &QPushButton::clicked, this, [this] {
        loadError_->hide();
        retry_->hide();
        loadErase_->hide();
        loading_->findChild<ProgressRing *>()->show();
        init();
    });
    connect(loadErase_, &QPushButton::clicked, this, &LockScreen::openForgot);
}

void LockScreen::addPasswordFields(QVBoxLayout *c)
{
    for (QLineEdit *field : {password_, confirm_}) {
        field->setEchoMode(QLineEdit::Password);
        field->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
        clearSecretField(field);
    }
    password_->setObjectName(QStringLiteral("password"));
    password_->setPlaceholderText(tr("Password"));
    password_->setAccessibleName(tr("Password"));
    confirm_->setObjectName(QStringLiteral("confirm"));
    confirm_->setPlaceholderText(tr("Confirm password"));
    confirm_->setAccessibleName(tr("Confirm password"));
    reveal_->setObjectName(QStringLiteral("reveal"));
    password_->addAction(reveal_, QLineEdit::TrailingPosition);
    connect(reveal_, &QAction::triggered, this, [this] { setRevealed(hidden_); });
    connect(password_, &QLineEdit::textEdited, this, [this](const QString &text) {
        // Everything in the field is now the owner's own typing.
        if (revealBlocked_ && text.isEmpty()) {
            revealBlocked_ = false;
            refresh();
        }
    });
    connect(password_, &QLineEdit::returnPressed, this, [this] {
        if (isSetUp_ == true)
            submit();
    });
    connect(confirm_, &QLineEdit::returnPressed, this, [this] { submit(); });
    // "Passwords do not match." is no longer known once either of them changes.
    error_->withdrawWhenEdited(confirm_, {password_, confirm_});
    c->addWidget(password_);
    c->addWidget(confirm_);
}

void LockScreen::addRememberAndError(QVBoxLayout *c)
{
    remember_->setObjectName(QStringLiteral("remember"));
    setRole(rememberLine_, "secondary");
    c->addWidget(remember_);
    c->addWidget(rememberLine_);

    error_->setObjectName(QStringLiteral("error"));
    // The line keeps its place while empty, so the buttons below stay put at each wrong try.
    error_->setKeepsPlace(true);
    c->addWidget(error_);
}

void LockScreen::addButtons(QVBoxLayout *c)
{
    setVariant(submit_, "filled");
    submit_->setObjectName(QStringLiteral("submit"));
    auto *ringLayout = new QHBoxLayout(submit_);
    noMargins(ringLayout);
    ringLayout->addWidget(submitRing_, 0, Qt::AlignCenter);
    submitRing_->hide();
    connect(submit_, &QPushButton::clicked, this, [this] { submit(); });
    c->addWidget(submit_);

    biometricButton_->setObjectName(QStringLiteral("biometricUnlock"));
    setVariant(biometricButton_, "tonal");
    connect(biometricButton_, &QPushButton::clicked, this, [this] { biometricUnlock(); });
    c->addWidget(biometricButton_);

    forgot_->setObjectName(QStringLiteral("forgotPassword"));
    setVariant(forgot_, "text");
    connect(forgot_, &QPushButton::clicked, this, &LockScreen::openForgot);
    c->addWidget(forgot_);

    setVariant(sample_, "text");
    sample_->setObjectName(QStringLiteral("trySample"));
    connect(sample_, &QPushButton::clicked, this, [this] {
        if (!busy_ && onTrySample_)
            onTrySample_();
    });
    c->addWidget(sample_);
}

void LockScreen::buildFooter()
{
    setVariant(footer_, "text");
    setRole(footer_, "footer");
    footer_->setObjectName(QStringLiteral("footer"));
    Notice::keepClearOf(footer_);
    connect(footer_, &QPushButton::clicked, this, &LockScreen::checkForUpdateRequested);
}

LockScreen::~LockScreen()
{
    clearSecretField(password_);
    clearSecretField(confirm_);
}

void LockScreen::setRecordsCheck(std::function<QFuture<bool>()> holdsRecords)
{
    holdsRecords_ = std::move(holdsRecords);
}

void LockScreen::setTrySample(std::function<void()> onTrySample)
{
    const bool withdrawn = onTrySample_ && !onTrySample;
    onTrySample_ = std::move(onTrySample);
    // Withdrawn while it has the keyboard (the sample data opening), the button hands the
    // keyboard to the screen itself, unheard, rather than to the next button, which a
    // screen reader would say before the sample data.
    if (withdrawn && sample_->hasFocus()) {
        setFocusUntold(this, true);
        setFocus(Qt::OtherFocusReason);
    }
    refresh();
    if (onTrySample_ && hasFocus()) {
        setFocusUntold(this, false);
        sample_->setFocus(Qt::OtherFocusReason);
    }
}

QString LockScreen::title() const { return appBar_->title(); }

void LockScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!std::exchange(started_, true))
        init();
}

void LockScreen::refresh()
{
    const bool firstRun = isSetUp_ == false;
    const bool unlockForm = isSetUp_ == true;
    appBar_->setTitle(firstRun ? tr("Create a password") : tr("PELD"));
    // What a screen reader says as the keyboard comes to the form.
    setAccessibleName(firstRun ? tr("Create a password") : (unlockForm ? tr("Unlock") : tr("PELD")));
    body_->setCurrentWidget(isSetUp_ ? form_ : loading_);

    intro_->setVisible(firstRun);
    if (!firstRun)
        recordsNote_->hide();
    confirm_->setVisible(firstRun);
    const bool canKeep = auth_.canKeepPassword();
    remember_->setVisible(canKeep);
    remember_->setEnabled(!busy_);
    rememberLine_->setText(canKeep ? tr("Keeps it on this device so it is filled in for you. Anyone who can open PELD "
                                        "here can then log in.")
                                   : tr("This device has no protected secret store, so PELD does not keep your "
                                        "password here."));

    submit_->setText(busy_ ? QString() : (firstRun ? tr("Create password") : tr("Unlock")));
    submit_->setAccessibleName(firstRun ? tr("Create password") : tr("Unlock"));
    submit_->setEnabled(!busy_);
    submitRing_->setVisible(busy_);
    biometricButton_->setVisible(unlockForm && biometricOffered_);
    biometricButton_->setEnabled(!busy_);
    forgot_->setVisible(unlockForm);
    forgot_->setEnabled(!busy_);
    sample_->setVisible(bool(onTrySample_));
    sample_->setEnabled(!busy_);

    if (revealBlocked_)
        hidden_ = true;
    for (QLineEdit *field : {password_, confirm_})
        field->setEchoMode(hidden_ ? QLineEdit::Password : QLineEdit::Normal);
    reveal_->setIcon(materialIcon(hidden_ ? QStringLiteral("visibility") : QStringLiteral("visibility_off"),
                                  Theme::current().onSurfaceVariant));
    reveal_->setEnabled(!revealBlocked_);
    reveal_->setToolTip(revealBlocked_ ? tr("Clear the filled-in password to type and show your own")
                                       : (hidden_ ? tr("Show password") : tr("Hide password")));
    // The name of its button for screen readers.
    reveal_->setText(hidden_ ? tr("Show password") : tr("Hide password"));
}

void LockScreen::setRevealed(bool revealed)
{
    if (revealBlocked_)
        return;
    hidden_ = !revealed;
    refresh();
}

void LockScreen::setBusy(bool busy)
{
    if (busy)
        submitHadFocus_ = submit_->hasFocus();
    busy_ = busy;
    refresh();
}

void LockScreen::showError(const QString &message, QLineEdit *field)
{
    // The error belongs to one field: its description carries it until the next try.
    error_->setField(field);
    error_->say(message);
}

void LockScreen::fail(const QString &message, QLineEdit *field)
{
    busy_ = false;
    refresh();
    // The button gave up the keyboard while it was disabled; it takes it back before the
    // error is heard, so the focus moving does not cut the error short.
    if (std::exchange(submitHadFocus_, false))
        submit_->setFocus(Qt::OtherFocusReason);
    showError(message, field ? field : password_);
}

void LockScreen::succeed()
{
    // The check is done: the password is needed no longer.
    clearSecretField(password_);
    clearSecretField(confirm_);
    if (!std::exchange(done_, true))
        Q_EMIT unlocked();
}

void LockScreen::init()
{
    bindResult(
        this, readLockState(auth_, holdsRecords_), [this](const LockState &state) { showState(state); },
        [this](const std::exception &e) { showLoadError(e); });
}

void LockScreen::showState(const LockState &state)
{
    isSetUp_ = state.setUp;
    recordsNote_->setVisible(state.recordsLeft);
    if (state.remembered) {
        clearSecretField(password_, *state.remembered);
        // The kept copy was read for this field alone: it goes now that the field has its own.
        QString read = *state.remembered;
        wipe(read);
        remember_->setChecked(true);
        revealBlocked_ = true;
    }
    refresh();
    password_->setFocus();
    if (!state.setUp)
        return;
    bindResult(this, biometricReady(auth_, biometric_), [this](bool ready) {
        if (!ready || isSetUp_ != true)
            return;
        biometricOffered_ = true;
        refresh();
        biometricUnlock();
    });
}

void LockScreen::submit()
{
    if (busy_ || !isSetUp_ || done_)
        return;
    const bool firstRun = !*isSetUp_;
    const QString password = password_->text();
    const QString confirmation = confirm_->text();
    const bool remember = remember_->isChecked();
    showError(QString(), password_);
    setBusy(true);
    // Only a new password is checked: the one to unlock with is whatever was chosen.
    const NewPassword::Problem problem =
        firstRun ? NewPassword::check(password, confirmation) : NewPassword::Problem::none;
    if (problem == NewPassword::Problem::mismatch) {
        fail(NewPassword::sentence(problem), confirm_);
        return;
    }
    // Too short: said at the password it is about, wherever the keyboard was.
    if (problem != NewPassword::Problem::none) {
        busy_ = false;
        refresh();
        submitHadFocus_ = false;
        error_->setField(password_);
        error_->sayAtField(NewPassword::sentence(problem));
        return;
    }
    bindResult(
        this, acceptPassword(auth_, firstRun, password, remember),
        [this](bool accepted) {
            if (accepted) {
                succeed();
                return;
            }
            failures_ += 1;
            bindResult(this, delay_.wait(qMin(failures_, 5) * 1000), [this] {
                fail(tr("Incorrect password."));
                // The next try replaces the wrong one rather than adding to it.
                password_->selectAll();
            });
        },
        [this](const std::exception &e) { fail(tr("Something went wrong: %1").arg(errorText(e))); });
}

void LockScreen::biometricUnlock()
{
    if (busy_ || done_)
        return;
    showError(QString(), password_);
    refresh();
    bindResult(this, biometricPassed(biometric_, tr("Unlock PELD")), [this](bool passed) {
        if (!passed)
            return;
        bindResult(
            this, unlockWithStoredPassword(auth_),
            [this](bool unlocked) {
                if (unlocked) {
                    succeed();
                    return;
                }
                biometricOffered_ = false;
                showError(tr("Biometric unlock needs setting up again in Settings. Please enter your password."),
                          password_);
                refresh();
            },
            [this](const std::exception &e) { fail(tr("Something went wrong: %1").arg(errorText(e))); });
    });
}

void LockScreen::showLoadError(const std::exception &error)
{
    const auto *storeError = dynamic_cast<const SecretStoreError *>(&error);
    const bool damaged = storeError && storeError->kind() == SecretStoreError::Kind::damaged;
    QString text = storeError && !damaged ? errorText(error) : tr("Something went wrong: %1").arg(errorText(error));
    if (damaged)
        text += QLatin1Char('\n')
                + tr("Repair or restore that file, or erase this device to start again with a new password.");
    loading_->findChild<ProgressRing *>()->hide();
    loadError_->setText(text);
    loadError_->show();
    retry_->show();
    loadErase_->setVisible(damaged);
    retry_->setFocus();
}

void LockScreen::openForgot()
{
    ScreenStack *stack = ScreenStack::of(this);
    if (busy_ || !stack)
        return;
    auto *screen = new ForgotPasswordScreen(auth_, onErase_, delay_);
    connect(screen, &ForgotPasswordScreen::finished, this, [this](ForgotResult result) {
        if (result == ForgotResult::recovered)
            succeed();
        else
            afterErase();
    });
    stack->push(screen);
}

void LockScreen::afterErase()
{
    clearSecretField(password_);
    clearSecretField(confirm_);
    failures_ = 0;
    recordsNote_->hide();
    remember_->setChecked(false);
    biometricOffered_ = false;
    revealBlocked_ = false;
    showError(QString(), password_);
    busy_ = false;
    isSetUp_ = false;
    refresh();
    password_->setFocus();
}

} // namespace peld
