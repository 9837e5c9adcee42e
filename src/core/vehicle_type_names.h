#pragma once

#include <QString>
#include <QStringList>

namespace peld {

// The built-in vehicle type names and the rule that maps a typed vehicle type onto one
// of them. Shared by the record store (normalising stored types) and the vehicle type
// list, whose `VehicleTypeService::canonical` is this rule.
class VehicleTypeNames {
public:
    // "Car", "Motorcycle", "HGV / Truck", "Bus", "Tractor", "Van / LGV / Pickup",
    // "Motorhome", "Campervan".
    static const QStringList &builtIn();

    // Trimmed and lower-cased, "truck" and "van" map to their built-in names and any
    // text equal to a built-in name but for case gives that name; anything else comes
    // back exactly as passed (untrimmed). Never fails.
    static QString canonical(const QString &type);
};

} // namespace peld
