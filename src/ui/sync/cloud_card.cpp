#include "ui/sync/cloud_card.h"

#include "core/bound_task.h"
#include "core/errors.h"
#include "sync/cloud_auth.h"
#include "sync/cloud_errors.h"
#include "sync/sync_texts.h"
#include "ui/accessibility/accessible_events.h"
#include "ui/accessibility/announce.h"
#include "ui/common/confirm_dialog.h"
#include "ui/common/dialog_focus_return.h"
#include "ui/common/icons.h"
#include "ui/common/keyboard_focus.h"
#include "ui/common/spacing.h"
#include "ui/common/text_blocks.h"
#include "ui/common/theme.h"
#include "ui/sync/code_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace peld {

namespace {

struct SignInState {
    bool signedIn = false;
    std::optional<QString> account;
};

QCoro::Task<SignInState> readSignIn(CloudAuth &auth)
{
    SignInState state;
    state.signedIn = co_await auth.isSignedIn();
    if (state.signedIn)
        state.account = co_await auth.accountName();
    co_return state;
}

QString counted(int count, const QString &word)
{
    return QString::number(count) + u' ' + word + (count == 1 ? QString() : QStringLiteral("s"));
}

QString nothingLost() { return QStringLiteral("Nothing is lost. Run the sync again to carry on."); }

QString syncCompleteText(const CloudSyncResult &result)
{
    const int changes = result.summary ? result.summary->totalChanges() : 0;
    return QStringLiteral("Sync complete: ") + counted(changes, QStringLiteral("record change")) +
           QStringLiteral(", ") + counted(result.downloaded, QStringLiteral("file")) + QStringLiteral(" downloaded, ") +
           QString::number(result.uploaded) + QStringLiteral(" uploaded.");
}

// The details under a finished sync; none without a merge.
QStringList resultLines(const CloudSyncResult &result, const QString &driveName)
{
    if (!result.summary)
        return {};
    const SyncSummary &summary = *result.summary;
    // The table lines are the first lines of a merge's details.
    QStringList lines = sync_texts::summaryLines(summary).mid(0, summary.tables.size());
    if (!summary.newVehicleTypes.isEmpty())
        lines.append(QStringLiteral("New vehicle types: ") + summary.newVehicleTypes.join(QStringLiteral(", ")));
    if (result.localRemoved > 0 || result.remoteDeleted > 0)
        lines.append(QStringLiteral("Deleted files removed: %1 here, %2 in %3")
                         .arg(result.localRemoved)
                         .arg(result.remoteDeleted)
                         .arg(driveName));
    if (summary.lostNotPictures > 0)
        lines.append(sync_texts::lostNotPicturesLine(summary));
    lines += summary.recordNotes;
    return lines;
}

// The sign-in errors, the network ones included, are worded for the owner already.
QString signInErrorText(const std::exception &e)
{
    if (const auto *auth = dynamic_cast<const CloudAuthError *>(&e))
        return auth->message();
    return QStringLiteral("Sign-in failed: ") + errorText(e);
}

QString contactingText(const QString &driveName)
{
    return driveName == QLatin1String("OneDrive") ? QStringLiteral("Contacting Microsoft...")
                                                  : QStringLiteral("Contacting Google...");
}

QPushButton *button(const char *objectName, const QString &text, const char *variant)
{
    auto *b = new QPushButton(text);
    b->setObjectName(QLatin1String(objectName));
    setVariant(b, variant);
    return b;
}

// A filled button's icon, drawn in the disabled text colour while the button is off.
QIcon buttonIcon(const QString &name, const Theme &theme)
{
    QIcon icon = materialIcon(name, theme.onPrimary, 18);
    for (qreal ratio : {1.0, 2.0})
        icon.addPixmap(materialPixmap(name, theme.disabled, 18, ratio), QIcon::Disabled);
    return icon;
}

QProgressBar *indeterminateBar(const char *objectName)
{
    auto *bar = new QProgressBar;
    bar->setObjectName(QLatin1String(objectName));
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumHeight(6);
    return bar;
}

} // namespace

