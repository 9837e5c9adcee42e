#include "store/storage_location.h"

#include "store/record_schema.h"

namespace peld {

const TableSchema<StorageLocation> &StorageLocation::schema()
{
    static const TableSchema<StorageLocation> schema(
        QStringLiteral("storage_locations"), QStringLiteral("StorageLocation"), QStringLiteral("StorageLocationsCompanion"),
        15, [](auto &t) {
            t.column("name", &StorageLocation::name)
                .column("location_type", &StorageLocation::locationType)
                .column("postcode", &StorageLocation::postcode)
                .column("road_name", &StorageLocation::roadName)
                .column("notes", &StorageLocation::notes);
        });
    return schema;
}

template class TableSchema<StorageLocation>;
template struct Record<StorageLocation>;
template class Companion<StorageLocation>;

} // namespace peld
