#pragma once

#include "store/record.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace peld {

// One photo of a vehicle; the image file lives in the photo folder.
// A row of "vehicle_photos"; the table's description is in vehicle_photo.cpp.
struct VehiclePhoto : Record<VehiclePhoto> {
    QString vehicleId;
    QString fileName;
    bool isMain = false;

    static const TableSchema<VehiclePhoto> &schema();
};

using VehiclePhotosCompanion = Companion<VehiclePhoto>;

} // namespace peld
