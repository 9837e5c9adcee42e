/*
 * Keeps the nine table descriptions in one fixed list, built once on first use, and finds a table
 * by SQL name by walking that list.
 */
#include "store/schema_tables.h"

#include "store/breakdown_cover.h"
#include "store/fuel_record.h"
#include "store/garage.h"
#include "store/insurance_policy_record.h"
#include "store/service_record.h"
#include "store/storage_location.h"
#include "store/table_schema.h"
#include "store/vehicle.h"
#include "store/vehicle_document.h"
#include "store/vehicle_photo.h"

namespace peld {

const QList<const TableInfo *> &tablesInCreationOrder()
{
    // vehicles comes before service_records, whose vehicle_id references vehicles (id).
    static const QList<const TableInfo *> tables{
        &Vehicle::schema().info(),         &ServiceRecord::schema().info(),   &VehiclePhoto::schema().info(),
        &FuelRecord::schema().info(),      &VehicleDocument::schema().info(), &BreakdownCover::schema().info(),
        &Garage::schema().info(),          &StorageLocation::schema().info(), &InsurancePolicyRecord::schema().info(),
    };
    return tables;
}

const TableInfo *tableNamed(QStringView sqlName)
{
    for (const TableInfo *t : tablesInCreationOrder()) {
        // An exact comparison; with no match the loop ends and null is returned.
        if (t->sqlName() == sqlName)
            return t;
    }
    return nullptr;
}

} // namespace peld
