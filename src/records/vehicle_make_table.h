#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace peld {

// The built-in makes: one list per built-in vehicle type, in the order of the built-in
// types, each in ascending order of its lower-cased names. Kept as data in
// records/data/vehicle_makes.json.
class VehicleMakeTable {
public:
    struct TypeMakes {
        QString type;
        QStringList makes;
    };

    static const QList<TypeMakes> &lists();
    // The makes of a built-in type, or nothing for any other text (exact names only).
    static const QStringList &makesOf(const QString &builtInType);
};

} // namespace peld
