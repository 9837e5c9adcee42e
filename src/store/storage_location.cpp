#include "store/storage_location.h"

namespace peld {

const TableSchema<StorageLocation> &StorageLocation::schema()
{
    static const TableSchema<StorageLocation> schema = [] {
        TableSchema<StorageLocation> t(QStringLiteral("storage_locations"), QStringLiteral("StorageLocation"), QStringLiteral("StorageLocationsCompanion"),
                             15);
        t.column("id", &StorageLocation::id)
            .column("name", &StorageLocation::name)
            .column("location_type", &StorageLocation::locationType)
            .column("postcode", &StorageLocation::postcode)
            .column("road_name", &StorageLocation::roadName)
            .column("notes", &StorageLocation::notes)
            .stamps();
        return t;
    }();
    return schema;
}

} // namespace peld
