#pragma once

#include "store/record.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace peld {

// One place where vehicles are parked or stored.
// A row of "storage_locations"; the table's description is in storage_location.cpp.
struct StorageLocation : Record<StorageLocation> {
    QString id;
    QString name;
    QString locationType;
    std::optional<QString> postcode;
    std::optional<QString> roadName;
    std::optional<QString> notes;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;

    static const TableSchema<StorageLocation> &schema();
};

using StorageLocationsCompanion = Companion<StorageLocation>;

} // namespace peld
