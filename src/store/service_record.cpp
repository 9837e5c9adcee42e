#include "store/service_record.h"

namespace peld {

const TableSchema<ServiceRecord> &ServiceRecord::schema()
{
    static const TableSchema<ServiceRecord> schema = [] {
        TableSchema<ServiceRecord> t(QStringLiteral("service_records"), QStringLiteral("ServiceRecord"), QStringLiteral("ServiceRecordsCompanion"),
                             1);
        t.column("id", &ServiceRecord::id)
            .column("vehicle_id", &ServiceRecord::vehicleId).references("vehicles (id)")
            .column("date", &ServiceRecord::date)
            .column("mileage", &ServiceRecord::mileage)
            .column("cost_pence", &ServiceRecord::costPence)
            .column("garage", &ServiceRecord::garage)
            .column("garage_id", &ServiceRecord::garageId).since(10)
            .column("notes", &ServiceRecord::notes)
            .stamps();
        return t;
    }();
    return schema;
}

} // namespace peld
