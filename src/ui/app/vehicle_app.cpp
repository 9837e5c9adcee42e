#include "ui/app/vehicle_app.h"

#include "core/bound_task.h"
#include "ui/records/insurance_edit_screen.h"

#include "core/clock.h"
#include "core/delay.h"
#include "core/errors.h"
#include "core/task_future.h"
#include "reminders/notification_service.h"
#include "frame/preferences/app_preferences.h"
#include "frame/lock/local_auth_service.h"
#include "frame/startup/record_database.h"
#include "frame/update/update_checker.h"
#include "platform/unavailable_biometric_service.h"
#include "sync/auto_sync.h"
#include "sync/erase_all_flow.h"
#include "sync/erase_service.h"
#include "ui/accessibility/accessible_events.h"
#include "ui/accessibility/accessible_widgets.h"
#include "ui/accessibility/announce.h"
#include "ui/common/notice_host.h"
#include "ui/common/screen_stack.h"
#include "ui/common/spacing.h"
#include "ui/common/theme.h"
#include "ui/shell/app_shell.h"
#include "ui/lock/lock_screen.h"
#include "ui/shell/sample_banner.h"
#include "ui/vehicles/photo_image_cache.h"
#include "ui/settings/update_offer_dialog.h"

#include <QCoroFuture>
#include <QDialog>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPalette>
#include <QPointer>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

namespace peld {

Q_LOGGING_CATEGORY(lcRoot, "peld.root")

namespace {

// Whether the desktop asks for dark colours, read from the platform's palette before our
// own theme replaces it.
bool platformPrefersDark()
{
    static const bool dark = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    return dark;
}

// Closes a session the screens have just left, once they are gone (by the next turn of
// the event loop). Never fails.
QFuture<void> closeWhenLeft(std::shared_ptr<SampleSession> session)
{
    const OnceAnswer<void> closed;
    QTimer::singleShot(0, [session, closed] {
        [](std::shared_ptr<SampleSession> closing, OnceAnswer<void> done) -> QCoro::Task<void> {
            co_await closing->close();
            done.answer();
        }(session, closed);
    });
    return closed.future();
}

// Waits for the sample sessions still closing, then for the live database's close.
QCoro::Task<void> closeAll(QList<QFuture<void>> sessions, QFuture<void> database)
{
    for (QFuture<void> &session : sessions)
        co_await session;
    co_await database;
}

// Starts background work whose outcome nobody waits for; a failure is only logged.
void startIgnoringOutcome(QFuture<void> work, const char *what)
{
    work.onFailed([what](const std::exception &e) { qCDebug(lcRoot) << what << "failed:" << e.what(); })
        .onFailed([what] { qCDebug(lcRoot) << what << "failed"; });
}

} // namespace

VehicleApp::VehicleApp(Services services, Environment environment, QWidget *parent)
    : QWidget(parent), services_(services), env_(std::move(environment)),
      ownChecker_(env_.updateChecker ? nullptr : std::make_unique<UpdateChecker>()),
      updateFlow_(env_.updateChecker ? env_.updateChecker : ownChecker_.get()),
      away_(services_.clock()),
      banner_(new SampleBanner([this] { exitSample(); })), stack_(new ScreenStack)
{
    setObjectName(QStringLiteral("vehicleApp"));
    filterAccessibleEvents();
    exposeAccessibleWidgets();
    setWindowTitle(QStringLiteral("PELD"));
    platformPrefersDark();
    if (!env_.biometric) {
        ownBiometric_ = std::make_unique<UnavailableBiometricService>();
        env_.biometric = ownBiometric_.get();
    }
    if (!env_.openAddress)
        env_.openAddress = openWithPlatform;

    auth_ = std::make_unique<LocalAuthService>(env_.secrets, env_.passwordKdf);
    eraseFlow_ = std::make_unique<EraseAllFlow>(EraseAllFlow::Parts{
        .erase = env_.makeEraseService ? env_.makeEraseService(services_) : nullptr,
        .syncBusy = services_.syncBusy,
        .drives = cloudDrives(services_),
        .lookup = services_.lookupService,
        .vehicleTypes = services_.vehicleTypeService(),
        .locationTypes = services_.locationTypeService(),
        .vehicleMakes = services_.vehicleMakeService(),
    });

    auto *layout = new QVBoxLayout(this);
    packTight(layout);
    layout->addWidget(banner_);
    layout->addWidget(stack_, 1);
    banner_->hide();

    applyDisplayMode();
    connect(&services_.preferences().displayMode, &PreferenceObject::changed, this, &VehicleApp::applyDisplayMode);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        switch (state) {
        case Qt::ApplicationActive:
            handleLifecycle(AppLifecycle::resumed);
            break;
        case Qt::ApplicationInactive:
            handleLifecycle(AppLifecycle::inactive);
            break;
        case Qt::ApplicationHidden:
            handleLifecycle(AppLifecycle::hidden);
            break;
        case Qt::ApplicationSuspended:
            handleLifecycle(AppLifecycle::paused);
            break;
        }
    });
    rebuild();
}