CloudCard::CloudCard(CloudSyncService &service, Presentation presentation, Clipboard &clipboard, QWidget *parent)
    : QFrame(parent), service_(service), presentation_(std::move(presentation)), clipboard_(clipboard)
{
    setRole(this, "card");
    const QString driveName = name();
    setAccessibleName(driveName + tr(" sync"));

    auto *layout = new QVBoxLayout(this);
    setMargins(layout, Spacing::l);
    layout->setSpacing(Spacing::gap::parts);

    addHeader(layout, driveName);

    loadingBar_ = indeterminateBar("loadingBar");
    layout->addWidget(loadingBar_);

    addSignedInPart(layout);

    signInButton_ = button("signIn", tr("Sign in to ") + driveName, "filled");
    layout->addWidget(signInButton_, 0, Qt::AlignLeft);
    // A copy built without the drive's client id (or secret) says so before the owner tries.
    if (const std::optional<QString> why = service_.auth().cannotSignIn()) {
        noSignInLabel_ = controlNote(*why, signInButton_, "secondary");
        noSignInLabel_->setObjectName(QStringLiteral("cannotSignInText"));
        layout->addWidget(noSignInLabel_);
    }
    // Each button keeps the keyboard while its work runs (they are disabled meanwhile).
    for (QPushButton *b : {signInButton_, syncButton_, signOutButton_})
        keepFocusThroughWork(b);

    addBusyPart(layout);

    messageLabel_ = selectableParagraph(QString());
    messageLabel_->setObjectName(QStringLiteral("messageText"));
    messageLabel_->setAccessibleDescription(driveName + tr(" sync outcome"));
    layout->addWidget(messageLabel_);

    resultLabel_ = selectableParagraph(QString(), "small");
    resultLabel_->setObjectName(QStringLiteral("resultText"));
    layout->addWidget(resultLabel_);

    connect(signInButton_, &QPushButton::clicked, this, &CloudCard::signIn);
    connect(syncButton_, &QPushButton::clicked, this, &CloudCard::syncNow);
    connect(signOutButton_, &QPushButton::clicked, this, &CloudCard::signOut);

    followTheme(this, [this] {
        const Theme &theme = Theme::current();
        icon_->setPixmap(materialPixmap(presentation_.icon, theme.primary, 28, devicePixelRatioF()));
        syncButton_->setIcon(buttonIcon(QStringLiteral("sync"), theme));
        signInButton_->setIcon(buttonIcon(QStringLiteral("login"), theme));
    });
    redraw();
}

void CloudCard::addHeader(QVBoxLayout *layout, const QString &driveName)
{
    auto *header = new QHBoxLayout;
    header->setSpacing(Spacing::gap::items);
    icon_ = new QLabel;
    icon_->setObjectName(QStringLiteral("cardIcon"));
    header->addWidget(icon_, 0, Qt::AlignVCenter);
    title_ = paragraph(driveName + tr(" sync"), "title");
    title_->setObjectName(QStringLiteral("cardTitle"));
    header->addWidget(title_, 1, Qt::AlignVCenter);
    layout->addLayout(header);

    QLabel *description = paragraph(presentation_.description, "secondary");
    description->setObjectName(QStringLiteral("cardDescription"));
    layout->addWidget(description);
}

void CloudCard::addSignedInPart(QVBoxLayout *layout)
{
    signedInPart_ = new QWidget;
    auto *signedIn = new QVBoxLayout(signedInPart_);
    noMargins(signedIn);
    signedIn->setSpacing(Spacing::gap::parts);
    signedInLabel_ = selectableParagraph(QString());
    signedInLabel_->setObjectName(QStringLiteral("signedInText"));
    signedIn->addWidget(signedInLabel_);
    syncButton_ = button("syncNow", tr("Sync now"), "filled");
    signOutButton_ = button("signOut", tr("Sign out"), "outlined");
    auto *signedInButtons = new QHBoxLayout;
    signedInButtons->setSpacing(Spacing::gap::items);
    signedInButtons->addWidget(syncButton_);
    signedInButtons->addWidget(signOutButton_);
    signedInButtons->addStretch(1);
    signedIn->addLayout(signedInButtons);
    layout->addWidget(signedInPart_);
}

