#pragma once

#include "sync/erase_service.h"

#include <QFuture>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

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
//
// It begins by writing its mark and ends by removing it, so that an erase stopped
// part-way (a crash, a power cut) is finished by the next start before anything else.
// In between every step runs, whatever failed before it, and a file that cannot be
// deleted is passed over and named in the outcome: the device is never left with its
// password gone and its records there, or the other way round.
class DeviceEraseService final : public EraseService {
public:
    struct Folders {
        QString photos;
        QString documents;
        QString backups;
        QString mark; // the erase-in-progress mark (AppPaths::eraseMarkFile)
    };

    // The steps of an erase, in their order.
    enum class Step {
        markWritten,
        secretsRemoved, // the lock's password material, the recovery code, the sign-ins
        copiesRemoved,  // the before-upgrade and before-import copies
        filesRemoved,   // photos and documents
        recordsRemoved,
        settingsRemoved,
    };

    // Removes one file, link or empty folder: nothing on success, else the system's reason.
    using Remover = std::function<std::optional<QString>(const QString &path)>;

    // `preferences` are the objects held in memory over `settings`.
    DeviceEraseService(AppDatabase &database, Folders folders, SettingsStore &settings, AppPreferences &preferences,
                       SecretStore &secrets, NotificationService *notifications, AutoSync *autoSync = nullptr);

    // Fails without touching anything when the mark cannot be written; fails after every
    // step has run when the secrets, the records or the settings could not be removed
    // (the mark then stays, and the next start finishes the erase), and when the mark
    // itself cannot be removed at the end.
    QCoro::Task<EraseOutcome> eraseEverything() override;

    // Whether an erase began and did not end: its mark `markFile` is still there.
    static bool isUnfinished(const QString &markFile);
    // What start-up tells the owner after it finished such an erase.
    static QString finishedText(const EraseOutcome &outcome);

    // Deletes what the folder holds and keeps the folder; gives what stayed, by full path.
    // A link standing for the folder itself is resolved once; links inside it are removed
    // themselves, never followed. Every entry is tried, and a sub-folder goes once all it
    // holds has gone. A missing folder is left alone.
    static QFuture<QStringList> emptyFolder(const QString &path, Remover remover = removeOne);
    // The remover of the device: the file system's own.
    static std::optional<QString> removeOne(const QString &path);

    // How entries are removed (a test refuses some).
    void setRemover(Remover remover) { remover_ = std::move(remover); }
    // Told after each step is done (a test stops the process there).
    void setStepHook(std::function<void(Step)> hook) { stepHook_ = std::move(hook); }

private:
    void passed(Step step) const;
    // The steps in their order. Each of the middle ones gives its failure rather than
    // throwing, so that the ones after it still run.
    QCoro::Task<void> writeMark();
    QCoro::Task<std::optional<QString>> clearSecrets();
    QCoro::Task<std::optional<QString>> deleteRecords();
    // A new empty records file needs about this much room.
    static constexpr qint64 roomForEmptyRecords = 256 * 1024;
    // The mark, and the settings and secret files rewritten empty, need about this much.
    static constexpr qint64 roomToBegin = 32 * 1024;
    // When the disk of `folder` has less room than `needed`: the sentence that says how
    // much to free.
    static std::optional<QString> noRoomText(const QString &folder, qint64 needed);
    std::optional<QString> clearSettings();
    QCoro::Task<void> replanNotifications();
    QCoro::Task<void> removeMark(QStringList left);

    AppDatabase &database_;
    Folders folders_;
    SettingsStore &settings_;
    AppPreferences &preferences_;
    SecretStore &secrets_;
    NotificationService *notifications_;
    AutoSync *autoSync_;
    Remover remover_ = removeOne;
    std::function<void(Step)> stepHook_;
};

} // namespace peld
