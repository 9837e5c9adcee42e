#pragma once

#include "store/table_info.h"

#include <QList>

namespace peld {

// The nine tables in creation order: vehicles, service_records, vehicle_photos,
// fuel_records, vehicle_documents, breakdown_covers, garages, storage_locations,
// insurance_policy_records.
const QList<const TableInfo *> &tablesInCreationOrder();

// The table of that SQL name, or null.
const TableInfo *tableNamed(QStringView sqlName);

} // namespace peld
