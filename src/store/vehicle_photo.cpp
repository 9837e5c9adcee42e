#include "store/vehicle_photo.h"

#include "store/record_schema.h"

namespace peld {

const TableSchema<VehiclePhoto> &VehiclePhoto::schema()
{
    static const TableSchema<VehiclePhoto> schema(
        QStringLiteral("vehicle_photos"), QStringLiteral("VehiclePhoto"), QStringLiteral("VehiclePhotosCompanion"), 2,
        [](auto &t) {
            t.column("vehicle_id", &VehiclePhoto::vehicleId).references("vehicles (id)")
                .column("file_name", &VehiclePhoto::fileName)
                .column("is_main", &VehiclePhoto::isMain).defaultsTo("0");
        });
    return schema;
}

template class TableSchema<VehiclePhoto>;
template struct Record<VehiclePhoto>;
template class Companion<VehiclePhoto>;

} // namespace peld
