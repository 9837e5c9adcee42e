/*
 * Describes the service_records table once, its columns in order and each bound to a ServiceRecord
 * field, and instantiates the record templates for this type.
 */
#include "store/service_record.h"

#include "store/record_schema.h"

namespace peld {

const TableSchema<ServiceRecord> &ServiceRecord::schema()
{
    static const TableSchema<ServiceRecord> schema(
        QStringLiteral("service_records"), QStringLiteral("ServiceRecord"), QStringLiteral("ServiceRecordsCompanion"), 1,
        [](auto &t) {
            // garage_id is marked since(10), the schema version whose upgrade step adds that
            // column to older databases.
            t.column("vehicle_id", &ServiceRecord::vehicleId).references("vehicles (id)")
                .column("date", &ServiceRecord::date)
                .column("mileage", &ServiceRecord::mileage)
                .column("cost_pence", &ServiceRecord::costPence)
                .column("garage", &ServiceRecord::garage)
                .column("garage_id", &ServiceRecord::garageId).since(10)
                .column("notes", &ServiceRecord::notes);
        });
    return schema;
}

template class TableSchema<ServiceRecord>;
template struct Record<ServiceRecord>;
template class Companion<ServiceRecord>;

} // namespace peld
