#include "store/vehicle_document.h"

#include "store/record_schema.h"

namespace peld {

const TableSchema<VehicleDocument> &VehicleDocument::schema()
{
    static const TableSchema<VehicleDocument> schema(
        QStringLiteral("vehicle_documents"), QStringLiteral("VehicleDocument"), QStringLiteral("VehicleDocumentsCompanion"),
        4, [](auto &t) {
            t.column("vehicle_id", &VehicleDocument::vehicleId).references("vehicles (id)")
                .column("file_name", &VehicleDocument::fileName)
                .column("original_name", &VehicleDocument::originalName)
                .column("title", &VehicleDocument::title)
                .column("category", &VehicleDocument::category)
                .column("size_bytes", &VehicleDocument::sizeBytes);
        });
    return schema;
}

template class TableSchema<VehicleDocument>;
template struct Record<VehicleDocument>;
template class Companion<VehicleDocument>;

} // namespace peld
