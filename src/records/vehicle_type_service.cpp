/*
 * Configures the shared type-list logic with the built-in vehicle types, the current and legacy
 * settings keys and the reserved-name rule, and adds the canonical lookup that other services use
 * to compare types.
 */
#include "records/vehicle_type_service.h"

#include "core/vehicle_type_names.h"

namespace peld {

VehicleTypeService::VehicleTypeService(SettingsStore &settings, const Clock &clock, QObject *parent)
    : TypeListService(Config{VehicleTypeNames::builtIn(), QLatin1String(settingsKey), QLatin1String(legacySettingsKey),
                             &VehicleTypeService::isReserved},
                      settings, clock, parent)
{
}

QString VehicleTypeService::canonical(const QString &type) { return VehicleTypeNames::canonical(type); }

bool VehicleTypeService::isReserved(const QString &name)
{
    return VehicleTypeNames::builtIn().contains(canonical(name));
}

// Reads the stored list on each call.
bool VehicleTypeService::isListed(const QString &type) const { return holds(canonical(type), custom()); }

} // namespace peld
