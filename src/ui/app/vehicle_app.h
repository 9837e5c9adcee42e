#pragma once

#include "frame/lock/away_clock.h"
#include "frame/lock/pbkdf2.h"
#include "frame/sample/sample_session.h"
#include "frame/update/update_check_flow.h"
#include "ui/common/open_address.h"
#include "ui/services/shell_services.h"

#include <QCoroTask>
#include <QFuture>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace peld {

class AuthService;
class BiometricService;
class Delay;
class EraseAllFlow;
class EraseService;
class LocalAuthService;
class LookupService;
class RecordDatabase;
class ScreenStack;
class SyncBusy;
class SecretStore;
class SampleBanner;
class UpdateChecker;

// The root of the running application, shown by start-up once the database opened. It
// is locked (the lock screen), unlocked (the shell over the live records) or in the sample
// mode (the banner and the shell over made-up records). It locks by itself when the
// window comes back after being away longer than the auto-lock time, refreshes the stored
// insurance due dates on every return, checks once for a newer version after the first
// frame, runs the erase of everything, and closes the database when it closes.
class VehicleApp : public QWidget {
    Q_OBJECT

public:
    enum class State { locked, unlocked, sample };

    // The long-lived objects start-up made (not owned): the live database and what the
    // shell is given outside the sample mode. The root adds its own auth service and the
    // biometric check for the shell, and its away time follows the shell's clock.
    struct Services : ShellServices {
        RecordDatabase &database;
        LookupService &lookupService;
        SyncBusy &syncBusy; // the one sync busy flag; the erase refuses while it is held
    };

    // What the root reaches outside itself; tests put doubles here.
    struct Environment {
        Environment(SecretStore &secretStore, Delay &timers) : secrets(secretStore), delay(timers) {}

        SecretStore &secrets;
        Delay &delay;                           // the lock screen's timers
        Pbkdf2 passwordKdf;                     // how the app password is digested
        BiometricService *biometric = nullptr; // none available when absent
        UpdateChecker *updateChecker = nullptr; // the build's feed when absent
        OpenAddress openAddress;                // the platform's opener when empty
        SampleSession::Opener openSample;       // no sample mode when empty
        // Makes the erase service over the live database and the photo, document and
        // notification services.
        std::function<std::unique_ptr<EraseService>(const Services &)> makeEraseService;
    };

    VehicleApp(Services services, Environment environment, QWidget *parent = nullptr);
    ~VehicleApp() override;

    State state() const;
    bool isOpeningSample() const { return openingSample_; }
    bool isCheckingUpdate() const { return updateFlow_.isChecking(); }
    ScreenStack *stack() const { return stack_; }
    SampleBanner *sampleBanner() const { return banner_; }
    AuthService &auth() const;

    // The window system's news about the window (translated from Qt's window and
    // application events; public for tests).
    void handleLifecycle(AppLifecycle event);

    // Unlocked by password, biometric check or recovery code.
    void onUnlocked();
    // "Log out": back to the lock screen now (or out of the sample mode).
    void lock();
    QCoro::Task<void> openSample();
    void exitSample();
    // Deletes all data (the cloud copies first when `deleteCloud`) and locks; fails with
    // the error of the step that failed. The forgotten-password screen uses it too.
    QCoro::Task<void> eraseAll(bool deleteCloud);
    QCoro::Task<void> checkForUpdate(bool manual);

    // Stops the notifications and closes the live database; the future finishes once it
    // and every sample session still closing are closed (the latter need the event loop).
    // Runs once; the destructor calls it when nobody did.
    QFuture<void> dispose();

Q_SIGNALS:
    // The state changed and the window shows the matching screen.
    void stateChanged(peld::VehicleApp::State state);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void rebuild();
    void applyDisplayMode();
    QWidget *makeLockScreen();
    ShellServices shellServices() const;
    EraseAllAction eraseAction();
    void closeDialogs();
    // After an erase that began and failed: the window offers only to close.
    void stopAfterUnfinishedErase(const QString &reason);
    UpdateCheckHooks updateHooks();

    Services services_;
    Environment env_;
    std::unique_ptr<LocalAuthService> auth_;
    std::unique_ptr<EraseAllFlow> eraseFlow_;
    std::unique_ptr<UpdateChecker> ownChecker_;
    std::unique_ptr<BiometricService> ownBiometric_;
    UpdateCheckFlow updateFlow_;
    AwayClock away_;

    bool unlocked_ = false;
    bool openingSample_ = false;
    std::unique_ptr<SampleSession> sampleSession_;
    QList<QFuture<void>> closingSamples_; // sessions left, until their close has ended
    bool firstFrameDone_ = false;
    bool minimised_ = false;
    std::optional<QFuture<void>> disposed_;

    SampleBanner *banner_;
    ScreenStack *stack_;
};

} // namespace peld
