#include "store/fuel_record.h"

#include "store/record_schema.h"

namespace peld {

const TableSchema<FuelRecord> &FuelRecord::schema()
{
    static const TableSchema<FuelRecord> schema(
        QStringLiteral("fuel_records"), QStringLiteral("FuelRecord"), QStringLiteral("FuelRecordsCompanion"), 3,
        [](auto &t) {
            t.column("vehicle_id", &FuelRecord::vehicleId).references("vehicles (id)")
                .column("date", &FuelRecord::date)
                .column("kind", &FuelRecord::kind)
                .column("mileage", &FuelRecord::mileage)
                .column("quantity", &FuelRecord::quantity)
                .column("cost_pence", &FuelRecord::costPence)
                .column("is_full", &FuelRecord::isFull).defaultsTo("1")
                .column("place", &FuelRecord::place);
        });
    return schema;
}

template class TableSchema<FuelRecord>;
template struct Record<FuelRecord>;
template class Companion<FuelRecord>;

} // namespace peld
