#pragma once

#include "sync/sync_summary.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace peld {

class CloudAuth;

// The outcome of one cloud sync run.
struct CloudSyncResult {
    // The merge of the drive's records; absent when the drive held no records document.
    std::optional<SyncSummary> summary;
    int downloaded = 0;    // files brought to this device
    int uploaded = 0;      // files sent to the drive
    int remoteDeleted = 0; // drive files removed because their records are deleted
    int localRemoved = 0;  // local files removed because their records are deleted
};

// Sync over one cloud drive, as far as the rest of the application uses it.
class CloudSyncService {
public:
    // Called with each step as it starts, as one line for the owner.
    using Progress = std::function<void(const QString &)>;

    virtual ~CloudSyncService() = default;

    // "OneDrive", "Google Drive".
    virtual QString name() const = 0;
    virtual CloudAuth &auth() = 0;

    // One two-way sync with the drive: missing files both ways, the drive's records merged
    // here, and the merged records written back. Refuses with "A sync is already running."
    // while any sync is active. Failures are raised unchanged (CloudError, CloudAuthError,
    // SyncError or a file error); what was merged or sent before stays.
    virtual QCoro::Task<CloudSyncResult> run(Progress progress) = 0;

    // Removes the records document and every photo and document file of this drive,
    // reporting each step as one line; gives the number of files deleted. Refuses with
    // "A sync is already running." while any sync is active. Failures are raised
    // (as CloudError).
    virtual QCoro::Task<int> deleteCloudCopy(Progress progress) = 0;
};

} // namespace peld
