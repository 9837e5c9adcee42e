#include "sync/device_erase_service.h"

#include "core/background.h"
#include "core/errors.h"
#include "core/settings_store.h"
#include "costs/notification_service.h"
#include "frame/preferences/app_preferences.h"
#include "platform/secret_store.h"
#include "store/app_database.h"
#include "sync/auto_sync.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>

#include <filesystem>

Q_LOGGING_CATEGORY(lcErase, "peld.erase")

namespace peld {

namespace fs = std::filesystem;

DeviceEraseService::DeviceEraseService(AppDatabase &database, Folders folders, SettingsStore &settings,
                                       AppPreferences &preferences, SecretStore &secrets,
                                       NotificationService *notifications, AutoSync *autoSync)
    : database_(database), folders_(std::move(folders)), settings_(settings), preferences_(preferences),
      secrets_(secrets), notifications_(notifications), autoSync_(autoSync)
{
}

QFuture<void> DeviceEraseService::emptyFolder(const QString &path)
{
    return runInBackground([path]() {
        std::error_code ec;
        // The folder itself is resolved once: an owner may have moved it to another disk and
        // left a link, and the stores write through that link.
        const fs::path folder = fs::canonical(fs::path(QFile::encodeName(path).toStdString()), ec);
        if (ec || !fs::is_directory(folder, ec))
            return; // missing (or not a folder to empty)
        const auto cannotEmpty = [&path](const std::error_code &error) {
            return UserError(QStringLiteral("Could not delete everything in the folder %1: %2")
                                 .arg(QDir::toNativeSeparators(path), QString::fromStdString(error.message())));
        };
        fs::directory_iterator it(folder, ec);
        if (ec)
            throw cannotEmpty(ec);
        std::error_code firstFailure;
        for (const fs::directory_entry &entry : it) {
            std::error_code removeError;
            // remove_all removes a link found inside the folder itself and never descends through one.
            fs::remove_all(entry.path(), removeError);
            if (removeError) {
                qCDebug(lcErase) << "Could not delete" << QString::fromStdString(entry.path().string()) << ':'
                                 << QString::fromStdString(removeError.message());
                if (!firstFailure)
                    firstFailure = removeError;
            }
        }
        if (firstFailure)
            throw cannotEmpty(firstFailure);
        if (!fs::is_empty(folder, ec) || ec)
            throw cannotEmpty(ec ? ec : std::make_error_code(std::errc::directory_not_empty));
    });
}

QCoro::Task<void> DeviceEraseService::eraseEverything()
{
    // Children before the vehicles they name; all nine or none.
    co_await database_.transaction([this](Session &session) {
        session.deleteWhere(database_.vehiclePhotos());
        session.deleteWhere(database_.vehicleDocuments());
        session.deleteWhere(database_.fuelRecords());
        session.deleteWhere(database_.serviceRecords());
        session.deleteWhere(database_.insurancePolicyRecords());
        session.deleteWhere(database_.vehicles());
        session.deleteWhere(database_.breakdownCovers());
        session.deleteWhere(database_.garages());
        session.deleteWhere(database_.storageLocations());
    });

    co_await emptyFolder(folders_.photos);
    co_await emptyFolder(folders_.documents);
    co_await emptyFolder(folders_.backups);

    if (!settings_.clear())
        throw UserError(QStringLiteral("Could not clear the settings."));
    preferences_.resetAllInMemory();
    if (autoSync_)
        autoSync_->resetInMemory();

    co_await secrets_.clearAll();

    if (notifications_)
        co_await notifications_->reschedule();
}

} // namespace peld
