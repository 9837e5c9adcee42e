#pragma once

#include "store/record.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace peld {

struct InsurancePolicyRecord;

// The editable fields of an insurance policy (see record_drafts.h).
struct InsuranceDraft {
    using RecordType = InsurancePolicyRecord;

    QString vehicleId;
    QString company;
    QString policyNumber;
    QString policyType;
    QDateTime startDate;
    QDateTime endDate;
    std::optional<QString> claimsPhone;
    std::optional<QString> claimsEmail;
    std::optional<QString> claimsWebsite;
    std::optional<qint64> annualCostPence;
    std::optional<QString> notes;
};

// One insurance policy of one vehicle.
// A row of "insurance_policy_records"; the table's description is in insurance_policy_record.cpp.
struct InsurancePolicyRecord : Record<InsurancePolicyRecord>, InsuranceDraft {
    static const TableSchema<InsurancePolicyRecord> &schema();
};

using InsurancePolicyRecordsCompanion = Companion<InsurancePolicyRecord>;

} // namespace peld
