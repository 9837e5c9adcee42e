#include "sync/cloud_services.h"

#include "build_config.h"
#include "sync/device_code_auth.h"
#include "sync/drive_sync_service.h"
#include "sync/google_drive_client.h"
#include "sync/onedrive_client.h"

namespace peld {

struct CloudServices::Parts {
    std::unique_ptr<OneDriveAuth> oneDriveAuth;
    std::unique_ptr<OneDriveClient> oneDriveClient;
    std::unique_ptr<DriveSyncService> oneDrive;
    std::unique_ptr<GoogleDriveAuth> googleDriveAuth;
    std::unique_ptr<GoogleDriveClient> googleDriveClient;
    std::unique_ptr<DriveSyncService> googleDrive;
};

std::unique_ptr<CloudServices> CloudServices::init(SyncService &sync, SecretStore &secrets, const Clock &clock,
                                                   Delay &delay)
{
    auto parts = std::make_unique<Parts>();
    parts->oneDriveAuth = std::make_unique<OneDriveAuth>(secrets, clock, delay);
    parts->oneDriveClient =
        std::make_unique<OneDriveClient>(*parts->oneDriveAuth, delay, QUrl(QString::fromUtf8(build::microsoftGraphUri)));
    parts->oneDrive = std::make_unique<DriveSyncService>(sync, *parts->oneDriveAuth, *parts->oneDriveClient,
                                                         QStringLiteral("OneDrive"));
    parts->googleDriveAuth = std::make_unique<GoogleDriveAuth>(secrets, clock, delay);
    parts->googleDriveClient =
        std::make_unique<GoogleDriveClient>(*parts->googleDriveAuth, delay, GoogleDriveClient::buildAddresses());
    parts->googleDrive = std::make_unique<DriveSyncService>(sync, *parts->googleDriveAuth, *parts->googleDriveClient,
                                                            QStringLiteral("Google Drive"));
    return std::unique_ptr<CloudServices>(new CloudServices(std::move(parts)));
}

CloudServices::CloudServices(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

CloudServices::~CloudServices() = default;

CloudSyncService &CloudServices::oneDrive() const { return *parts_->oneDrive; }

CloudSyncService &CloudServices::googleDrive() const { return *parts_->googleDrive; }

} // namespace peld
