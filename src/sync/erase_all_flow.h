#pragma once

#include "sync/erase_service.h"

#include <QCoroTask>
#include <QList>

#include <memory>

namespace peld {

class CloudSyncService;
class LocationTypeService;
class LookupService;
class SyncBusy;
class VehicleMakeService;
class VehicleTypeService;

// The erase of everything the owner asks for (from the settings or the forgotten-password
// screen): refused while a sync works on the data; the cloud copies first when asked, then
// every sign-out, then this device under the sync busy flag; afterwards the lookup keys are
// dropped and the reference lists, which now read emptied settings, are announced.
//
// Safe to destroy while an erase runs: when that happens before the device is touched, the
// device is left alone; otherwise the erase runs to its end.
class EraseAllFlow {
public:
    // What the flow works on; not owned, except the erase service.
    struct Parts {
        std::unique_ptr<EraseService> erase; // none: not available in this version
        SyncBusy &syncBusy;                  // the erase refuses while it is held
        QList<CloudSyncService *> drives;    // OneDrive first; their copies and sign-ins go too
        LookupService &lookup;
        VehicleTypeService &vehicleTypes;
        LocationTypeService &locationTypes;
        VehicleMakeService &vehicleMakes;
    };

    explicit EraseAllFlow(Parts parts);
    ~EraseAllFlow();
    EraseAllFlow(const EraseAllFlow &) = delete;
    EraseAllFlow &operator=(const EraseAllFlow &) = delete;

    // Gives what the erase could not delete; fails with the error of the step that failed.
    QCoro::Task<EraseOutcome> run(bool deleteCloud);

private:
    struct State {
        Parts parts;
        bool ownerGone = false;
    };
    static QCoro::Task<EraseOutcome> runWith(std::shared_ptr<State> state, bool deleteCloud);

    std::shared_ptr<State> state_;
};

} // namespace peld
