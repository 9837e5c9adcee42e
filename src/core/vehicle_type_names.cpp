#include "core/vehicle_type_names.h"

namespace peld {

const QStringList &VehicleTypeNames::builtIn()
{
    static const QStringList names{
        QStringLiteral("Car"),       QStringLiteral("Motorcycle"),        QStringLiteral("HGV / Truck"),
        QStringLiteral("Bus"),       QStringLiteral("Tractor"),           QStringLiteral("Van / LGV / Pickup"),
        QStringLiteral("Motorhome"), QStringLiteral("Campervan"),
    };
    return names;
}

QString VehicleTypeNames::canonical(const QString &type)
{
    const QString key = type.trimmed().toLower();
    if (key == QLatin1String("truck"))
        return QStringLiteral("HGV / Truck");
    if (key == QLatin1String("van"))
        return QStringLiteral("Van / LGV / Pickup");
    for (const QString &name : builtIn())
        if (name.toLower() == key)
            return name;
    return type;
}

} // namespace peld
