#pragma once

#include "core/app_paths.h"
#include "core/settings_store.h"
#include "frame/preferences/lead_times.h"
#include "frame/sample/sample_mode.h"
#include "records/document_service.h"
#include "records/location_type_service.h"
#include "records/photo_service.h"
#include "records/vehicle_make_service.h"
#include "records/vehicle_type_service.h"
#include "reminders/desktop_notification_service.h"
#include "store/app_database.h"
#include "store/db_safety.h"
#include "support/await.h"
#include "support/fake_desktop_notifier.h"
#include "support/manual_delay.h"
#include "support/repository_fixture.h"
#include "sync/sync_busy.h"
#include "sync/sync_service.h"
#include "ui/services/shell_services.h"
#include "ui/vehicles/photo_image_cache.h"

#include <QDir>

#include <memory>

namespace peld::test {

// The services over the owner's data that the shell is always given, each a real one
// over files in `folder`: the settings file "settings.json", the photo and document
// folders "stored-photos" and "stored-documents", the type and make lists, sync, the
// notifications (over a notifier double, whose periodic check never comes round by
// itself), the shared photo cache, the sample-mode flag and the safety copies.
struct ShellPartsFixture {
    ShellPartsFixture(VehicleRepository &repository, AppDatabase &database, const QString &folder,
                      const Clock &clock)
        : paths(AppPaths::under(folder)), settings(QDir(folder).filePath(QStringLiteral("settings.json"))),
          photos(await(PhotoService::createIn(repository, QDir(folder).filePath(QStringLiteral("stored-photos"))))),
          documents(
              await(DocumentService::createIn(repository, QDir(folder).filePath(QStringLiteral("stored-documents"))))),
          notifications(await(DesktopNotificationService::create({.repository = repository,
                                                                  .settings = settings,
                                                                  .notifier = notifier,
                                                                  .leadTimes = leadTimes,
                                                                  .clock = clock,
                                                                  .delay = delay}))),
          vehicleTypes(settings, clock), locationTypes(settings, clock), vehicleMakes(settings, vehicleTypes, clock),
          sync(database, vehicleTypes, locationTypes, &vehicleMakes,
               SyncService::Folders{photos->folder(), documents->folder(), DbSafety::backupsFolder(paths)}, syncBusy,
               clock),
          safety(paths)
    {
    }
    // Over the fixture's database, in its temporary folder, on its clock.
    explicit ShellPartsFixture(RepositoryFixture &records)
        : ShellPartsFixture(records.repo, *records.db, records.dir.path(), records.clock)
    {
    }

    ShellServices::Parts parts() { return parts(*notifications); }
    // With `given` for the notifications (a double that tells what it was asked).
    ShellServices::Parts parts(NotificationService &given)
    {
        return {.photos = *photos,
                .documents = *documents,
                .notifications = given,
                .vehicleTypes = vehicleTypes,
                .locationTypes = locationTypes,
                .vehicleMakes = vehicleMakes,
                .sync = sync,
                .photoImages = photoImages,
                .settings = settings,
                .sampleMode = sampleMode,
                .dbSafety = safety};
    }

    AppPaths paths;
    SettingsStore settings;
    std::unique_ptr<PhotoService> photos;
    std::unique_ptr<DocumentService> documents;
    FakeDesktopNotifier notifier;
    LeadTimes leadTimes;
    ManualDelay delay;
    std::unique_ptr<DesktopNotificationService> notifications;
    VehicleTypeService vehicleTypes;
    LocationTypeService locationTypes;
    VehicleMakeService vehicleMakes;
    SyncBusy syncBusy;
    SyncService sync;
    PhotoImageCache photoImages;
    SampleMode sampleMode;
    DbSafety safety;
};

} // namespace peld::test
