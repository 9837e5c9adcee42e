#pragma once

#include "ui/common/open_address.h"

#include <QCoroTask>
#include <QFuture>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace peld {

class AppPreferences;
class AuthService;
class AutoSync;
class BiometricService;
class Clipboard;
class CloudSyncService;
class Clock;
class DbSafety;
class DocumentOpener;
class DocumentService;
class LocationTypeService;
class FilePicker;
class LastFolders;
class NotificationService;
class PhotoImageCache;
class PhotoService;
class SaveLocationPicker;
class SampleMode;
class SettingsStore;
class SyncService;
class VehicleRepository;
class VehicleMakeService;
class VehicleTypeService;

// The lock's secrets and the platform's user check, for the lock's rows in the settings.
// Not owned.
class LockServices {
public:
    LockServices(AuthService &auth, BiometricService &biometric) : auth_(&auth), biometric_(&biometric) {}

    AuthService &auth() const { return *auth_; }
    BiometricService &biometric() const { return *biometric_; }

private:
    AuthService *auth_;
    BiometricService *biometric_;
};

// The two cloud drives and the automatic sync over them. Not owned.
class CloudDrives {
public:
    CloudDrives(CloudSyncService &oneDrive, CloudSyncService &googleDrive, AutoSync &autoSync)
        : oneDrive_(&oneDrive), googleDrive_(&googleDrive), autoSync_(&autoSync)
    {
    }

    CloudSyncService &oneDrive() const { return *oneDrive_; }
    CloudSyncService &googleDrive() const { return *googleDrive_; }
    AutoSync &autoSync() const { return *autoSync_; }
    // OneDrive first.
    QList<CloudSyncService *> all() const { return {oneDrive_, googleDrive_}; }

private:
    CloudSyncService *oneDrive_;
    CloudSyncService *googleDrive_;
    AutoSync *autoSync_;
};

// The platform's pickers and openers, as the screens reach them. Not owned.
class PlatformPickers {
public:
    PlatformPickers(Clipboard &clipboard, FilePicker &filePicker, SaveLocationPicker &saveLocationPicker,
                    DocumentOpener &documentOpener, LastFolders &lastFolders, OpenAddress openAddress)
        : clipboard_(&clipboard), filePicker_(&filePicker), saveLocationPicker_(&saveLocationPicker),
          documentOpener_(&documentOpener), lastFolders_(&lastFolders), openAddress_(std::move(openAddress))
    {
    }

    Clipboard &clipboard() const { return *clipboard_; }
    // Photos and documents to add.
    FilePicker &filePicker() const { return *filePicker_; }
    // Where exports are saved.
    SaveLocationPicker &saveLocationPicker() const { return *saveLocationPicker_; }
    DocumentOpener &documentOpener() const { return *documentOpener_; }
    // Where the print and sync file dialogs start.
    LastFolders &lastFolders() const { return *lastFolders_; }
    // Opens a web or mail address in the platform's opener.
    const OpenAddress &openAddress() const { return openAddress_; }

private:
    Clipboard *clipboard_;
    FilePicker *filePicker_;
    SaveLocationPicker *saveLocationPicker_;
    DocumentOpener *documentOpener_;
    LastFolders *lastFolders_;
    OpenAddress openAddress_;
};

// What the shell hands on to its screens. Not owned.
//
// The records, the clock, the owner's choices and the platform's pickers are always
// there: a ShellServices is made with them and screens use them without a check. In the sample mode the records,
// the photo service and the document service are the sample session's, the rest are
// always the live ones. Every other member may be absent, as its comment says; a feature
// whose parts come together is one member, present or absent as a whole.
class ShellServices {
public:
    ShellServices(VehicleRepository &repository, const Clock &clock, AppPreferences &preferences,
                  PlatformPickers platform)
        : repository_(&repository), clock_(&clock), preferences_(&preferences), platform_(std::move(platform))
    {
    }

    VehicleRepository &repository() const { return *repository_; }
    const Clock &clock() const { return *clock_; }
    // Every preference of the owner (unit, currency, lead times, report defaults...).
    AppPreferences &preferences() const { return *preferences_; }
    const PlatformPickers &platform() const { return platform_; }

    // The same services over other records: the sample session's.
    ShellServices overRecords(VehicleRepository &repository, PhotoService *photos, DocumentService *documents) const
    {
        ShellServices over = *this;
        over.repository_ = &repository;
        over.photoService = photos;
        over.documentService = documents;
        return over;
    }

    PhotoService *photoService = nullptr;       // pictures show as missing, none added, when absent
    DocumentService *documentService = nullptr; // documents neither opened nor added when absent
    NotificationService *notificationService = nullptr;
    VehicleTypeService *vehicleTypeService = nullptr;
    LocationTypeService *locationTypeService = nullptr;
    VehicleMakeService *vehicleMakeService = nullptr; // absent until the makes are loaded
    SyncService *syncService = nullptr;
    // Decoded photos kept for the screens; each picture decodes afresh when absent.
    PhotoImageCache *photoImages = nullptr;
    // The cloud drives and the automatic sync; absent where there are none.
    std::optional<CloudDrives> cloud;

    SettingsStore *settings = nullptr; // screens' own flags; none kept when absent
    // The owner's own location types, in their order (none when empty).
    std::function<QStringList()> customLocationTypes;
    // Opens the insurance policy of a vehicle (or the form for its first one) over
    // `parent`; done once the owner has come back. Empty while there is no such screen.
    std::function<QFuture<void>(QWidget *parent, const QString &vehicleId)> openInsuranceForVehicle;
    const SampleMode *sampleMode = nullptr; // the sample mode is never open when absent
    // The lock's services, for the lock's rows in the settings; the root fills them. No
    // such rows when absent.
    std::optional<LockServices> lock;
    const DbSafety *dbSafety = nullptr; // the database and safety-copy line; unknown when absent

private:
    VehicleRepository *repository_;
    const Clock *clock_;
    AppPreferences *preferences_;
    PlatformPickers platform_;
};

// The cloud drives there are, OneDrive first.
inline QList<CloudSyncService *> cloudDrives(const ShellServices &services)
{
    return services.cloud ? services.cloud->all() : QList<CloudSyncService *>();
}

// "Log out": locks the application at once.
using LockAction = std::function<void()>;
// Deletes all data (and, with `deleteCloud`, the cloud copies first) and locks; fails
// with the error of the step that failed.
using EraseAllAction = std::function<QCoro::Task<void>(bool deleteCloud)>;

} // namespace peld
