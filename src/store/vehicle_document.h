#pragma once

#include "store/record.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace peld {

// One document file kept for a vehicle; the copy lives in the document folder.
// A row of "vehicle_documents"; the table's description is in vehicle_document.cpp.
struct VehicleDocument : Record<VehicleDocument> {
    QString vehicleId;
    QString fileName;
    QString originalName;
    QString title;
    QString category;
    std::optional<qint64> sizeBytes;

    static const TableSchema<VehicleDocument> &schema();
};

using VehicleDocumentsCompanion = Companion<VehicleDocument>;

} // namespace peld
