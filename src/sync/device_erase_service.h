#pragma once

#include "sync/erase_service.h"

#include <QFuture>
#include <QString>

namespace peld {

class AppDatabase;
class AppPreferences;
class AutoSync;
class NotificationService;
class SecretStore;
class SettingsStore;

// The erase of everything on this device: every row of the nine tables, the photo,
// document and safety-copy folders, the settings and the secret store, and the settings
// and automatic-sync state held in memory. The database stays open with its schema.
class DeviceEraseService final : public EraseService {
public:
    struct Folders {
        QString photos;
        QString documents;
        QString backups;
    };

    // `preferences` are the objects held in memory over `settings`.
    DeviceEraseService(AppDatabase &database, Folders folders, SettingsStore &settings, AppPreferences &preferences,
                       SecretStore &secrets, NotificationService *notifications, AutoSync *autoSync = nullptr);

    QCoro::Task<void> eraseEverything() override;

    // Deletes what the folder holds and keeps the folder. A link standing for the folder
    // itself is resolved once; links inside it are removed themselves, never followed.
    // Every entry is tried; when any stays, or the folder cannot be listed, the call fails
    // with a sentence naming the folder. A missing folder is left alone.
    static QFuture<void> emptyFolder(const QString &path);

private:
    AppDatabase &database_;
    Folders folders_;
    SettingsStore &settings_;
    AppPreferences &preferences_;
    SecretStore &secrets_;
    NotificationService *notifications_;
    AutoSync *autoSync_;
};

} // namespace peld