VehicleApp::~VehicleApp() { dispose(); }

AuthService &VehicleApp::auth() const { return *auth_; }

VehicleApp::State VehicleApp::state() const
{
    if (sampleSession_)
        return State::sample;
    return unlocked_ ? State::unlocked : State::locked;
}

void VehicleApp::applyDisplayMode()
{
    switch (services_.preferences().displayMode.mode()) {
    case DisplayMode::light:
        applyTheme(buildAppTheme());
        break;
    case DisplayMode::dark:
        applyTheme(buildDarkTheme());
        break;
    case DisplayMode::system:
        applyTheme(platformPrefersDark() ? buildDarkTheme() : buildAppTheme());
        break;
    }
}

ShellServices VehicleApp::shellServices() const
{
    ShellServices s = services_;
    if (sampleSession_)
        s = s.overRecords(sampleSession_->repository(), sampleSession_->photoService(),
                          sampleSession_->documentService());
    s.lock = LockServices(*auth_, *env_.biometric);
    return s;
}

QWidget *VehicleApp::makeLockScreen()
{
    auto *screen = new LockScreen(*auth_, *env_.biometric, eraseAction(), env_.delay);
    connect(screen, &LockScreen::unlocked, this, &VehicleApp::onUnlocked);
    connect(screen, &LockScreen::checkForUpdateRequested, this, [this] { checkForUpdate(true); });
    screen->setRecordsCheck([database = &services_.database] { return database->holdsRecords(); });
    return screen;
}

void VehicleApp::rebuild()
{
    const State before = stack_->count() == 0 ? State::locked : state();
    QWidget *first = stack_->count() > 0 ? stack_->widget(0) : nullptr;
    if (!unlocked_) {
        auto *lockScreen = qobject_cast<LockScreen *>(first);
        if (!lockScreen) {
            stack_->resetTo(makeLockScreen());
            lockScreen = qobject_cast<LockScreen *>(stack_->widget(0));
        }
        if (env_.openSample && !openingSample_)
            lockScreen->setTrySample([this] { openSample(); });
        else
            lockScreen->setTrySample({});
    } else {
        // A fresh shell, Vehicles selected, after every unlock and every start of the
        // sample mode.
        auto *shell = qobject_cast<AppShell *>(first);
        const bool overSample = sampleSession_ != nullptr;
        if (!shell || shell->property("overSample").toBool() != overSample) {
            // The pictures the last shell decoded go with it.
            services_.photoImages().clear();
            shell = new AppShell(shellServices(), [this] { lock(); }, eraseAction());
            shell->setProperty("overSample", overSample);
            stack_->resetTo(shell);
        }
    }
    banner_->setVisible(sampleSession_ != nullptr);
    if (before != state() || first != stack_->widget(0))
        Q_EMIT stateChanged(state());
}

void VehicleApp::closeDialogs()
{
    for (QDialog *dialog : findChildren<QDialog *>()) {
        if (dialog->isVisible())
            dialog->reject();
    }
}

void VehicleApp::onUnlocked()
{
    if (unlocked_)
        return;
    // What the lock screen had open (the update offer) goes with it.
    closeDialogs();
    unlocked_ = true;
    rebuild();
    // The control that had the keyboard went with the lock screen, so a screen reader says
    // only the control the keyboard lands on: the screen's title is said with it.
    if (auto *shell = qobject_cast<AppShell *>(stack_->widget(0)))
        announceText(this, AppShell::destinations().value(shell->selectedIndex()).label);
    services_.notificationService().start();
    if (services_.cloud)
        services_.cloud->autoSync().runOnUnlock();
}

void VehicleApp::lock()
{
    if (sampleSession_) {
        exitSample();
        return;
    }
    if (unlocked_) {
        closeDialogs();
        stack_->popToFirst();
    }
    services_.notificationService().stop();
    unlocked_ = false;
    rebuild();
}

QCoro::Task<void> VehicleApp::openSample()
{
    if (openingSample_ || sampleSession_ || unlocked_ || !env_.openSample)
        co_return;
    const LifeGuard alive = guardedBy(this);
    openingSample_ = true;
    rebuild();
    const SampleSession::Opener opener = env_.openSample;
    std::unique_ptr<SampleSession> session;
    QString error;
    try {
        session = co_await opener();
    } catch (const std::exception &e) {
        error = errorText(e);
    } catch (...) {
        error = tr("unknown error");
    }
    if (!alive || (session && unlocked_)) {
        // Nobody to show it to (the root is gone, or the owner unlocked meanwhile).
        if (alive)
            openingSample_ = false;
        if (session)
            co_await session->close();
        if (alive)
            rebuild();
        co_return;
    }
    openingSample_ = false;
    if (!session) {
        rebuild();
        showNotice(this, tr("Could not open the sample data: %1").arg(error), NoticeKind::failure);
        co_return;
    }
    sampleSession_ = std::move(session);
    unlocked_ = true;
    rebuild();
    // The strip across the top says what the owner is looking at.
    announceText(this, SampleBanner::message());
}

