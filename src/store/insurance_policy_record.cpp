/*
 * Describes the insurance_policy_records table once, pairing each SQL column name with an
 * InsurancePolicyRecord member in the order listed. The schema is built on the first call and
 * shared after that.
 */
#include "store/insurance_policy_record.h"

#include "store/record_schema.h"

namespace peld {

const TableSchema<InsurancePolicyRecord> &InsurancePolicyRecord::schema()
{
    static const TableSchema<InsurancePolicyRecord> schema(
        QStringLiteral("insurance_policy_records"), QStringLiteral("InsurancePolicyRecord"),
        QStringLiteral("InsurancePolicyRecordsCompanion"), 12, [](auto &t) {
            // vehicle_id refers to the id column of vehicles; start_date and end_date hold the
            // instants that the insurance rules read by calendar day.
            t.column("vehicle_id", &InsurancePolicyRecord::vehicleId).references("vehicles (id)")
                .column("company", &InsurancePolicyRecord::company)
                .column("policy_number", &InsurancePolicyRecord::policyNumber)
                .column("policy_type", &InsurancePolicyRecord::policyType)
                .column("start_date", &InsurancePolicyRecord::startDate)
                .column("end_date", &InsurancePolicyRecord::endDate)
                .column("claims_phone", &InsurancePolicyRecord::claimsPhone)
                .column("claims_email", &InsurancePolicyRecord::claimsEmail)
                .column("claims_website", &InsurancePolicyRecord::claimsWebsite)
                .column("annual_cost_pence", &InsurancePolicyRecord::annualCostPence)
                .column("notes", &InsurancePolicyRecord::notes);
        });
    return schema;
}

// Explicit instantiation compiles every member of these templates for this record here.
template class TableSchema<InsurancePolicyRecord>;
template struct Record<InsurancePolicyRecord>;
template class Companion<InsurancePolicyRecord>;

} // namespace peld
