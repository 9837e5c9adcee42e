#pragma once

#include "sync/cloud_auth.h"
#include "sync/cloud_sync_service.h"
#include "ui/sync/code_dialog.h"

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace peld {

class Clipboard;

// One cloud drive on the sync screen: whether it is signed in and as whom, signing in
// through the code dialog, "Sync now" with live progress, signing out, and the outcome of
// the last action. Everything goes through the drive's CloudSyncService and its CloudAuth;
// nothing is stored. Answers that arrive after the card is gone change nothing.
class CloudCard final : public QFrame {
    Q_OBJECT

public:
    // What the sync screen says about the drive.
    struct Presentation {
        QString icon;        // a Material icon name
        QString description; // under the title
        QString codeHint;    // in the code dialog
    };

    CloudCard(CloudSyncService &service, Presentation presentation, Clipboard &clipboard, QWidget *parent = nullptr);
    ~CloudCard() override;

    QString name() const;

    bool isLoaded() const { return loaded_; }
    bool isSignedIn() const { return signedIn_; }
    std::optional<QString> account() const { return account_; }
    bool isBusy() const { return busy_; }
    std::optional<QString> progress() const { return progress_; }
    std::optional<QString> message() const { return message_; }
    const std::optional<CloudSyncResult> &result() const { return result_; }

    // The three buttons.
    void signIn();
    void syncNow();
    void signOut();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The drive's icon and name, and what syncing with it does.
    void addHeader(QVBoxLayout *layout, const QString &driveName);
    // Who is signed in, with "Sync now" and "Sign out".
    void addSignedInPart(QVBoxLayout *layout);
    // The bar and the step while a run goes.
    void addBusyPart(QVBoxLayout *layout);
    void load(std::optional<QString> messageAfter);
    void openCodeDialog(const DeviceCode &code);
    void closeCodeDialog();
    void signInFailed(const std::exception &e);
    void syncFailed(const std::exception &e);
    void endBusy();
    // Notes whether the keyboard is in the card as an action starts; the control that
    // comes out of it takes the keyboard back at its end.
    void noteKeyboard();
    void landKeyboard(QPushButton *landing);
    void setProgress(const QString &text);
    void redraw();

    CloudSyncService &service_;
    Presentation presentation_;
    Clipboard &clipboard_;

    bool loadStarted_ = false;
    bool loaded_ = false;
    bool signedIn_ = false;
    std::optional<QString> account_;
    bool busy_ = false;
    std::optional<QString> progress_;
    std::optional<QString> message_;
    std::optional<CloudSyncResult> result_;
    // Set once the owner closed the code dialog (or the card went): the sign-in's
    // polling stops at its next cycle. Shared with the poll, which may outlive the card.
    std::shared_ptr<bool> signInCancelled_;
    QPointer<CodeDialog> dialog_;
    QList<QMetaObject::Connection> dialogCancels_;

    QLabel *title_;
    QLabel *icon_;
    QProgressBar *loadingBar_;
    QWidget *signedInPart_;
    QLabel *signedInLabel_;
    QPushButton *syncButton_;
    QPushButton *signOutButton_;
    QPushButton *signInButton_;
    QWidget *busyPart_;
    QLabel *progressLabel_;
    QLabel *messageLabel_;
    QLabel *resultLabel_;
    QLabel *noSignInLabel_ = nullptr;
    bool keyboardInCard_ = false;
};

} // namespace peld
