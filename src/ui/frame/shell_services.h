#pragma once

#include <QCoroTask>

#include <functional>

namespace peld {

class Clock;
class DistanceSetting;
class DocumentService;
class LocationTypeService;
class NotificationService;
class PhotoService;
class ReportDefaults;
class SyncService;
class VehicleRepository;
class VehicleMakeService;
class VehicleTypeService;

// What the shell hands on to its screens: in the sample mode the repository, photo
// service and document service are the sample session's, the rest are always the live
// ones. Not owned.
struct ShellServices {
    VehicleRepository *repository = nullptr;
    PhotoService *photoService = nullptr;
    DocumentService *documentService = nullptr;
    NotificationService *notificationService = nullptr;
    VehicleTypeService *vehicleTypeService = nullptr;
    LocationTypeService *locationTypeService = nullptr;
    VehicleMakeService *vehicleMakeService = nullptr; // absent until the makes are loaded
    SyncService *syncService = nullptr;
    // Settings and time the report screens read; start-up fills them.
    DistanceSetting *distanceSetting = nullptr;
    ReportDefaults *reportDefaults = nullptr;
    const Clock *clock = nullptr;
};

// "Log out": locks the application at once.
using LockAction = std::function<void()>;
// Deletes all data (and, with `deleteCloud`, the cloud copies first) and locks; fails
// with the error of the step that failed.
using EraseAllAction = std::function<QCoro::Task<void>(bool deleteCloud)>;

} // namespace peld
