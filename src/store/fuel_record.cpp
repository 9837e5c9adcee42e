#include "store/fuel_record.h"

namespace peld {

const TableSchema<FuelRecord> &FuelRecord::schema()
{
    static const TableSchema<FuelRecord> schema = [] {
        TableSchema<FuelRecord> t(QStringLiteral("fuel_records"), QStringLiteral("FuelRecord"), QStringLiteral("FuelRecordsCompanion"),
                             3);
        t.column("id", &FuelRecord::id)
            .column("vehicle_id", &FuelRecord::vehicleId).references("vehicles (id)")
            .column("date", &FuelRecord::date)
            .column("kind", &FuelRecord::kind)
            .column("mileage", &FuelRecord::mileage)
            .column("quantity", &FuelRecord::quantity)
            .column("cost_pence", &FuelRecord::costPence)
            .column("is_full", &FuelRecord::isFull).defaultsTo("1")
            .column("place", &FuelRecord::place)
            .stamps();
        return t;
    }();
    return schema;
}

} // namespace peld