void CloudCard::addBusyPart(QVBoxLayout *layout)
{
    busyPart_ = new QWidget;
    auto *busy = new QVBoxLayout(busyPart_);
    noMargins(busy);
    busy->setSpacing(Spacing::gap::lines);
    busy->addWidget(indeterminateBar("busyBar"));
    progressLabel_ = paragraph(QString());
    progressLabel_->setObjectName(QStringLiteral("progressText"));
    busy->addWidget(progressLabel_);
    QLabel *keepOpen = paragraph(tr("Keep PELD open and the screen on until this finishes. If it is interrupted, just "
                                    "run it again."),
                                 "small");
    keepOpen->setObjectName(QStringLiteral("keepOpenText"));
    busy->addWidget(keepOpen);
    layout->addWidget(busyPart_);
}

CloudCard::~CloudCard()
{
    // A sign-in still polling for this card has no one left to show it to.
    if (signInCancelled_)
        *signInCancelled_ = true;
}

QString CloudCard::name() const { return service_.name(); }

void CloudCard::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    if (!loadStarted_) {
        loadStarted_ = true;
        load(std::nullopt);
    }
}

void CloudCard::load(std::optional<QString> messageAfter)
{
    bindResult(
        this, readSignIn(service_.auth()),
        [this, messageAfter](SignInState state) {
            loaded_ = true;
            signedIn_ = state.signedIn;
            account_ = state.account;
            if (messageAfter) {
                message_ = messageAfter;
                endBusy();
            }
            redraw();
        },
        [this, messageAfter](const std::exception &e) {
            loaded_ = true;
            signedIn_ = false;
            account_.reset();
            if (messageAfter) {
                message_ = signInErrorText(e);
                endBusy();
            } else {
                message_ = errorText(e);
            }
            redraw();
        });
}

void CloudCard::signIn()
{
    if (busy_)
        return;
    noteKeyboard();
    busy_ = true;
    message_.reset();
    result_.reset();
    progress_ = contactingText(name());
    signInCancelled_ = std::make_shared<bool>(false);
    redraw();
    bindResult(
        this, service_.auth().beginSignIn(), [this](DeviceCode code) { openCodeDialog(code); },
        [this](const std::exception &e) { signInFailed(e); });
}

