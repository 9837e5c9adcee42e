#include "frame/format/vehicle_icon.h"

#include "core/vehicle_type_names.h"

namespace peld {

QString vehicleIconName(VehicleIcon icon)
{
    switch (icon) {
    case VehicleIcon::twoWheeler: return QStringLiteral("two_wheeler");
    case VehicleIcon::localShipping: return QStringLiteral("local_shipping");
    case VehicleIcon::airportShuttle: return QStringLiteral("airport_shuttle");
    case VehicleIcon::rvHookup: return QStringLiteral("rv_hookup");
    case VehicleIcon::directionsBus: return QStringLiteral("directions_bus");
    case VehicleIcon::agriculture: return QStringLiteral("agriculture");
    case VehicleIcon::electricCar: return QStringLiteral("electric_car");
    case VehicleIcon::directionsCar: return QStringLiteral("directions_car");
    }
    return QStringLiteral("directions_car");
}

VehicleIcon vehicleIcon(const QString &vehicleType, const std::optional<QString> &engineType)
{
    const QString type = VehicleTypeNames::canonical(vehicleType);
    if (type == QLatin1String("Motorcycle"))
        return VehicleIcon::twoWheeler;
    if (type == QLatin1String("HGV / Truck"))
        return VehicleIcon::localShipping;
    if (type == QLatin1String("Van / LGV / Pickup") || type == QLatin1String("Campervan"))
        return VehicleIcon::airportShuttle;
    if (type == QLatin1String("Motorhome"))
        return VehicleIcon::rvHookup;
    if (type == QLatin1String("Bus"))
        return VehicleIcon::directionsBus;
    if (type == QLatin1String("Tractor"))
        return VehicleIcon::agriculture;
    return engineType == QStringLiteral("BEV") ? VehicleIcon::electricCar : VehicleIcon::directionsCar;
}

} // namespace peld
