#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>

namespace peld {

class CloudAuth;

// Sync over one cloud drive, as far as the rest of the application uses it.
class CloudSyncService {
public:
    using Progress = std::function<void(const QString &)>;

    virtual ~CloudSyncService() = default;

    // "OneDrive", "Google Drive".
    virtual QString displayName() const = 0;
    virtual CloudAuth &auth() = 0;

    // Removes the records document and every photo and document file of this drive,
    // reporting each step as one line; gives the number of files deleted. Refuses with
    // "A sync is already running." while any cloud run or removal is active. Failures
    // are raised (as CloudError).
    virtual QCoro::Task<int> deleteCloudCopy(Progress progress) = 0;
};

} // namespace peld
