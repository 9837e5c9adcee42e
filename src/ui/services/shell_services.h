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
// The records, the clock, the owner's choices, the platform's pickers and the services
// over the owner's data are always there: a ShellServices is made with them and screens use
// them without a check. In the sample mode the records, the photo service and the document
// service are the sample session's, the rest are always the live ones. The members below
// them may be absent, as each comment says; a feature whose parts come together is one
// member, present or absent as a whole.
class ShellServices {
public:
    // Opens the insurance policy of a vehicle (or the form for its first one) over `parent`,
    // with these services; done once the owner has come back.
    using InsuranceOpener =
        std::function<QFuture<void>(const ShellServices &services, QWidget *parent, const QString &vehicleId)>;

    // The services over the owner's data that every run has. Not owned.
    struct Parts {
        PhotoService &photos;
        DocumentService &documents;
        NotificationService &notifications;
        VehicleTypeService &vehicleTypes;
        LocationTypeService &locationTypes;
        VehicleMakeService &vehicleMakes;
        SyncService &sync;
        // Decoded photos, shared by every screen that shows them.
        PhotoImageCache &photoImages;
        // The screens' own flags.
        SettingsStore &settings;
        const SampleMode &sampleMode;
        // The database and safety-copy line.
        const DbSafety &dbSafety;
    };

    ShellServices(VehicleRepository &repository, const Clock &clock, AppPreferences &preferences,
                  PlatformPickers platform, const Parts &parts, InsuranceOpener openInsurance)
        : repository_(&repository), clock_(&clock), preferences_(&preferences), platform_(std::move(platform)),
          photos_(&parts.photos), documents_(&parts.documents), notifications_(&parts.notifications),
          vehicleTypes_(&parts.vehicleTypes), locationTypes_(&parts.locationTypes),
          vehicleMakes_(&parts.vehicleMakes), sync_(&parts.sync), photoImages_(&parts.photoImages),
          settings_(&parts.settings), sampleMode_(&parts.sampleMode), dbSafety_(&parts.dbSafety),
          openInsurance_(std::move(openInsurance))
    {
    }

    VehicleRepository &repository() const { return *repository_; }
    const Clock &clock() const { return *clock_; }
    // Every preference of the owner (unit, currency, lead times, report defaults...).
    AppPreferences &preferences() const { return *preferences_; }
    const PlatformPickers &platform() const { return platform_; }

    PhotoService &photoService() const { return *photos_; }
    DocumentService &documentService() const { return *documents_; }
    NotificationService &notificationService() const { return *notifications_; }
    VehicleTypeService &vehicleTypeService() const { return *vehicleTypes_; }
    LocationTypeService &locationTypeService() const { return *locationTypes_; }
    VehicleMakeService &vehicleMakeService() const { return *vehicleMakes_; }
    SyncService &syncService() const { return *sync_; }
    PhotoImageCache &photoImages() const { return *photoImages_; }
    SettingsStore &settings() const { return *settings_; }
    const SampleMode &sampleMode() const { return *sampleMode_; }
    const DbSafety &dbSafety() const { return *dbSafety_; }

    // Opens the insurance policy of a vehicle (or the form for its first one) over
    // `parent`; done once the owner has come back.
    QFuture<void> openInsuranceForVehicle(QWidget *parent, const QString &vehicleId) const
    {
        return openInsurance_(*this, parent, vehicleId);
    }
    // The same services with another way to open a vehicle's insurance.
    ShellServices withInsuranceOpener(InsuranceOpener openInsurance) const
    {
        ShellServices with = *this;
        with.openInsurance_ = std::move(openInsurance);
        return with;
    }

    // The same services over other records: the sample session's.
    ShellServices overRecords(VehicleRepository &repository, PhotoService &photos, DocumentService &documents) const
    {
        ShellServices over = *this;
        over.repository_ = &repository;
        over.photos_ = &photos;
        over.documents_ = &documents;
        return over;
    }

    // The cloud drives and the automatic sync; absent where there are none.
    std::optional<CloudDrives> cloud;
    // The lock's services, for the lock's rows in the settings; the root fills them. No
    // such rows when absent.
    std::optional<LockServices> lock;

private:
    VehicleRepository *repository_;
    const Clock *clock_;
    AppPreferences *preferences_;
    PlatformPickers platform_;
    PhotoService *photos_;
    DocumentService *documents_;
    NotificationService *notifications_;
    VehicleTypeService *vehicleTypes_;
    LocationTypeService *locationTypes_;
    VehicleMakeService *vehicleMakes_;
    SyncService *sync_;
    PhotoImageCache *photoImages_;
    SettingsStore *settings_;
    const SampleMode *sampleMode_;
    const DbSafety *dbSafety_;
    InsuranceOpener openInsurance_;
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
