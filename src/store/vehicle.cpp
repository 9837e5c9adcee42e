#include "store/vehicle.h"

#include "store/record_schema.h"

namespace peld {

const TableSchema<Vehicle> &Vehicle::schema()
{
    static const TableSchema<Vehicle> schema(
        QStringLiteral("vehicles"), QStringLiteral("Vehicle"), QStringLiteral("VehiclesCompanion"), 1, [](auto &t) {
            t.column("vehicle_type", &Vehicle::vehicleType)
                .column("make", &Vehicle::make)
                .column("model", &Vehicle::model)
                .column("variant", &Vehicle::variant).since(13)
                .column("engine_type", &Vehicle::engineType)
                .column("engine_capacity_cc", &Vehicle::engineCapacityCc)
                .column("gearbox", &Vehicle::gearbox)
                .column("drive", &Vehicle::drive)
                .column("doors", &Vehicle::doors).since(7)
                .column("year_manufactured", &Vehicle::yearManufactured)
                .column("registration", &Vehicle::registration)
                .column("vin", &Vehicle::vin)
                .column("colour", &Vehicle::colour)
                .column("sold_date", &Vehicle::soldDate).since(7)
                .column("sorn_date", &Vehicle::sornDate).since(8)
                .column("purchase_price_pence", &Vehicle::purchasePricePence).since(14)
                .column("sale_price_pence", &Vehicle::salePricePence).since(14)
                .column("purchase_date", &Vehicle::purchaseDate).since(14)
                .column("owned", &Vehicle::owned).since(5).defaultsTo("1")
                .column("mot_due", &Vehicle::motDue)
                .column("tax_due", &Vehicle::taxDue)
                .column("insurance_due", &Vehicle::insuranceDue)
                .column("service_due", &Vehicle::serviceDue)
                .column("service_due_mileage", &Vehicle::serviceDueMileage).since(6)
                .column("tyre_size_front", &Vehicle::tyreSizeFront).since(9)
                .column("tyre_size_rear", &Vehicle::tyreSizeRear).since(9)
                .column("tyre_pressure_front", &Vehicle::tyrePressureFront).since(9)
                .column("tyre_pressure_front_unit", &Vehicle::tyrePressureFrontUnit).since(9)
                .column("tyre_pressure_rear", &Vehicle::tyrePressureRear).since(9)
                .column("tyre_pressure_rear_unit", &Vehicle::tyrePressureRearUnit).since(9)
                .column("location_id", &Vehicle::locationId).since(15);
        });
    return schema;
}

template class TableSchema<Vehicle>;
template struct Record<Vehicle>;
template class Companion<Vehicle>;

} // namespace peld
