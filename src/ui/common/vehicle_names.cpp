#include "ui/common/vehicle_names.h"

#include "frame/format/registration_format.h"
#include "store/vehicle.h"
#include "ui/common/record_text.h"

namespace peld {

namespace {
QString part(const QString &text) { return isolated(oneLine(text)); }
} // namespace

QString vehicleTitle(const Vehicle &vehicle)
{
    return leftToRightStart(part(vehicle.make) + QLatin1Char(' ') + part(vehicle.model));
}

QString vehicleChoiceText(const Vehicle &vehicle)
{
    return vehicleTitle(vehicle) + QStringLiteral(" (") + part(regOrNoReg(vehicle.registration)) + QLatin1Char(')');
}

} // namespace peld
