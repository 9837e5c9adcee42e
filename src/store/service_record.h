#pragma once

#include "store/record.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace peld {

struct ServiceRecord;

// The editable fields of a service record (see record_drafts.h); the vehicle id goes to
// addServiceRecord beside the draft.
struct ServiceRecordDraft {
    using RecordType = ServiceRecord;

    QDateTime date;
    std::optional<qint64> mileage;
    std::optional<qint64> costPence;
    // A copy of the chosen garage's name.
    std::optional<QString> garage;
    std::optional<QString> garageId;
    std::optional<QString> notes;
};

// One service, repair or inspection visit of a vehicle.
// A row of "service_records"; the table's description is in service_record.cpp.
struct ServiceRecord : Record<ServiceRecord>, ServiceRecordDraft {
    QString vehicleId;

    static const TableSchema<ServiceRecord> &schema();
};

using ServiceRecordsCompanion = Companion<ServiceRecord>;

} // namespace peld
