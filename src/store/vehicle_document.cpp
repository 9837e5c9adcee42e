#include "store/vehicle_document.h"

namespace peld {

const TableSchema<VehicleDocument> &VehicleDocument::schema()
{
    static const TableSchema<VehicleDocument> schema = [] {
        TableSchema<VehicleDocument> t(QStringLiteral("vehicle_documents"), QStringLiteral("VehicleDocument"), QStringLiteral("VehicleDocumentsCompanion"),
                             4);
        t.column("id", &VehicleDocument::id)
            .column("vehicle_id", &VehicleDocument::vehicleId).references("vehicles (id)")
            .column("file_name", &VehicleDocument::fileName)
            .column("original_name", &VehicleDocument::originalName)
            .column("title", &VehicleDocument::title)
            .column("category", &VehicleDocument::category)
            .column("size_bytes", &VehicleDocument::sizeBytes)
            .stamps();
        return t;
    }();
    return schema;
}

} // namespace peld
