#pragma once

#include "sync/cloud_sync_service.h"
#include "sync/sync_busy.h"
#include "sync/sync_service.h"

#include <QSet>
#include <QStringList>

namespace peld {

class CloudStorage;

// The two-way sync of this device with one cloud drive, through the drive's file store
// and the application's sync service. Every run and removal, of any drive, holds the sync
// service's busy flag from before its first wait to its end.
//
// On the drive: "records.json", and one file per photo in "photos" and per document in
// "documents", named as the local file.
class DriveSyncService final : public CloudSyncService {
public:
    // Upload progress gives a percentage only for files larger than this.
    static constexpr qint64 percentageAbove = 4194304;

    DriveSyncService(SyncService &sync, CloudAuth &auth, CloudStorage &storage, QString name);

    QString name() const override { return name_; }
    CloudAuth &auth() override { return auth_; }
    QCoro::Task<CloudSyncResult> run(Progress progress) override;
    QCoro::Task<int> deleteCloudCopy(Progress progress) override;

    // The sentence a run fails with when the drive's records document cannot be read:
    // what the merge said of it (`DocumentRefusal::predicate`, "is damaged (vehicles)."),
    // said of the drive's copy, or that it could not be read; and what to do.
    static QString damagedRecordsText(const QString &driveName, const std::optional<QString> &predicate);
    // The sentence a run fails with when another device wrote the records each time
    // before this one could.
    static QString unsettledText(const QString &driveName);
    // Times a run reads, merges and writes before it gives up.
    static constexpr int recordsAttempts = 4;

private:
    // One kind of file: its label in progress texts, local folder and remote folder.
    struct Kind {
        QString label;
        QString localFolder;
        QString remoteFolder;
        bool pictures; // a copy that is no picture of its kind is never kept
    };
    // What the downloads of one kind found in a pass.
    struct Fetched {
        QSet<QString> tried;       // fetched once, not again for another document
        QSet<QString> notPictures; // the drive's copy is no picture; none put in place
        QSet<QString> sendAgain;   // the drive's copy is cut or no picture, the one here whole
    };
    // What became of a file fetched beside the copy here.
    enum class Placed { put, kept, notPicture, sendAgain };
    // Puts `incoming` in place of `target` where it is the better copy, else removes it.
    static Placed placeFetched(const QString &target, const QString &incoming, bool pictures);

    QCoro::Task<CloudSyncResult> runHeld(Progress progress, const SyncBusy::Guard &held);
    // What one sync carries from pass to pass.
    struct Passes {
        QList<QByteArray> replaced; // other devices' records the last write replaced
        bool safetyCopyTaken = false;
    };
    // One pass from reading to writing; `saved` false when the drive's records changed
    // since they were read and nothing was written, or when the write replaced records of
    // other devices, which the next pass merges.
    QCoro::Task<CloudSyncResult> runOnce(Progress progress, const SyncBusy::Guard &held, bool &saved, Passes &passes);
    QCoro::Task<int> downloadMissing(Kind kind, QStringList names, QSet<QString> remoteNames, Progress progress,
                                     Fetched &fetched);
    QCoro::Task<int> uploadMissing(Kind kind, QStringList names, QSet<QString> &remoteNames, const Fetched &fetched,
                                   Progress progress);
    // Leaves out of `deleted` the names the drive's records, read again, hold live.
    QCoro::Task<void> keepWhatTheDriveNamesNow(SyncFileLists &deleted, const QSet<QString> &remotePhotos,
                                               const QSet<QString> &remoteDocuments);
    QCoro::Task<int> removeDeleted(Kind kind, QStringList deletedNames, QSet<QString> remoteNames,
                                   Progress progress);
    QCoro::Task<SyncSummary> merge(QByteArray text, const SyncBusy::Guard &held, SyncService::SafetyCopy safetyCopy);
    QString withName(const QString &start) const { return start + name_ + QStringLiteral("..."); }

    SyncService &sync_;
    CloudAuth &auth_;
    CloudStorage &storage_;
    QString name_;
};

} // namespace peld
