#include "core/app_paths.h"
#include "core/app_version.h"
#include "core/clock.h"
#include "core/delay.h"
#include "core/errors.h"
#include "core/settings_store.h"
#include "frame/lock/local_auth_service.h"
#include "frame/preferences/app_preferences.h"
#include "frame/preferences/last_folders.h"
#include "frame/sample/sample_mode.h"
#include "frame/startup/app_record_database.h"
#include "frame/startup/command_line.h"
#include "frame/sample/sample_session.h"
#include "frame/startup/startup_sequence.h"
#include "platform/clipboard.h"
#include "platform/display_probe.h"
#include "platform/document_opener.h"
#include "reminders/desktop_notification_service.h"
#include "platform/file_secret_store.h"
#include "platform/instance_lock.h"
#include "platform/network_connection.h"
#include "platform/secret_store_factory.h"
#include "platform/system_notifier.h"
#include "platform/unavailable_biometric_service.h"
#include "records/sample/disk_sample_session.h"
#include "records/document_service.h"
#include "records/location_type_service.h"
#include "records/lookup_service.h"
#include "records/photo_service.h"
#include "records/vehicle_make_service.h"
#include "records/vehicle_type_service.h"
#include "store/app_database.h"
#include "store/sqlite_vehicle_repository.h"
#include "sync/auto_sync.h"
#include "sync/cloud_services.h"
#include "sync/device_erase_service.h"
#include "sync/sync_busy.h"
#include "sync/sync_service.h"
#include "store/db_safety.h"
#include "ui/common/notice_host.h"
#include "ui/common/dialog_file_picker.h"
#include "ui/common/dialog_save_location_picker.h"
#include "ui/common/file_dialog_history.h"
#include "ui/app/automation_driver.h"
#include "ui/app/desktop_identity.h"
#include "ui/app/upgrade_failed_app.h"
#include "ui/app/vehicle_app.h"
#include "ui/records/insurance_edit_screen.h"
#include "ui/app/window_place.h"
#include "ui/vehicles/photo_image_cache.h"

#include <QApplication>
#include <QCoroFuture>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QMessageBox>
#include <QPointer>
#include <QStorageInfo>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

using namespace peld;

// Everything start-up makes that lives for the whole run.
struct Running {
    explicit Running(AppPaths where) : paths(std::move(where)), safety(paths) {}

    AppPaths paths;
    const Clock &clock = SystemClock::instance();
    DbSafety safety;
    std::unique_ptr<SettingsStore> settings;
    // Where every file dialog starts; given the settings store once it is open.
    LastFolders lastFolders{paths.documents()};
    AppPreferences preferences;
    SampleMode sampleMode;
    UnavailableBiometricService biometric;
    std::unique_ptr<SecretStore> secrets;
    // The database start-up opened, from the moment the records are made over it; owned
    // by `database` once start-up is done.
    AppRecordDatabase *opened = nullptr;
    std::unique_ptr<AppRecordDatabase> database;
    std::unique_ptr<SqliteVehicleRepository> repository;
    std::unique_ptr<PhotoService> photos;
    std::unique_ptr<DocumentService> documents;
    std::unique_ptr<DesktopNotifier> notifier;
    std::unique_ptr<DesktopNotificationService> notifications;
    std::unique_ptr<VehicleTypeService> vehicleTypes;
    std::unique_ptr<LocationTypeService> locationTypes;
    std::unique_ptr<VehicleMakeService> vehicleMakes;
    std::unique_ptr<LookupService> lookup;
    SystemClipboard clipboard;
    DialogFilePicker filePicker{&lastFolders};
    SystemDocumentOpener documentOpener;
    std::unique_ptr<SyncBusy> syncBusy;
    std::unique_ptr<SyncService> sync;
    std::unique_ptr<CloudServices> cloud;
    std::unique_ptr<AutoSync> autoSync;
    // The decoded photos the screens share, over the live and the sample records alike.
    PhotoImageCache photoImages;
    DialogSaveLocationPicker saveLocationPicker{&lastFolders};
    std::unique_ptr<VehicleApp> root;
    std::unique_ptr<UpgradeFailedApp> upgradeFailed;
};

