#include "sync/erase_all_flow.h"

#include "core/errors.h"
#include "records/location_type_service.h"
#include "records/lookup_service.h"
#include "records/vehicle_make_service.h"
#include "records/vehicle_type_service.h"
#include "sync/cloud_auth.h"
#include "sync/cloud_sync_service.h"
#include "sync/erase_service.h"
#include "sync/sync_busy.h"

#include <QCoroFuture>
#include <QObject>

#include <optional>

namespace peld {

EraseAllFlow::EraseAllFlow(Parts parts) : state_(std::make_shared<State>(State{std::move(parts)})) {}

EraseAllFlow::~EraseAllFlow() { state_->ownerGone = true; }

QCoro::Task<EraseOutcome> EraseAllFlow::run(bool deleteCloud) { return runWith(state_, deleteCloud); }

QCoro::Task<EraseOutcome> EraseAllFlow::runWith(std::shared_ptr<State> state, bool deleteCloud)
{
    const Parts &parts = state->parts;
    // Refused before anything is touched while a merge, export or cloud run works on the data.
    if (parts.syncBusy.isBusy())
        throw SyncError(SyncBusy::refusalText());
    const QList<CloudSyncService *> drives = parts.drives;
    if (deleteCloud) {
        // A failure here ends the erase before anything on this device is touched.
        for (CloudSyncService *drive : drives) {
            if (co_await drive->auth().isSignedIn())
                co_await drive->deleteCloudCopy([](const QString &) {});
        }
    }
    try {
        for (CloudSyncService *drive : drives)
            co_await drive->auth().signOut();
    } catch (...) {
        // The erase of the secret store below removes the sign-ins anyway.
    }
    if (state->ownerGone)
        co_return EraseOutcome{};
    if (!parts.erase)
        throw UserError(QObject::tr("Deleting all data is not available in this version."));
    // The cloud removal above takes the flag itself; from here on the erase holds it.
    std::optional<SyncBusy::Guard> syncGuard = parts.syncBusy.acquire();
    EraseOutcome outcome = co_await parts.erase->eraseEverything();
    syncGuard.reset();
    parts.lookup.clearCredentials();
    // The lists now read the emptied settings: whoever shows one draws it again.
    Q_EMIT parts.vehicleTypes.changed();
    Q_EMIT parts.locationTypes.changed();
    Q_EMIT parts.vehicleMakes.changed();
    co_return outcome;
}

} // namespace peld
