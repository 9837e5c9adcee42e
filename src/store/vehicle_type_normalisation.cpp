/*
 * Brings the type of each vehicle whose deletedAt is null to the spelling
 * VehicleTypeNames::canonical gives, all inside one database run, and counts the rows changed.
 */
#include "store/vehicle_type_normalisation.h"

#include "core/vehicle_type_names.h"
#include "store/app_database.h"

namespace peld {

QFuture<int> normaliseVehicleTypes(AppDatabase &database, const Clock &clock)
{
    // The clock is captured by reference, so it must outlive the returned future.
    return database.run([vehicles = database.vehicles(), &clock](Session &session) {
        int rewritten = 0;
        for (const Vehicle &vehicle : session.select(vehicles, isNull(&Vehicle::deletedAt))) {
            const QString canonical = VehicleTypeNames::canonical(vehicle.vehicleType);
            // A vehicle already spelled canonically is skipped, so its updatedAt stays as it was.
            if (canonical == vehicle.vehicleType)
                continue;
            session.update(vehicles,
                           VehiclesCompanion()
                               .set(&Vehicle::vehicleType, canonical)
                               .set(&Vehicle::updatedAt, clock.nowUtc()),
                           equals(&Vehicle::id, vehicle.id));
            ++rewritten;
        }
        return rewritten;
    });
}

} // namespace peld