// One clear window, then the process ends with a failure status.
void failStartUp(const QString &error)
{
    std::fputs(qPrintable(QStringLiteral("PELD could not start: %1\n").arg(error)), stderr);
    auto *box = new QMessageBox(QMessageBox::Critical, QStringLiteral("PELD"),
                                QStringLiteral("PELD could not start.\n\n%1").arg(error), QMessageBox::Close);
    box->setObjectName(QStringLiteral("startupError"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QMessageBox::finished, qApp, [] { QCoreApplication::exit(1); });
    box->open();
}

// A second start on the same data: the running window comes forward, or one sentence
// says why nothing else happens. Nothing is touched either way.
int reportAlreadyOpen(const AppPaths &paths)
{
    const QString sentence = QStringLiteral("PELD is already open on this computer.");
    std::fputs(qPrintable(sentence + QLatin1Char('\n')), stderr);
    if (InstanceLock::askToRaise(paths))
        return 0;
    QMessageBox box(QMessageBox::Information, QStringLiteral("PELD"), sentence, QMessageBox::Close);
    box.setObjectName(QStringLiteral("alreadyOpen"));
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return 0;
}

// While PELD_HOME is set everything stays under that folder, the secrets included; the
// operating system's store is shared by every such folder.
QCoro::Task<std::unique_ptr<SecretStore>> openSecrets(const AppPaths &paths, SettingsStore &settings,
                                                      RecordDatabase *database)
{
    if (!qEnvironmentVariableIsEmpty("PELD_HOME"))
        co_return std::make_unique<FileSecretStore>(paths.secretsFile());
    bool holdsRecords = false;
    try {
        if (database)
            holdsRecords = co_await database->holdsRecords();
    } catch (...) {
    }
    co_return co_await openSecretStore(paths, settings, holdsRecords);
}

// The settings store, and the preferences and folders that read it.
void openSettings(Running &run)
{
    run.settings = std::make_unique<SettingsStore>(run.paths.settingsFile());
    run.preferences.useStore(run.settings.get());
    run.lastFolders.useStore(run.settings.get());
}

DeviceEraseService::Folders eraseFolders(const Running &run)
{
    return DeviceEraseService::Folders{run.photos->folder(), run.documents->folder(),
                                       DbSafety::backupsFolder(run.paths), run.paths.eraseMarkFile()};
}

// The secret store is chosen knowing whether the database already holds records (none
// before it is open: only a records file found empty is looked at that early); made once,
// by whichever step needs it first.
QCoro::Task<SecretStore *> secretsOf(Running &run)
{
    if (!run.secrets)
        run.secrets = co_await openSecrets(run.paths, *run.settings, run.opened);
    co_return run.secrets.get();
}

// The start-up steps over the live files, each making its part of `run`.
StartupSequence::Steps<AppRecordDatabase> startupSteps(Running &run)
{
    StartupSequence::Steps<AppRecordDatabase> steps;
    steps.deleteSampleLeftovers = [&run] { return SampleSession::deleteLeftovers(run.paths); };
    steps.backupBeforeUpgrade = [&run] { return run.safety.backupBeforeUpgrade(run.clock); };
    steps.openDatabase = [&run] { return AppRecordDatabase::openLive(run.paths, run.clock); };
    steps.recordsMissing = [&run]() -> QCoro::Task<std::optional<QString>> {
        if (!run.safety.liveFileWasEmpty())
            co_return std::nullopt;
        // The engine would take the empty file for a new store; a password means there
        // were records. The secret store is chosen as over that store, which holds none.
        try {
            SecretStore &secrets = *co_await secretsOf(run);
            if (!co_await secrets.read(LocalAuthService::hashKey))
                co_return std::nullopt;
        } catch (const std::exception &e) {
            qWarning().noquote() << "Could not read whether a password is set:" << errorText(e);
            co_return std::nullopt;
        }
        co_return QStringLiteral("The records file %1 was empty, although a password is set on this device: its "
                                 "records are missing.")
            .arg(QDir::toNativeSeparators(AppDatabase::liveFilePath(run.paths)));
    };
    steps.rememberDatabasePath = [&run]() -> QCoro::Task<void> {
        if (run.safety.databasePath())
            co_return;
        if (const std::optional<QString> found = co_await run.safety.findDatabase())
            run.safety.setDatabasePath(*found);
    };
    steps.createRepository = [&run](AppRecordDatabase &database) {
        run.opened = &database;
        run.repository = std::make_unique<SqliteVehicleRepository>(database.database(), run.clock);
    };
    steps.createPhotoService = [&run]() -> QCoro::Task<void> {
        run.photos = co_await PhotoService::create(*run.repository, run.paths);
    };
    steps.createDocumentService = [&run]() -> QCoro::Task<void> {
        run.documents = co_await DocumentService::create(*run.repository, run.paths);
    };
    // An erase that an earlier run began is finished before the lock asks for a password,
    // and before the notifications, the lists and the settings read what it removes.
    steps.eraseUnfinished = [&run] { return DeviceEraseService::isUnfinished(run.paths.eraseMarkFile()); };
    steps.finishErase = [&run]() -> QCoro::Task<QString> {
        SecretStore &secrets = *co_await secretsOf(run);
        DeviceEraseService erase(run.opened->database(), eraseFolders(run), *run.settings, run.preferences, secrets,
                                 nullptr);
        const EraseOutcome outcome = co_await erase.eraseEverything();
        co_return DeviceEraseService::finishedText(outcome);
    };
    steps.createNotificationService = [&run]() -> QCoro::Task<void> {
        run.notifier = std::make_unique<SystemNotifier>();
        run.notifications = co_await DesktopNotificationService::create({.repository = *run.repository,
                                                                         .settings = *run.settings,
                                                                         .notifier = *run.notifier,
                                                                         .leadTimes = run.preferences.leadTimes,
                                                                         .clock = run.clock,
                                                                         .delay = Delay::system()});
    };
    steps.createVehicleTypeService = [&run]() -> QCoro::Task<void> {
        run.vehicleTypes = std::make_unique<VehicleTypeService>(*run.settings, run.clock);
        co_return;
    };
    steps.createLocationTypeService = [&run]() -> QCoro::Task<void> {
        run.locationTypes = std::make_unique<LocationTypeService>(*run.settings, run.clock);
        co_return;
    };
    steps.createVehicleMakeService = [&run]() -> QCoro::Task<void> {
        run.vehicleMakes = std::make_unique<VehicleMakeService>(*run.settings, *run.vehicleTypes, run.clock);
        co_return;
    };
    steps.createLookupService = [&run]() -> QCoro::Task<void> {
        SecretStore &secrets = *co_await secretsOf(run);
        run.lookup = co_await LookupService::create(secrets);
    };
    steps.loadPreferences = [&run] { run.preferences.loadAll(); };
    return steps;
}

// When there were no records before this start and the disk has too little room to
// make one: the sentence that says so, as when not even the lock file fits. There is
// nothing to put back, and no safety copy to offer.
std::optional<QString> noRoomForFirstRecords(const Running &run)
{
    constexpr qint64 roomForNewRecords = 256 * 1024;
    // An earlier start that found no room may have left the file empty, or without a schema.
    const QString live = AppDatabase::liveFilePath(run.paths);
    const QFileInfo file(live);
    if (file.exists() && file.size() > 0 && DbSafety::readVersion(live).value_or(1) != 0)
        return std::nullopt;
    const QString folder = file.absolutePath();
    const QStorageInfo disk(folder);
    if (!disk.isValid() || disk.bytesAvailable() >= roomForNewRecords)
        return std::nullopt;
    return InstanceLock::diskFullText(folder);
}

// A start-up that did not get as far as the root: the upgrade-failed window, or the
// error and the end of the process.
QCoro::Task<void> stopStartUp(Running &run, StartupSequence::Outcome<AppRecordDatabase> outcome)
{
    if (outcome.kind == StartupSequence::Kind::upgradeFailed && !outcome.damaged) {
        if (const std::optional<QString> full = noRoomForFirstRecords(run)) {
            failStartUp(*full);
            co_return;
        }
    }
    if (outcome.kind == StartupSequence::Kind::upgradeFailed) {
        UpgradeFailedApp::applyOwnTheme();
        // A damaged file for which this start made no copy is offered the newest earlier one;
        // putting that back keeps the damaged file.
        std::optional<DbSafety::EarlierCopy> earlier;
        if (!outcome.backup && outcome.damaged)
            earlier = run.safety.newestEarlierCopy();
        if (earlier) {
            run.upgradeFailed = std::make_unique<UpgradeFailedApp>(
                outcome.error, earlier->path,
                [&run](const QString &backup) { return run.safety.restoreKeepingDamaged(backup, run.clock); },
                earlier->madeAt.date());
        } else {
            run.upgradeFailed = std::make_unique<UpgradeFailedApp>(
                outcome.error, outcome.backup, [&run](const QString &backup) { return run.safety.restore(backup); });
        }
        run.upgradeFailed->resize(900, 700);
        run.upgradeFailed->show();
        co_return;
    }
    if (outcome.database)
        co_await outcome.database->close();
    failStartUp(outcome.error);
}

// Sync, the cloud drives and the automatic sync over them.
void makeSync(Running &run)
{
    run.syncBusy = std::make_unique<SyncBusy>();
    run.sync = std::make_unique<SyncService>(
        run.database->database(), *run.vehicleTypes, *run.locationTypes, run.vehicleMakes.get(),
        SyncService::Folders{run.photos->folder(), run.documents->folder(), DbSafety::backupsFolder(run.paths)},
        *run.syncBusy, run.clock);
    run.cloud = CloudServices::init(*run.sync, *run.secrets, run.clock, Delay::system());
    run.autoSync = std::make_unique<AutoSync>(
        AutoSync::Parts{run.cloud->all(), run.preferences.sync, NetworkConnection::system(), run.clock});
}

VehicleApp::Services rootServices(Running &run)
{
    const ShellServices::Parts parts{.photos = *run.photos,
                                     .documents = *run.documents,
                                     .notifications = *run.notifications,
                                     .vehicleTypes = *run.vehicleTypes,
                                     .locationTypes = *run.locationTypes,
                                     .vehicleMakes = *run.vehicleMakes,
                                     .sync = *run.sync,
                                     .photoImages = run.photoImages,
                                     .settings = *run.settings,
                                     .sampleMode = run.sampleMode,
                                     .dbSafety = run.safety};
    VehicleApp::Services services{{*run.repository, run.clock, run.preferences,
                                   {run.clipboard, run.filePicker, run.saveLocationPicker, run.documentOpener,
                                    run.lastFolders, openWithPlatform},
                                   parts, &openInsuranceForVehicle},
                                  *run.database,
                                  *run.lookup,
                                  *run.syncBusy};
    services.cloud = CloudDrives(run.cloud->oneDrive(), run.cloud->googleDrive(), *run.autoSync);
    return services;
}

VehicleApp::Environment rootEnvironment(Running &run)
{
    VehicleApp::Environment env(*run.secrets, Delay::system());
    env.biometric = &run.biometric;
    env.openSample = [&run] { return DiskSampleSession::open(run.paths, run.sampleMode, run.clock); };
    env.makeEraseService = [&run](const VehicleApp::Services &live) -> std::unique_ptr<EraseService> {
        return std::make_unique<DeviceEraseService>(run.database->database(), eraseFolders(run), *run.settings,
                                                    run.preferences, *run.secrets, &live.notificationService(),
                                                    live.cloud ? &live.cloud->autoSync() : nullptr);
    };
    return env;
}

// The root where the owner left it, with what start-up has to tell.
void showRoot(Running &run, const std::optional<QString> &eraseFinished)
{
    run.root = std::make_unique<VehicleApp>(rootServices(run), rootEnvironment(run));
    // Where the owner left it, or the default size, centred.
    (new WindowPlace(run.root.get(), run.settings.get()))->restore();
    run.root->show();
    if (const std::optional<QString> damaged = run.settings->damageNote())
        showNotice(run.root.get(), *damaged, NoticeKind::failure);
    if (eraseFinished)
        showNotice(run.root.get(), *eraseFinished);
    // The upgrade went ahead without its safety copy: said once, as the next start has no
    // upgrade to copy for.
    if (const std::optional<QString> noCopy = run.safety.copyFailure())
        showNotice(run.root.get(), DbSafety::copyFailedText(*noCopy), NoticeKind::failure);
}

QCoro::Task<void> startUp(Running &run)
{
    openSettings(run);
    StartupSequence::Outcome<AppRecordDatabase> outcome =
        co_await StartupSequence::run(startupSteps(run), run.clock);
    if (outcome.kind != StartupSequence::Kind::ready) {
        co_await stopStartUp(run, std::move(outcome));
        co_return;
    }
    run.database = std::move(outcome.database);
    makeSync(run);
    // What an import stopped part-way copied into the photo and document folders goes
    // now, as a stopped photo add's files do, rather than at the next import.
    try {
        co_await run.sync->clearLeftovers();
    } catch (const std::exception &e) {
        qWarning().noquote() << "Could not clear what a stopped import left:" << errorText(e);
    }
    showRoot(run, outcome.eraseFinished);
}

// `--help` and `--version` print and end the process; a mistake is reported. Read before
// the display, the data folder or its lock are looked at.
std::optional<int> answerCommandLine(const CommandLine &line)
{
    switch (line.action) {
    case CommandLine::Action::run:
        return std::nullopt;
    case CommandLine::Action::printHelp:
    case CommandLine::Action::printVersion:
        std::fputs(line.text.toLocal8Bit().constData(), stdout);
        return 0;
    case CommandLine::Action::reject:
        std::fputs(line.text.toLocal8Bit().constData(), stderr);
        return 2;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const CommandLine line = readCommandLine(arguments);
    if (const std::optional<int> answered = answerCommandLine(line))
        return *answered;
    // Qt aborts with a terse message when it cannot reach a display; say it plainly first.
    // Qt's own -platform and -display name the window system themselves.
    if (!line.namesWindowSystem) {
        if (const std::optional<QString> problem = unreachableDisplay()) {
            std::fputs(qPrintable(*problem + QLatin1Char('\n')), stderr);
            return 2;
        }
    }

    QApplication app(argc, argv);
    // The name is also the window's X11 class, which the desktop entry's StartupWMClass names.
    QApplication::setApplicationName(QStringLiteral("PELD"));
    QApplication::setOrganizationName(QStringLiteral("PELD"));
    QApplication::setApplicationVersion(peld::appVersion());
    presentOnDesktop();
    AutomationDriver::startIfRequested();

    Running run(AppPaths::fromEnvironment());

    // One PELD per data folder, from before the first step of start-up to the end.
    InstanceLock instanceLock(run.paths);
    switch (instanceLock.acquire()) {
    case InstanceLock::Outcome::heldElsewhere:
        return reportAlreadyOpen(run.paths);
    case InstanceLock::Outcome::failed:
        failStartUp(instanceLock.errorText());
        return app.exec();
    case InstanceLock::Outcome::acquired:
        break;
    }
    keepFileDialogHistoryIn(run.paths.appSupport());
    instanceLock.listenForRaise([&run] {
        QWidget *window = run.root ? static_cast<QWidget *>(run.root.get()) : run.upgradeFailed.get();
        if (!window)
            return;
        window->showNormal();
        window->raise();
        window->activateWindow();
    });

    [](Running &running) -> QCoro::Task<void> {
        try {
            co_await startUp(running);
        } catch (const std::exception &e) {
            failStartUp(errorText(e));
        } catch (...) {
            failStartUp(QStringLiteral("unknown error"));
        }
    }(run);

    const int status = app.exec();
    if (run.root) {
        // The database finishes its last statements, and a sample session being left is
        // deleted, before the process ends; the latter needs events to be delivered.
        const QFuture<void> disposed = run.root->dispose();
        QFutureWatcher<void> wakes; // its news of the end wakes the wait below
        wakes.setFuture(disposed);
        while (!disposed.isFinished())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        run.root.reset();
    }
    return status;
}