void VehicleApp::exitSample()
{
    if (!sampleSession_)
        return;
    closeDialogs();
    stack_->popToFirst();
    std::shared_ptr<SampleSession> session(sampleSession_.release());
    unlocked_ = false;
    rebuild();
    // Kept until closed, so that dispose() waits for it.
    closingSamples_.removeIf([](const QFuture<void> &closing) { return closing.isFinished(); });
    closingSamples_.append(closeWhenLeft(std::move(session)));
}

EraseAllAction VehicleApp::eraseAction()
{
    return [this](bool deleteCloud) { return eraseAll(deleteCloud); };
}

QCoro::Task<void> VehicleApp::eraseAll(bool deleteCloud)
{
    const LifeGuard alive = guardedBy(this);
    EraseOutcome outcome;
    std::optional<QString> unfinished;
    try {
        outcome = co_await eraseFlow_->run(deleteCloud);
    } catch (const EraseUnfinished &e) {
        unfinished = e.message();
    }
    if (!alive)
        co_return;
    lock();
    if (unfinished) {
        // The password may be gone while the records are still there: this run offers
        // nothing more, and the next start finishes the erase before anything else.
        stopAfterUnfinishedErase(*unfinished);
        co_return;
    }
    // The device is as new all the same; what could not be deleted is named over the lock.
    if (!outcome.leftBehind.isEmpty())
        showNotice(this, EraseService::leftBehindText(outcome.leftBehind));
}

void VehicleApp::stopAfterUnfinishedErase(const QString &reason)
{
    stack_->setEnabled(false);
    auto *box = new QMessageBox(QMessageBox::Critical, tr("Could not finish deleting all data"), reason,
                                QMessageBox::NoButton, this);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->addButton(tr("Close PELD"), QMessageBox::AcceptRole);
    box->setWindowModality(Qt::WindowModal);
    connect(box, &QDialog::finished, this, [this] { window()->close(); });
    box->open();
}

UpdateCheckHooks VehicleApp::updateHooks()
{
    // The check may outlive the root: each hook asks first whether the root is still there.
    const LifeGuard alive = guardedBy(this);
    UpdateCheckHooks hooks;
    // One topic for all the check's notices: its result takes the place of "Checking...".
    const QString topic = QStringLiteral("updateCheck");
    hooks.showNotice = [this, alive, topic](const QString &text, NoticeKind kind) {
        if (alive)
            showNotice(this, text, kind, topic);
    };
    hooks.withdrawNotices = [this, alive, topic] {
        if (alive)
            withdrawNotices(this, topic);
    };
    hooks.mayOffer = [this, alive] { return alive && !unlocked_ && !sampleSession_ && isVisible(); };
    hooks.askOwner = [this, alive](const UpdateOffer &offer) -> QCoro::Task<UpdateChoice> {
        if (!alive)
            co_return UpdateChoice::no;
        co_return co_await showUpdateDialog(this, offer);
    };
    hooks.openAddress = env_.openAddress;
    return hooks;
}

QCoro::Task<void> VehicleApp::checkForUpdate(bool manual)
{
    return updateFlow_.run(manual, services_.preferences().updates.enabled(), updateHooks());
}

void VehicleApp::handleLifecycle(AppLifecycle event)
{
    const std::optional<qint64> away = away_.note(event);
    if (event != AppLifecycle::resumed)
        return;
    startIgnoringOutcome(services_.database.refreshAllInsuranceDue(services_.clock()), "insurance refresh");
    if (sampleSession_)
        startIgnoringOutcome(sampleSession_->database().refreshAllInsuranceDue(services_.clock()), "sample insurance refresh");
    if (unlocked_ && away && AwayClock::awayTooLong(*away, services_.preferences().autoLock.delay()))
        lock();
}

QFuture<void> VehicleApp::dispose()
{
    if (disposed_)
        return *disposed_;
    services_.notificationService().dispose();
    QFuture<void> databaseClosed = services_.database.close();
    closingSamples_.removeIf([](const QFuture<void> &closing) { return closing.isFinished(); });
    disposed_ = closingSamples_.isEmpty() ? databaseClosed
                                          : toFuture(closeAll(std::move(closingSamples_), std::move(databaseClosed)));
    return *disposed_;
}

void VehicleApp::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!std::exchange(firstFrameDone_, true)) {
        QTimer::singleShot(0, this, [this] { checkForUpdate(false); });
        return;
    }
    if (event->spontaneous())
        handleLifecycle(AppLifecycle::resumed);
}

void VehicleApp::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous())
        handleLifecycle(AppLifecycle::hidden);
}

void VehicleApp::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    const bool minimised = windowState().testFlag(Qt::WindowMinimized);
    if (minimised == std::exchange(minimised_, minimised))
        return;
    handleLifecycle(minimised ? AppLifecycle::hidden : AppLifecycle::resumed);
}

} // namespace peld