void CloudCard::openCodeDialog(const DeviceCode &code)
{
    auto *dialog = new CodeDialog(name(), code, presentation_.codeHint, clipboard_, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog_ = dialog;
    // However it closes (Cancel, Escape, the window's button, or going away with the card)
    // the polling stops at its next cycle.
    const std::shared_ptr<bool> cancelled = signInCancelled_;
    dialogCancels_ = {connect(dialog, &QDialog::finished, dialog, [cancelled] { *cancelled = true; }),
                      connect(dialog, &QObject::destroyed, [cancelled] { *cancelled = true; })};
    returnFocusAfter(dialog);
    dialog->open();

    bindResult(
        this, service_.auth().completeSignIn(code, [cancelled] { return *cancelled; }),
        [this] {
            closeCodeDialog();
            load(tr("Signed in to %1. Press \"Sync now\" to start.").arg(name()));
        },
        [this](const std::exception &e) { signInFailed(e); });
}

void CloudCard::closeCodeDialog()
{
    // Closing it ourselves is not the owner cancelling.
    for (const QMetaObject::Connection &connection : std::exchange(dialogCancels_, {}))
        disconnect(connection);
    if (dialog_)
        dialog_->done(QDialog::Accepted);
}

void CloudCard::signInFailed(const std::exception &e)
{
    const bool cancelled = signInCancelled_ && *signInCancelled_;
    closeCodeDialog();
    if (!cancelled)
        message_ = signInErrorText(e);
    endBusy();
}

void CloudCard::syncNow()
{
    if (busy_ || !signedIn_)
        return;
    noteKeyboard();
    busy_ = true;
    message_.reset();
    result_.reset();
    progress_ = tr("Starting...");
    redraw();
    // The run goes on to its end when the card closes; its steps then land nowhere.
    bindResult(
        this, service_.run([this, alive = guardedBy(this)](const QString &text) {
            if (alive)
                setProgress(text);
        }),
        [this](CloudSyncResult result) {
            message_ = syncCompleteText(result);
            result_ = std::move(result);
            endBusy();
        },
        [this](const std::exception &e) { syncFailed(e); });
}

void CloudCard::syncFailed(const std::exception &e)
{
    if (const auto *auth = dynamic_cast<const CloudAuthError *>(&e)) {
        if (auth->needsSignIn()) {
            signedIn_ = false;
            account_.reset();
        }
        message_ = auth->message();
    } else if (const auto *sync = dynamic_cast<const SyncError *>(&e)) {
        message_ = sync->message();
    } else if (const auto *cloud = dynamic_cast<const CloudError *>(&e)) {
        message_ = cloud->message() + u'\n' + nothingLost();
    } else {
        message_ = tr("Sync failed: ") + errorText(e) + u'\n' + nothingLost();
    }
    endBusy();
}

void CloudCard::signOut()
{
    if (busy_)
        return;
    noteKeyboard();
    const QString driveName = name();
    bindResult(this,
               questionDialog(this, tr("Sign out of %1?").arg(driveName),
                              tr("Your data stays on this device and in %1. You can sign in again at any time.")
                                  .arg(driveName),
                              tr("Sign out"), tr("Cancel")),
               [this](bool confirmed) {
                   if (!confirmed || busy_)
                       return;
                   bindResult(
                       this, service_.auth().signOut(),
                       [this] {
                           signedIn_ = false;
                           account_.reset();
                           message_.reset();
                           result_.reset();
                           redraw();
                           announceText(this, tr("Signed out of %1.").arg(name()));
                       },
                       [this](const std::exception &e) {
                           message_ = errorText(e);
                           redraw();
                           announce(messageLabel_);
                       });
               });
}

void CloudCard::endBusy()
{
    busy_ = false;
    progress_.reset();
    redraw();
    // The outcome is heard where the keyboard is.
    if (message_)
        announce(messageLabel_);
}

void CloudCard::noteKeyboard()
{
    const QWidget *focus = QApplication::focusWidget();
    keyboardInCard_ = focus && isAncestorOf(focus);
}

void CloudCard::landKeyboard(QPushButton *landing)
{
    if (busy_ || !std::exchange(keyboardInCard_, false))
        return;
    // The owner may have moved on while the work ran: the keyboard is taken only from the
    // card itself or from where it waited unheard.
    QWidget *focus = QApplication::focusWidget();
    if (!focus || landing->hasFocus() || !(isAncestorOf(focus) || isFocusUntold(focus)))
        return;
    if (!landing->isVisible() || !landing->isEnabled())
        return;
    giveFocusBackQuietly(landing);
}

void CloudCard::setProgress(const QString &text)
{
    if (!busy_)
        return;
    progress_ = text;
    redraw();
}

void CloudCard::redraw()
{
    loadingBar_->setVisible(!loaded_);
    signedInLabel_->setText(account_ ? tr("Signed in") + tr(" as ") + *account_ : tr("Signed in"));
    // What comes into view takes the keyboard from what goes (after a sign-in "Sync now",
    // after a sign-out the sign-in button) before the other goes, so the keyboard is not
    // handed on to the next control along meanwhile.
    const bool signedInShown = loaded_ && signedIn_;
    if (loaded_) {
        QPushButton *landing = signedInShown ? syncButton_ : signInButton_;
        (signedInShown ? signedInPart_ : static_cast<QWidget *>(signInButton_))->show();
        landing->setEnabled(!busy_);
        landKeyboard(landing);
    }
    signedInPart_->setVisible(signedInShown);
    signInButton_->setVisible(loaded_ && !signedIn_);
    if (noSignInLabel_)
        noSignInLabel_->setVisible(loaded_ && !signedIn_);
    syncButton_->setEnabled(!busy_);
    signOutButton_->setEnabled(!busy_);
    signInButton_->setEnabled(!busy_);
    busyPart_->setVisible(busy_);
    progressLabel_->setVisible(progress_.has_value());
    progressLabel_->setText(progress_.value_or(QString()));
    messageLabel_->setVisible(message_.has_value());
    messageLabel_->setText(message_.value_or(QString()));
    const QStringList lines = result_ ? resultLines(*result_, name()) : QStringList();
    resultLabel_->setVisible(!lines.isEmpty());
    resultLabel_->setText(lines.join(u'\n'));
}

} // namespace peld
