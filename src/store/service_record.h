#pragma once

#include "store/record.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace peld {

// One service, repair or inspection visit of a vehicle.
// A row of "service_records"; the table's description is in service_record.cpp.
struct ServiceRecord : Record<ServiceRecord> {
    QString id;
    QString vehicleId;
    QDateTime date;
    std::optional<qint64> mileage;
    std::optional<qint64> costPence;
    std::optional<QString> garage;
    std::optional<QString> garageId;
    std::optional<QString> notes;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;

    static const TableSchema<ServiceRecord> &schema();
};

using ServiceRecordsCompanion = Companion<ServiceRecord>;

} // namespace peld
