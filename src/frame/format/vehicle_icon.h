#pragma once

#include <QString>

#include <optional>

namespace peld {

// The icon of a vehicle without a photo, named as in the Material Design icon set.
enum class VehicleIcon {
    twoWheeler,     // two_wheeler
    localShipping,  // local_shipping
    airportShuttle, // airport_shuttle
    rvHookup,       // rv_hookup
    directionsBus,  // directions_bus
    agriculture,    // agriculture
    electricCar,    // electric_car
    directionsCar,  // directions_car
};

// The Material Design name of the icon ("two_wheeler").
QString vehicleIconName(VehicleIcon icon);

// By the canonical vehicle type; other types (cars and the owner's own) by the engine:
// an electric car for exactly "BEV", otherwise a car.
VehicleIcon vehicleIcon(const QString &vehicleType, const std::optional<QString> &engineType);

} // namespace peld
