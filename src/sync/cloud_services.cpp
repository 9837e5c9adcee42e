#include "sync/cloud_services.h"

namespace peld {

namespace {
CloudSyncService *oneDrive_ = nullptr;
CloudSyncService *googleDrive_ = nullptr;
} // namespace

CloudSyncService *CloudServices::oneDrive() { return oneDrive_; }

CloudSyncService *CloudServices::googleDrive() { return googleDrive_; }

QList<CloudSyncService *> CloudServices::all()
{
    QList<CloudSyncService *> drives;
    for (CloudSyncService *drive : {oneDrive_, googleDrive_}) {
        if (drive)
            drives.append(drive);
    }
    return drives;
}

void CloudServices::set(CloudSyncService *oneDrive, CloudSyncService *googleDrive)
{
    oneDrive_ = oneDrive;
    googleDrive_ = googleDrive;
}

} // namespace peld
