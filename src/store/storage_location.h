#pragma once

#include "store/record.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace peld {

struct StorageLocation;

// The editable fields of a storage location (see record_drafts.h).
struct LocationDraft {
    using RecordType = StorageLocation;

    QString name;
    QString locationType;
    std::optional<QString> postcode;
    std::optional<QString> roadName;
    std::optional<QString> notes;
};

// One place where vehicles are parked or stored.
// A row of "storage_locations"; the table's description is in storage_location.cpp.
struct StorageLocation : Record<StorageLocation>, LocationDraft {
    static const TableSchema<StorageLocation> &schema();
};

using StorageLocationsCompanion = Companion<StorageLocation>;

} // namespace peld
