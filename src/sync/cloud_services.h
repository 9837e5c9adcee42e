#pragma once

#include <QList>

namespace peld {

class CloudSyncService;

// The two cloud drives, always taken in the order OneDrive, then Google Drive. Either
// is absent until the drives have been built.
class CloudServices {
public:
    static CloudSyncService *oneDrive();
    static CloudSyncService *googleDrive();
    // The drives that exist, OneDrive first.
    static QList<CloudSyncService *> all();

    // Keeps the drives (not owned); called once they are built, and by tests.
    static void set(CloudSyncService *oneDrive, CloudSyncService *googleDrive);
};

} // namespace peld
