/*
 * Maps fuel kinds to and from their stored text and describes the fuel_records table once. Each
 * column pairs a SQL name with a FuelRecord member in the order listed, and the schema is built on
 * the first call and shared after that.
 */
#include "store/fuel_record.h"

#include "store/record_schema.h"

namespace peld {

namespace {

const QString fuelText = QStringLiteral("Fuel");
const QString chargeText = QStringLiteral("Charge");

} // namespace

// Any kind other than charge is stored as "Fuel".
QString storedFuelKind(FuelKind kind) { return kind == FuelKind::charge ? chargeText : fuelText; }

std::optional<FuelKind> fuelKindOf(const QString &stored)
{
    // The match is exact and case-sensitive: "fuel" or " Fuel" gives nothing.
    if (stored == fuelText)
        return FuelKind::fuel;
    if (stored == chargeText)
        return FuelKind::charge;
    return std::nullopt;
}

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

// These explicit instantiations compile every member of the three templates for FuelRecord in this
// file.
template class TableSchema<FuelRecord>;
template struct Record<FuelRecord>;
template class Companion<FuelRecord>;

} // namespace peld
