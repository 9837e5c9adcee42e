#pragma once

#include <QList>

#include <memory>

namespace peld {

class Clock;
class CloudSyncService;
class Delay;
class SecretStore;
class SyncService;

// The two cloud drives of the application with their sign-ins and file stores, always
// taken in the order OneDrive, then Google Drive. Built once at start-up, right after the
// sync service, and handed on from there.
class CloudServices {
public:
    // The drives over `sync`, keeping their sign-ins in `secrets`; with this build's
    // addresses of the providers.
    static std::unique_ptr<CloudServices> init(SyncService &sync, SecretStore &secrets, const Clock &clock,
                                               Delay &delay);
    ~CloudServices();

    CloudSyncService &oneDrive() const;
    CloudSyncService &googleDrive() const;
    QList<CloudSyncService *> all() const { return {&oneDrive(), &googleDrive()}; }

private:
    struct Parts;
    explicit CloudServices(std::unique_ptr<Parts> parts);
    std::unique_ptr<Parts> parts_;
};

} // namespace peld
