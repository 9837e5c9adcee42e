#include "store/vehicle_photo.h"

namespace peld {

const TableSchema<VehiclePhoto> &VehiclePhoto::schema()
{
    static const TableSchema<VehiclePhoto> schema = [] {
        TableSchema<VehiclePhoto> t(QStringLiteral("vehicle_photos"), QStringLiteral("VehiclePhoto"), QStringLiteral("VehiclePhotosCompanion"),
                             2);
        t.column("id", &VehiclePhoto::id)
            .column("vehicle_id", &VehiclePhoto::vehicleId).references("vehicles (id)")
            .column("file_name", &VehiclePhoto::fileName)
            .column("is_main", &VehiclePhoto::isMain).defaultsTo("0")
            .stamps();
        return t;
    }();
    return schema;
}

} // namespace peld
