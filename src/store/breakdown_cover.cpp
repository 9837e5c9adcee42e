/*
 * Describes the breakdown_covers table once, binding its five columns to the draft's fields, and
 * instantiates the record templates for BreakdownCover.
 */
#include "store/breakdown_cover.h"

#include "store/record_schema.h"

namespace peld {

const TableSchema<BreakdownCover> &BreakdownCover::schema()
{
    // A function-local static: built on the first call, then the same object for every caller.
    static const TableSchema<BreakdownCover> schema(
        QStringLiteral("breakdown_covers"), QStringLiteral("BreakdownCover"), QStringLiteral("BreakdownCoversCompanion"), 8,
        [](auto &t) {
            t.column("provider", &BreakdownCover::provider)
                .column("membership_number", &BreakdownCover::membershipNumber)
                .column("service_types", &BreakdownCover::serviceTypes)
                .column("renewal_date", &BreakdownCover::renewalDate)
                .column("emergency_phone", &BreakdownCover::emergencyPhone);
        });
    return schema;
}

// Explicit instantiations give these templates for BreakdownCover a single compiled home here.
template class TableSchema<BreakdownCover>;
template struct Record<BreakdownCover>;
template class Companion<BreakdownCover>;

} // namespace peld
